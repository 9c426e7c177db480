/*
 * Checks a budget store that keeps its entries as one map under a single settings key, pairing a
 * target key such as project:a with a number. The fixture gives each test its own temporary ini
 * file, and Defaults handles opened on that path share the content, so a second store can read
 * what the first one wrote. The tests go from plain writes and removals to settings that hold
 * damaged values.
 */
#include "core/dashboard/Budgets.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

using namespace veldin;

namespace {
struct BudgetsTest : ::testing::Test {
  QTemporaryDir dir;
  QString path() const { return dir.filePath("defaults.ini"); }
  Defaults defaults() const { return Defaults::iniFile(path()); }
};
}  // namespace

TEST_F(BudgetsTest, SetsAndRemovesBudgetsPerTarget) {
  Budgets budgets(defaults());
  EXPECT_TRUE(budgets.all().isEmpty());
  EXPECT_EQ(budgets.budget(CostTarget::project("a")), std::nullopt);

  budgets.set(CostTarget::project("a"), 300);
  budgets.set(CostTarget::family("a"), 50.5);
  budgets.set(CostTarget::project("x/y"), 12);  // not a settings group
  EXPECT_EQ(budgets.budget(CostTarget::project("a")), 300);
  EXPECT_EQ(budgets.all(), (QMap<QString, double>{
                               {"project:a", 300}, {"family:a", 50.5}, {"project:x/y", 12}}));

  // A fresh store over the same file reads what was written, numbers still numbers.
  defaults().sync();
  Budgets reread(defaults());
  EXPECT_EQ(reread.budget(CostTarget::project("x/y")), 12);
  EXPECT_EQ(defaults().value(Budgets::defaultsKey).toMap().value("project:a").typeId(),
            QMetaType::Double);

  // An absent, zero, negative, NaN or infinite amount removes the entry. The budget goes back to
  // 300 before each round, so every round proves a removal and not an entry that was already gone.
  for (const std::optional<double> gone :
       {std::optional<double>{}, std::optional<double>{0}, std::optional<double>{-5},
        std::optional<double>{std::numeric_limits<double>::quiet_NaN()},
        std::optional<double>{std::numeric_limits<double>::infinity()}}) {
    budgets.set(CostTarget::project("a"), 300);
    budgets.set(CostTarget::project("a"), gone);
    EXPECT_EQ(budgets.budget(CostTarget::project("a")), std::nullopt);
  }
  EXPECT_EQ(budgets.budget(CostTarget::family("a")), 50.5);
}

TEST_F(BudgetsTest, OneBadEntryCostsOnlyItself) {
  Defaults d = defaults();
  // The text and the boolean are dropped, while the integer 40 reads as the double 40. The later
  // write must keep both good entries.
  d.setValue(Budgets::defaultsKey, QVariantMap{{"project:a", 100},
                                               {"project:b", QStringLiteral("beaucoup")},
                                               {"family:c", qlonglong(40)},
                                               {"family:d", true}});
  d.sync();
  Budgets budgets(defaults());
  EXPECT_EQ(budgets.all(), (QMap<QString, double>{{"project:a", 100}, {"family:c", 40}}));
  budgets.set(CostTarget::project("e"), 7);
  EXPECT_EQ(budgets.all(),
            (QMap<QString, double>{{"project:a", 100}, {"family:c", 40}, {"project:e", 7}}));
}

TEST_F(BudgetsTest, AValueThatIsNotAMapReadsAsNoBudgets) {
  Defaults d = defaults();
  // This is a plain string that looks like JSON; it is not parsed, and the first write puts a real
  // map in its place.
  d.setValue(Budgets::defaultsKey, QStringLiteral("{\"project:a\": 3}"));
  Budgets budgets(d);
  EXPECT_TRUE(budgets.all().isEmpty());
  budgets.set(CostTarget::family("f"), 9);
  EXPECT_EQ(budgets.all(), (QMap<QString, double>{{"family:f", 9}}));
}
