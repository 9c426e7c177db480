/*
 * Checks the monthly cost report: decoding it from JSON, finding the row of a project or a family,
 * and adding up a project with its sub-projects. The lookups return an optional row, empty when
 * nothing matches. The summing form of cost() also takes a tree from project identifier to the
 * identifiers of its children, and merges the rows it finds into one. The tests build reports with
 * row() and report(), or decode them from JSON text that shares one total row.
 */
#include "DecodeCases.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veldin;
using namespace veldin::test;

namespace {

// The family name is the family in capitals, so "outils" gives "OUTILS". The merge tests can then
// see that both fields were taken from the same row.
ProjectCost row(const char* id, const char* name, qint64 tokens, double eur, double hours,
                std::optional<QString> family = std::nullopt,
                std::optional<QMap<QString, ProjectCost::Source>> sources = std::nullopt) {
  std::optional<QString> familyName;
  if (family) familyName = family->toUpper();
  return {id, name, {tokens}, eur, hours, family, familyName, sources};
}

// The optional parts stay absent; a test that needs families assigns them afterwards.
CostReport report(QList<ProjectCost> projects) {
  return {"2026-03", row("total", "Total", 0, 0, 0), std::move(projects), std::nullopt,
          std::nullopt, std::nullopt};
}

const char* totalRow = R"({"project_id":"","name":"Total","tokens":{"total":10},"est_eur":1,"hours":2})";

}  // namespace

TEST(CostReport, DecodesEveryRow) {
  // The unknown key "ignored" must not make decoding fail, and an empty model name is kept as it
  // is.
  const auto r = PeskDate::decode<CostReport>(QByteArray(R"({"month":"2026-03","total":)") +
                                              totalRow + R"(,
    "projects":[{"project_id":"p","name":"P","tokens":{"total":12},"est_eur":1.25,"hours":3,
                 "family":"outils","family_name":"Outils",
                 "sources":{"codex":{"est_usd":1.5},"opencode":{"est_usd":0}}}],
    "families":[{"project_id":"","name":"Outils","tokens":{"total":12},"est_eur":1.25,"hours":3,"family":"outils"}],
    "usd_eur":0.92,"by_model":[{"model":"","est_eur":0.5}],"ignored":true})");
  EXPECT_EQ(r.month, QStringLiteral("2026-03"));
  EXPECT_EQ(r.total, row("", "Total", 10, 1, 2));
  ASSERT_EQ(r.projects.size(), 1);
  EXPECT_EQ(r.projects[0].hours, 3.0);
  EXPECT_EQ(r.projects[0].sources,
            (QMap<QString, ProjectCost::Source>{{"codex", {1.5}}, {"opencode", {0}}}));
  EXPECT_EQ(r.projects[0].familyName, QStringLiteral("Outils"));
  EXPECT_EQ(r.usdEUR, 0.92);
  EXPECT_EQ(r.byModel, (QList<CostReport::ModelCost>{{"", 0.5}}));
  EXPECT_EQ(r.familyCost("outils")->name, QStringLiteral("Outils"));

  // A null "families" counts the same as a missing one, whereas a null "projects" is an error, as
  // the next test shows.
  const auto bare = PeskDate::decode<CostReport>(QByteArray(R"({"month":"m","projects":[],"families":null,"total":)") +
                                                 totalRow + "}");
  EXPECT_FALSE(bare.families);
  EXPECT_FALSE(bare.usdEUR);
  EXPECT_FALSE(bare.byModel);
  EXPECT_FALSE(bare.total.sources);
  EXPECT_FALSE(bare.familyCost("outils"));
  EXPECT_FALSE(bare.familyCost(""));
}

TEST(CostReport, RefusesBrokenReports) {
  const QByteArray total(totalRow);
  // The total row is complete, so a failure in these cases can only come from `rest`.
  auto withTotal = [&](const char* rest) {
    return QByteArray(R"({"month":"m","total":)") + total + rest;
  };
  // Paths join the keys and indexes from the root with dots; a key missing from the root object
  // gives an empty path. A fractional token count is a number of the right type with an unusable
  // value, so it is corrupted data and not a type mismatch.
  expectFailures<CostReport>({
      {R"({"month":"m","projects":[]})", Kind::keyNotFound, ""},
      {QByteArray(R"({"month":"m","total":)") + total + "}", Kind::keyNotFound, ""},
      {withTotal(R"(,"projects":null})"), Kind::valueNotFound, "projects"},
      {withTotal(R"(,"projects":[{"project_id":"p","name":"P","tokens":{"total":12.5},"est_eur":1,"hours":1}]})"),
       Kind::dataCorrupted, "projects.Index 0.tokens.total"},
      {withTotal(R"(,"projects":[{"project_id":"p","name":"P","tokens":{},"est_eur":1,"hours":1}]})"),
       Kind::keyNotFound, "projects.Index 0.tokens"},
      {withTotal(R"(,"projects":[{"project_id":"p","name":"P","tokens":{"total":1},"est_eur":"1","hours":1}]})"),
       Kind::typeMismatch, "projects.Index 0.est_eur"},
      {withTotal(R"(,"projects":[{"project_id":"p","name":"P","tokens":{"total":1},"est_eur":1,"hours":1,
                    "sources":{"codex":{"est_usd":null}}}]})"),
       Kind::valueNotFound, "projects.Index 0.sources.codex.est_usd"},
      {withTotal(R"(,"projects":[{"project_id":"p","name":"P","tokens":{"total":1},"est_eur":1,"hours":1,
                    "sources":{"codex":null}}]})"),
       Kind::valueNotFound, "projects.Index 0.sources.codex"},
      {withTotal(R"(,"projects":[],"usd_eur":"0.9"})"), Kind::typeMismatch, "usd_eur"},
      {withTotal(R"(,"projects":[],"by_model":[{"model":"m"}]})"), Kind::keyNotFound,
       "by_model.Index 0"},
      {withTotal(R"(,"projects":[],"families":[{"name":"x"}]})"), Kind::keyNotFound,
       "families.Index 0"},
  });
}

