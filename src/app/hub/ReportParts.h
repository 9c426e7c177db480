#pragma once
// The few builders the report screen's sections share: labels for text from outside, titled
// blocks, the monospaced font and the version field.
#include "core/reports/Report.h"

#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace veldin::ReportParts {

// A hub report rather than a forum topic.
bool isTracker(const Report& report);
// Text from outside, never read as markup: wrapped and selectable.
QLabel* plain(const QString& text);
// A block's title, in the headline size.
QLabel* headline(const QString& text);
// A block added to `parent`: its title, then what the caller adds, 6 points apart.
QVBoxLayout* block(QVBoxLayout* parent, const QString& title);
// The monospaced font at a scale of `base`'s size.
QFont mono(const QFont& base, double scale);
// The "Corrigé dans la version" field, 90 points wide with the "0.0.0" prompt.
QLineEdit* versionField(const QString& objectName);

}  // namespace veldin::ReportParts
