#pragma once
// The read-only top of the report screen: the header (kind, title, product, the loading bar and
// the menu of further actions), the facts grid and the content blocks, built from the report.
#include "core/reports/Report.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace veldin::ReportParts {

// What the top sections hand back to the screen.
struct TopLinks {
  std::function<void(const QUrl& url)> open;  // a link of the report, in the browser
  std::function<void(const QString& text)> copy;
  std::function<void(const Report::Attachment& attachment)> attachment;  // "Ouvrir"
};

QHBoxLayout* header(const Report& report, bool loading, const TopLinks& links);
// The labelled values; a row whose value is absent is left out.
QGridLayout* facts(const Report& report, const QDateTime& now);
// The content blocks present in the report, added to `column`; "Ouvrir" is enabled only with a
// hub token.
void content(QVBoxLayout* column, const Report& report, const QDateTime& now, bool hasToken, const TopLinks& links);

}  // namespace veldin::ReportParts
