/*
 * Checks the work journal: text lines become dated entries, entries are filtered by work site and
 * day, work sites are ranked, and days get French titles. Parsing fixes the order of the entries,
 * and the filter keeps the order it is given. Everything works on literals except the path test,
 * which sets an environment variable.
 */
#include "core/insights/Journal.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {

JournalEntry entry(int line, QString day, QString chantier, QString text, QString audience = {}) {
  return {line, std::move(day), std::move(chantier), std::move(text), std::move(audience)};
}

}  // namespace

TEST(Journal, ParsesDatedLines) {
  const struct {
    const char* name;
    const char* text;
    QList<JournalEntry> entries;
  } cases[] = {
      {"empty", "", {}},
      {"undated", "# Journal\n\nrien · ici · du tout\n", {}},
      {"two fields", "2025-01-02 · Wesk\n", {}},
      {"date run into a word", "2025-01-02 Wesk · export · Tobrin\n", {}},
      {"three fields", "2025-01-02 · Wesk · Ajoute l’export",
       {entry(1, "2025-01-02", "Wesk", "Ajoute l’export")}},
      {"four fields", "2025-01-02 · Wesk · Export · Tobrin, Veldin",
       {entry(1, "2025-01-02", "Wesk", "Export", "Tobrin, Veldin")}},
      {"five fields", "2025-01-02 · Wesk · Export ·   PDF   · Tobrin",
       {entry(1, "2025-01-02", "Wesk", "Export · PDF", "Tobrin")}},
      {"trimmed fields", "\t 2025-01-02\u00a0 ·  Wesk\t · texte ",
       {entry(1, "2025-01-02", "Wesk", "texte")}},
      {"bare middle dot", "2025-01-02·Wesk·texte\n", {}},
      {"shape only", "2025-13-45 · Wesk · texte", {entry(1, "2025-13-45", "Wesk", "texte")}},
      {"CR LF", "2025-01-02 · Wesk · texte · Tobrin\r\n2025-01-03 · Zarni · fin\r\n",
       {entry(2, "2025-01-03", "Zarni", "fin"), entry(1, "2025-01-02", "Wesk", "texte", "Tobrin")}},
      {"order and line numbers",
       "# Journal\n\n2025-01-02 · A · un\nnote\n2025-01-03 · B · deux\n\n2025-01-02 · C · trois\n",
       {entry(5, "2025-01-03", "B", "deux"), entry(7, "2025-01-02", "C", "trois"),
        entry(3, "2025-01-02", "A", "un")}},
  };
  for (const auto& c : cases) EXPECT_EQ(Journal::parse(QString::fromUtf8(c.text)), c.entries) << c.name;
}

TEST(Journal, ConcernsFilterAndWorkSites) {
  const auto e1 = entry(1, "2025-01-02", "wesk", "Export pour Veldin");
  // The accent in the audience is deliberate input: "wesk" must still find it, whatever the case.
  const auto e2 = entry(2, "2025-01-02", "Tobrin", "Tri", "Wésk, Zarni");
  const auto e3 = entry(3, "2025-01-03", "Zarni", "Corrige");
  EXPECT_TRUE(e1.concerns("WESK"));
  EXPECT_TRUE(e2.concerns("wesk"));
  EXPECT_TRUE(e2.concerns("zarni"));
  EXPECT_FALSE(e1.concerns("Veldin"));  // named only in the text
  EXPECT_FALSE(e1.concerns("wes"));     // the work site is compared whole
  const QList<JournalEntry> all = {e1, e2, e3};
  // An empty work site or day sets no limit; when both are given, an entry must meet both.
  EXPECT_EQ(Journal::filter(all, "", ""), all);
  EXPECT_EQ(Journal::filter(all, "Wesk", ""), (QList<JournalEntry>{e1, e2}));
  EXPECT_EQ(Journal::filter(all, "zarni", "2025-01-03"), QList<JournalEntry>{e3});
  EXPECT_EQ(Journal::filter(all, "", "2025-01-09"), QList<JournalEntry>{});

  // Counts are z 3, C, a and b 2 each, and the empty name 1. More entries come first, and ties go
  // by character order, where the capital C precedes a. The empty name is last because of its
  // count, not its spelling.
  const QList<JournalEntry> sites = {entry(1, "d", "b", ""), entry(2, "d", "a", ""),
                                     entry(3, "d", "b", ""), entry(4, "d", "a", ""),
                                     entry(5, "d", "C", ""), entry(6, "d", "C", ""),
                                     entry(7, "d", "z", ""), entry(8, "d", "z", ""),
                                     entry(9, "d", "z", ""), entry(10, "d", "", "")};
  EXPECT_EQ(Journal::chantiers(sites), (QStringList{"z", "C", "a", "b", ""}));
}

TEST(Journal, DayTitles) {
  // A day that is not a real date in the exact form comes back unchanged. 29 February exists in
  // 2024 but not in 2025, and "2025-1-02" lacks a zero.
  const struct {
    const char* day;
    const char* title;
  } cases[] = {
      {"2025-01-02", "jeudi 2 janv. 2025"},
      {"2026-07-14", "mardi 14 juil. 2026"},
      {"2024-02-29", "jeudi 29 févr. 2024"},
      {"2025-02-29", "2025-02-29"},
      {"2025-13-01", "2025-13-01"},
      {"2025-1-02", "2025-1-02"},
      {"demain", "demain"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Journal::title(c.day), QString::fromUtf8(c.title)) << c.day;
}

TEST(Journal, PathIsInTheSharedWorkFolder) {
  // Set before the call, since the path follows the environment. A failed EXPECT does not leave
  // the test, so the variable is removed either way.
  qputenv("VELDIN_UNITE", "/tmp/unite-x");
  EXPECT_EQ(Journal::path(), "/tmp/unite-x/journal.md");
  qunsetenv("VELDIN_UNITE");
}
