/*
 * Checks the shortcut table, its clash rules, the rows shown to the user and the exported JSON. A
 * shortcut's label and clashes methods are tested first, since conflicts builds on the same rules
 * and rows groups by label and title. Several tests pin numbers or bytes of the application's own
 * table, so changing that table means updating them together.
 */
#include "core/local/Shortcuts.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace veldin;

namespace {
// Without a screen the shortcut applies everywhere, which lets it overlap with any screen in the
// clash tests.
Shortcut sc(const QString& title, const QString& key, bool shift = false,
            std::optional<QString> screen = std::nullopt) {
  return {title, key, shift, std::move(screen)};
}
}  // namespace

TEST(Shortcuts, LabelsPutShiftThenCommandThenTheKey) {
  // The key is upper-cased beyond ASCII too, so é gives ⌘É, and the return character is drawn as
  // ↩. Shift is written before Command whatever the key.
  const struct {
    Shortcut shortcut;
    QString label;
  } cases[] = {
      {Shortcuts::search, QStringLiteral("\u2318K")},
      {Shortcuts::clearDebug, QStringLiteral("\u21E7\u2318K")},
      {Shortcuts::settings, QStringLiteral("\u2318,")},
      {Shortcuts::cheatSheet, QStringLiteral("\u2318/")},
      {sc(QStringLiteral("Ouvrir"), QStringLiteral("\r"), true), QStringLiteral("\u21E7\u2318\u21A9")},
      {sc(QStringLiteral("Ouvrir"), QStringLiteral("\u00E9")), QStringLiteral("\u2318\u00C9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortcut.title.toStdString());
    EXPECT_EQ(c.shortcut.label(), c.label);
  }
}

// Keys compare without case, so "K" meets "k". Screens overlap when they are equal or when either
// side has none: "r" on Bugs clashes with "r" everywhere, but not with "r" on Documentation.
TEST(Shortcuts, ClashNeedsSameKeyAndShiftAndAnOverlappingScreen) {
  const QString bugs = QStringLiteral("Bugs"), docs = QStringLiteral("Documentation");
  const struct {
    Shortcut a, b;
    bool clash;
  } cases[] = {
      {sc("A", "K"), sc("B", "k"), true},
      {sc("A", "k"), sc("B", "k", true), false},
      {sc("A", "r", false, bugs), sc("A", "r", false, docs), false},
      {sc("A", "r", false, bugs), sc("B", "r"), true},
      {sc("A", "r", false, bugs), sc("B", "r", false, bugs), true},
      {sc("A", "r"), sc("A", "s"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.clashes(c.b), c.clash) << c.a.key.toStdString() << " / " << c.b.key.toStdString();
    // The rule must be symmetric, so each pair is also asked the other way round.
    EXPECT_EQ(c.b.clashes(c.a), c.clash);
  }
}

TEST(Shortcuts, TheApplicationTableHasNoConflict) {
  // A new entry in the table has to raise this count, and may change the seven rows expected
  // further down.
  EXPECT_EQ(Shortcuts::all().size(), 16);
  EXPECT_EQ(Shortcuts::reserved().size(), 12);
  // An empty result covers both clashes inside the table and clashes with the reserved system
  // shortcuts.
  EXPECT_TRUE(Shortcuts::conflicts(Shortcuts::all()).isEmpty());
}

// Each pair is reported once, not again in reverse, and its order follows the list given.
TEST(Shortcuts, ConflictsPairEachClashOnceFirstElementFirst) {
  const Shortcut first = sc(QStringLiteral("Un"), QStringLiteral("j"));
  const Shortcut second = sc(QStringLiteral("Deux"), QStringLiteral("J"));
  const auto pairs = Shortcuts::conflicts({first, second});
  ASSERT_EQ(pairs.size(), 1);
  EXPECT_EQ(pairs[0].first, first);
  EXPECT_EQ(pairs[0].second, second);

  // Equal titles still clash within the application.
  EXPECT_EQ(Shortcuts::conflicts({first, first}).size(), 1);
}

TEST(Shortcuts, ASystemShortcutUnderItsOwnTitleIsNoConflict) {
  // Command-C is reserved under the title "Copier", so declaring it with that title is accepted.
  // "Cloner" on the same key is reported, with the reserved shortcut as the second of the pair.
  EXPECT_TRUE(Shortcuts::conflicts({sc(QStringLiteral("Copier"), QStringLiteral("c"))}).isEmpty());
  const Shortcut other = sc(QStringLiteral("Cloner"), QStringLiteral("c"));
  const auto pairs = Shortcuts::conflicts({other});
  ASSERT_EQ(pairs.size(), 1);
  EXPECT_EQ(pairs[0].first, other);
  EXPECT_EQ(pairs[0].second.title, QStringLiteral("Copier"));
  // Help is Shift-Command-slash: a shifted slash under another title conflicts with it.
  EXPECT_EQ(Shortcuts::conflicts({sc(QStringLiteral("Aide ?"), QStringLiteral("/"), true)}).size(), 1);
}

// Shortcuts with the same label and title share a row, with their screens in parentheses. One that
// applies everywhere keeps a row of its own without parentheses, even beside a screen-bound twin.
TEST(Shortcuts, RowsGroupScreensOfTheSameLabelAndTitle) {
  EXPECT_TRUE(Shortcuts::rows({}).isEmpty());

  const QString bugs = QStringLiteral("Bugs"), docs = QStringLiteral("Documentation");
  const auto everywhereThenScreen =
      Shortcuts::rows({sc(QStringLiteral("Voir"), QStringLiteral("v")),
                       sc(QStringLiteral("Voir"), QStringLiteral("v"), false, bugs)});
  EXPECT_EQ(everywhereThenScreen,
            (QList<Shortcuts::Row>{{QStringLiteral("\u2318V"), QStringLiteral("Voir")},
                                   {QStringLiteral("\u2318V"), QStringLiteral("Voir (Bugs)")}}));

  // Screens are listed in the order given, not alphabetically: Documentation comes before Bugs
  // here.
  const auto twoScreens = Shortcuts::rows({sc(QStringLiteral("Voir"), QStringLiteral("v"), false, docs),
                                           sc(QStringLiteral("Voir"), QStringLiteral("v"), false, bugs)});
  EXPECT_EQ(twoScreens, (QList<Shortcuts::Row>{
                            {QStringLiteral("\u2318V"), QStringLiteral("Voir (Documentation, Bugs)")}}));
}

TEST(Shortcuts, TheTableGivesSevenRows) {
  const auto rows = Shortcuts::rows(Shortcuts::all());
  // Ten of the sixteen shortcuts are the refresh command on ten screens and fold into one row,
  // which leaves 16 - 10 + 1 = 7.
  ASSERT_EQ(rows.size(), 7);
  EXPECT_EQ(rows[3].keys, QStringLiteral("\u2318R"));
  EXPECT_EQ(rows[3].text,
            QString::fromUtf8("Actualiser (Tableau de bord, Coûts IA, Produits, Feuilles de route, "
                              "Automatismes, Sorties, Releases, Journal, Bugs, Documentation)"));
  EXPECT_EQ(rows[5].keys, QStringLiteral("\u21E7\u2318K"));
}

TEST(ShortcutsFile, ExportMatchesTheGoldenFileByteForByte) {
  // VELDIN_CORE_GOLDEN must be defined by the build as a string literal, because it is joined to
  // the file name at compile time.
  QFile golden(QStringLiteral(VELDIN_CORE_GOLDEN "/shortcuts.json"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  const QByteArray expected = golden.readAll();
  const QByteArray json = ShortcutsFile::json();
  EXPECT_EQ(json.toStdString(), expected.toStdString());
  // These name the details that are easy to lose when the writer changes: no final newline,
  // slashes left unescaped, and no group key when a shortcut has no group.
  EXPECT_FALSE(json.endsWith('\n'));
  EXPECT_FALSE(json.contains("\\/"));
  EXPECT_FALSE(json.contains("group"));
}

TEST(ShortcutsFile, DecodesWhatItWritesAndRequiresItsKeys) {
  EXPECT_EQ(JsonValue::decode<ShortcutsFile>(ShortcutsFile::json()), ShortcutsFile::current());

  ShortcutsFile withGroup;
  // A quote, a backslash, a newline and a control character all need escaping in JSON, so this
  // value fails the round trip if one of them is written raw.
  withGroup.shortcuts = {{QStringLiteral("\u2318\""), QStringLiteral("a\\b\n\x01"), QStringLiteral("G")}};
  const QByteArray encoded = withGroup.encoded();
  EXPECT_TRUE(encoded.contains("      \"group\" : \"G\",\n      \"keys\""));
  EXPECT_EQ(JsonValue::decode<ShortcutsFile>(encoded), withGroup);
  // An empty list must still write both top-level keys, since decoding refuses a document without
  // them.
  EXPECT_EQ(JsonValue::decode<ShortcutsFile>(ShortcutsFile{}.encoded()), ShortcutsFile{});

  // Each text lacks exactly one required key, in turn app, shortcuts, title and keys.
  for (const char* bad : {R"({"shortcuts":[]})", R"({"app":"veldin"})",
                          R"({"app":"veldin","shortcuts":[{"keys":"k"}]})",
                          R"({"app":"veldin","shortcuts":[{"title":"t"}]})"}) {
    EXPECT_THROW(JsonValue::decode<ShortcutsFile>(bad), DecodingError) << bad;
  }
}
