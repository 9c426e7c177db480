#pragma once
// The few builders the report screen's sections share: titled blocks and the version field.
#include "core/reports/Report.h"

#include <QString>

class QLineEdit;
class QVBoxLayout;

namespace veldin::ReportParts {

// A hub report rather than a forum topic.
bool isTracker(const Report& report);
// A block added to `parent`: its title, then what the caller adds, 6 points apart.
QVBoxLayout* block(QVBoxLayout* parent, const QString& title);
// The "Corrigé dans la version" field, 90 points wide with the "0.0.0" prompt.
QLineEdit* versionField(const QString& objectName);

}  // namespace veldin::ReportParts
