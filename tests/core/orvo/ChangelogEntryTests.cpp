/*
 * Checks that a changelog section is found by its version and returned without its heading or
 * surrounding blank lines.
 */
#include "core/orvo/Paths.h"

#include <gtest/gtest.h>

using namespace veldin;

TEST(ChangelogEntry, TheSectionOfOneVersion) {
  const QString text = QStringLiteral(
      "# Journal\n"
      "Intro 1.4.0\n"
      "## 1.5.0 — pas encore publiée\n"
      "- À venir\n"
      "## [1.4.0] - 2026-03-01 · Agenda partagé\n"
      "\n"
      "### Corrigé\n"
      "- Vue semaine\n"
      "- Rappels\r\n"
      "  \n"
      "## 1.3.0\n"
      "- Export\n"
      "## 1.2.0\n"
      "\n"
      "   \n"
      "## 1.1.0\n");
  // The version must equal the one in the heading, with or without brackets, so "1.4" finds
  // nothing. Deeper headings stay in the section, and the carriage return after "Rappels" goes.
  const struct {
    const char* version;
    std::optional<QString> entry;
  } cases[] = {
      {"1.4.0", QStringLiteral("### Corrigé\n- Vue semaine\n- Rappels")},
      {"1.3.0", QStringLiteral("- Export")},
      {"1.5.0", QStringLiteral("- À venir")},
      {"1.2.0", std::nullopt},  // only blank lines
      {"1.1.0", std::nullopt},  // at the end, nothing under it
      {"1.4", std::nullopt},    // versions compare as whole texts
      {"2.0.0", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Changelog::entry(text, QString::fromUtf8(c.version)), c.entry) << c.version;
  // A version outside a heading doesn't open a section.
  EXPECT_EQ(Changelog::entry(QStringLiteral("1.4.0 sans titre\n- x\n"), QStringLiteral("1.4.0")), std::nullopt);
  EXPECT_EQ(Changelog::entry(QString(), QStringLiteral("1.4.0")), std::nullopt);
}
