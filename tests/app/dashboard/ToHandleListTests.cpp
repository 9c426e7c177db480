// The lines of the reports to handle as they are drawn, light and dark: the colour is carried by
// the symbol (severe first, then an idea's orange, else the secondary colour), while the kind
// text is always bold and in the secondary colour.
#include "app/dashboard/ToHandleList.h"
#include "app/widgets/Look.h"
#include "kit/Appearance.h"
#include "../Pixels.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

// Type and gravity decide the symbol, colour and kind text expected below; the title and project
// are filler. An empty gravity stands for a report that carries none.
Report report(const QString& id, const QString& type, std::optional<QString> gravity) {
  Report r;
  r.ref = ReportRef{ReportRef::Source::tracker, id};
  r.title = QStringLiteral("Rapport ") + id;
  r.type = type;
  r.gravity = std::move(gravity);
  r.project = QStringLiteral("atelier");
  return r;
}

TEST(ToHandleListLines, TheSymbolCarriesTheColourAndTheKindStaysSecondary) {
  struct Case {
    Report report;
    QString symbol, kind;
    // Resolved against the Look at check time, because orange and secondary belong to a theme
    // while ko is one colour for both.
    std::function<QColor(const Look&)> colour;
  };
  const auto ko = [](const Look&) { return Look::ko(); };
  const auto orange = [](const Look& l) { return l.orange; };
  const auto secondary = [](const Look& l) { return l.secondary; };
  // Report 3 shows that a high gravity wins over the idea's orange without being named in the kind
  // text. Report 5 shows that a bug with no gravity reads as moyenne and keeps the secondary
  // colour.
  const QList<Case> cases{
      {report("1", "bug", "critical"), "ant", QString::fromUtf8("Bug · critique"), ko},
      {report("2", "idee", std::nullopt), "lightbulb", QString::fromUtf8("Idée"), orange},
      {report("3", "idee", "high"), "lightbulb", QString::fromUtf8("Idée"), ko},
      {report("4", "bug", "low"), "ant", QString::fromUtf8("Bug · faible"), secondary},
      {report("5", "bug", std::nullopt), "ant", QString::fromUtf8("Bug · moyenne"), secondary},
  };
  QList<Report> reports;
  for (const Case& c : cases) reports << c.report;
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* list = new ToHandleList(reports, [](const Report&) {}, QDateTime(QDate(2026, 12, 26), QTime(9, 30), Qt::UTC));
  layout->addWidget(list);
  page.resize(700, 400);
  page.show();
  const QList<QWidget*> lines = list->findChildren<QWidget*>(QStringLiteral("toHandle.line"));
  // The lines are paired with the cases by index, so the list must keep the order it was given,
  // and this check keeps lines[i] in range.
  ASSERT_EQ(lines.size(), cases.size());
  for (const bool dark : {false, true}) {
    // The same widgets are restyled on each pass, so the dark pass also proves that lines already
    // built follow a change of appearance.
    qim::applyAppearance(&page, qim::Appearance::forDark(dark));
    const Look look = Look::forDark(dark);
    for (int i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE((c.report.ref.id + (dark ? " dark" : " light")).toStdString());
      QWidget* line = lines[i];
      auto* symbol = line->findChild<QLabel*>(QStringLiteral("toHandle.symbol"));
      auto* kind = line->findChild<QLabel*>(QStringLiteral("toHandle.kind"));
      ASSERT_TRUE(symbol && kind);
      EXPECT_EQ(symbol->property("symbol").toString(), c.symbol);
      const QColor colour = c.colour(look);
      // The outlined symbols are thin at 14 points: a handful of pixels in full colour.
      EXPECT_GT(countPixels(line, symbol, [&](QColor p) { return nearColour(p, colour, 30); }), 5);
      // The colours that must be absent use a tighter tolerance, 20 against 30, which leaves less
      // room for a blended edge pixel to pass for one of them.
      for (const QColor other : {Look::ko(), look.orange, look.secondary}) {
        // The expected colour is itself one of the three, so it has to be skipped or this would
        // contradict the check above.
        if (other == colour) continue;
        EXPECT_EQ(countPixels(line, symbol, [&](QColor p) { return nearColour(p, other, 20); }), 0);
      }
      EXPECT_EQ(kind->text(), c.kind);
      EXPECT_TRUE(kind->font().bold());
      // Bold text covers far more pixels than a thin symbol, hence the higher threshold.
      EXPECT_GT(countPixels(line, kind, [&](QColor p) { return nearColour(p, look.secondary, 30); }), 30);
      // This holds for the critical bug too: its symbol is drawn in ko, its kind text is not.
      for (const QColor other : {Look::ko(), look.orange, look.primary})
        EXPECT_EQ(countPixels(line, kind, [&](QColor p) { return nearColour(p, other, 20); }), 0);
    }
  }
}

}  // namespace
}  // namespace veldin::test
