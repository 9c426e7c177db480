/*
 * Checks grouping reports by project and stepping a selection through the reports on show. The
 * helpers build placeholder reports told apart by id and project, and reduce a group to its ids so
 * that its order compares in one line.
 */
#include "core/reports/ToHandle.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veldin;
using Source = ReportRef::Source;

namespace {
Report of(const QString& id, const QString& project) {
  Report r = Report::placeholder({Source::tracker, id});
  r.project = project;
  return r;
}
QStringList ids(const QList<Report>& reports) {
  QStringList out;
  for (const auto& r : reports) out << r.ref.id;
  return out;
}
ReportRef bug(const char* id) { return {Source::tracker, id}; }
}  // namespace

TEST(ToHandle, GroupsInTheOrderProjectsFirstOccur) {
  EXPECT_TRUE(ToHandle::grouped({}).isEmpty());
  // Project A occurs at 1 and 3, so its group stays first and takes both. The empty project of
  // report 4 gets a group of its own, third, and Ulmara and ulmara stay apart because case counts.
  const auto groups = ToHandle::grouped({of("1", "A"), of("2", "B"), of("3", "A"), of("4", ""), of("5", "Ulmara"), of("6", "ulmara")});
  ASSERT_EQ(groups.size(), 5);
  EXPECT_EQ(groups[0].project, "A");
  EXPECT_EQ(ids(groups[0].reports), (QStringList{"1", "3"}));
  EXPECT_EQ(groups[1].project, "B");
  EXPECT_EQ(groups[2].project, "Sans projet");
  EXPECT_EQ(ids(groups[2].reports), QStringList{"4"});
  EXPECT_EQ(groups[3].project, "Ulmara");
  EXPECT_EQ(groups[4].project, "ulmara");
}

TEST(ToHandle, StepsHeldToTheEnds) {
  const QList<ReportRef> shown{bug("1"), bug("2"), bug("3")};
  struct Case {
    std::optional<ReportRef> current;
    qint64 offset;
    std::optional<ReportRef> expected;
  };
  // From bug 1 an offset of 5 would pass the end, so it stops on 3, as the qint64 limits stop on
  // the first or last. With no current report on show, -1 enters from the end, while 0 and 1 give
  // the first.
  for (const Case& c : {
           Case{bug("2"), 1, bug("3")},
           Case{bug("2"), -1, bug("1")},
           Case{bug("3"), 1, bug("3")},
           Case{bug("1"), -1, bug("1")},
           Case{bug("1"), 5, bug("3")},
           Case{bug("3"), std::numeric_limits<qint64>::min(), bug("1")},
           Case{bug("1"), std::numeric_limits<qint64>::max(), bug("3")},
           Case{std::nullopt, 1, bug("1")},
           Case{std::nullopt, -1, bug("3")},
           Case{std::nullopt, 0, bug("1")},
           Case{bug("9"), -1, bug("3")},   // no longer on show
           Case{ReportRef{Source::community, "2"}, 1, bug("1")},  // another site's 2 is not on show
       }) {
    EXPECT_EQ(ToHandle::step(c.current, c.offset, shown), c.expected)
        << (c.current ? c.current->tag().toStdString() : "none") << " " << c.offset;
  }
  EXPECT_EQ(ToHandle::step(bug("1"), 1, {}), std::nullopt);
  for (qint64 offset : {-1, 0, 1}) EXPECT_EQ(ToHandle::step(bug("7"), offset, {bug("7")}), bug("7"));
}