TEST(CostReport, OwnAndFamilyRows) {
  // Two rows share an identifier and the first one wins. Identifiers are compared with case, so
  // "P" finds nothing.
  CostReport r = report({row("p", "First", 1, 1, 1), row("p", "Second", 2, 2, 2)});
  EXPECT_EQ(r.cost("p")->name, QStringLiteral("First"));
  EXPECT_FALSE(r.cost("P"));
  EXPECT_FALSE(r.cost(""));
  // The first row has no family. An empty slug must not match it, and the lookup goes by slug and
  // not by the displayed name, so "Outils" finds nothing either.
  r.families = QList<ProjectCost>{row("", "Sans slug", 1, 1, 1), row("", "Outils", 3, 3, 3, "outils"),
                                  row("", "Outils bis", 4, 4, 4, "outils")};
  EXPECT_EQ(r.familyCost("outils")->name, QStringLiteral("Outils"));
  EXPECT_FALSE(r.familyCost(""));
  EXPECT_FALSE(r.familyCost("Outils"));
}

TEST(CostReport, TreeLookupSumsEachRowOnce) {
  using Sources = QMap<QString, ProjectCost::Source>;
  // The second kidA row has large amounts on purpose: if it were added too, every sum with kidA
  // would be off by 1000 tokens.
  const CostReport r = report({
      row("parent", "Parent", 100, 1.0, 0.5),
      row("kidA", "Kid A", 10, 0.25, 1, "outils", Sources{{"codex", {1.5}}}),
      row("kidB", "Kid B", 1, 0.5, 2, "jeux", Sources{{"codex", {2.0}}, {"opencode", {0.5}}}),
      row("solo", "Solo", 5, 5, 5, "outils"),
      row("kidA", "Kid A again", 1000, 100, 100),
  });
  // Covers children without a row, a parent without its own row, a child listed twice and a
  // project listed as its own child.
  const QMap<QString, QStringList> tree{
      {"parent", {"kidA", "kidB"}},
      {"orphanParent", {"missing", "kidA", "kidB"}},
      {"oneKid", {"kidB"}},
      {"repeats", {"kidA", "kidA", "repeats", "kidB"}},
      {"noRows", {"missing"}},
  };

  // Without sub-projects: the project's own row.
  EXPECT_EQ(r.cost("solo", tree), r.cost("solo"));
  EXPECT_FALSE(r.cost("unknown", tree));
  // The tree knows this project, but neither it nor its child has a row, so there is nothing to
  // sum and the result is empty instead of a row of zeros.
  EXPECT_FALSE(r.cost("noRows", tree));

  // The own row first: its name and its (absent) family, both kids summed.
  EXPECT_EQ(r.cost("parent", tree),
            (ProjectCost{"parent", "Parent", {111}, 1.75, 3.5, std::nullopt, std::nullopt,
                         Sources{{"codex", {3.5}}, {"opencode", {0.5}}}}));

  // No own row: the first kid's name and family, under the asked identifier.
  EXPECT_EQ(r.cost("orphanParent", tree),
            (ProjectCost{"orphanParent", "Kid A", {11}, 0.75, 3, "outils", "OUTILS",
                         Sources{{"codex", {3.5}}, {"opencode", {0.5}}}}));

  // One kid's row alone still answers for the asked project.
  auto only = r.cost("oneKid", tree);
  ASSERT_TRUE(only);
  EXPECT_EQ(only->projectID, QStringLiteral("oneKid"));
  // The expected value is kidB's own row with only the identifier replaced; the name, family,
  // amounts and sources stay those of the child.
  auto kidB = *r.cost("kidB");
  kidB.projectID = "oneKid";
  EXPECT_EQ(*only, kidB);

  // A repeated identifier, the asked one included, counts once.
  EXPECT_EQ(r.cost("repeats", tree),
            (ProjectCost{"repeats", "Kid A", {11}, 0.75, 3, "outils", "OUTILS",
                         Sources{{"codex", {3.5}}, {"opencode", {0.5}}}}));

  // Rows without sources merge into no sources at all.
  const CostReport plain = report({row("a", "A", 1, 1, 1), row("b", "B", 2, 2, 2)});
  const auto merged = plain.cost("a", {{"a", {"b"}}});
  ASSERT_TRUE(merged);
  // Absent sources on both sides must stay absent and not turn into an empty map, which would
  // compare as different.
  EXPECT_FALSE(merged->sources);
  EXPECT_EQ(merged->tokens.total, 3);
}

TEST(CostReport, TokenSumStopsAtTheLargestValue) {
  const qint64 max = std::numeric_limits<qint64>::max();
  // max - 1 plus 5 does not fit in a qint64, and signed overflow is undefined in C++. The sum has
  // to be limited before the addition overflows, and it stays at max.
  const CostReport r = report({row("a", "A", max - 1, 1, 1), row("b", "B", 5, 1, 1)});
  EXPECT_EQ(r.cost("a", {{"a", {"b"}}})->tokens.total, max);
}
