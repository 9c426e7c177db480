/*
 * Checks text comparison, search, trimming, sorting and capitalising on input where plain QString
 * operations give another result. The two spellings of é below, one precomposed and one with a
 * combining accent, run through the tests to show that the form of a letter does not matter.
 */
#include "core/base/Text.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {
const QString eAcute = QStringLiteral("\u00E9");           // é as one character
const QString eCombining = QStringLiteral("e\u0301");      // e and a combining acute accent
}  // namespace

TEST(Text, CanonicallyEquivalentTextsAreTheSame) {
  // QString compares code units, so the two spellings differ here; this makes sure the next check
  // tests something.
  EXPECT_NE(QStringLiteral("caf") + eAcute, QStringLiteral("caf") + eCombining);
  EXPECT_TRUE(Text::same(QStringLiteral("caf") + eAcute, QStringLiteral("caf") + eCombining));
  EXPECT_FALSE(Text::same(QStringLiteral("cafe"), QStringLiteral("caf") + eAcute));
  EXPECT_EQ(Text::nfc(QStringLiteral("caf") + eCombining), QStringLiteral("caf") + eAcute);
}

TEST(Text, FoldIgnoresCaseAndDiacriticsInEitherForm) {
  // The second pair differs in both case and composition, so folding has to undo the two together.
  const struct {
    QString a, b;
    bool same;
  } cases[] = {
      {QStringLiteral("Éditeur"), QStringLiteral("editeur"), true},
      {QStringLiteral("E\u0301DITEUR"), QStringLiteral("\u00E9diteur"), true},
      {QStringLiteral("Çà"), QStringLiteral("ca"), true},
      {QStringLiteral("éditeur"), QStringLiteral("editeurs"), false},
      {QString(), QString(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
    EXPECT_EQ(Text::sameFolded(c.a, c.b), c.same);
  }
}

TEST(Text, SearchContainsIgnoresCaseAndDiacritics) {
  EXPECT_TRUE(Text::searchContains(QStringLiteral("Le CAFÉ du coin"), QStringLiteral("cafe")));
  EXPECT_TRUE(Text::searchContains(QStringLiteral("le cafe"), QStringLiteral("Caf") + eCombining));
  // An empty search text counts as found, as it does with QString::contains.
  EXPECT_TRUE(Text::searchContains(QStringLiteral("anything"), QString()));
  EXPECT_FALSE(Text::searchContains(QStringLiteral("thé"), QStringLiteral("café")));
}

TEST(Text, TrimsOnlyHorizontalSpace) {
  // No-break, narrow and em spaces are trimmed along with tabs, but a line break stops the
  // trimming. isBlank is wider and counts line breaks as blank.
  EXPECT_EQ(Text::trimHorizontal(QStringLiteral(" \t\u00A0\u202Fmot\u2003 ")), QStringLiteral("mot"));
  EXPECT_EQ(Text::trimHorizontal(QStringLiteral("\nmot\r")), QStringLiteral("\nmot\r"));
  EXPECT_TRUE(Text::isBlank(QStringLiteral(" \n\t\r\u00A0")));
  EXPECT_TRUE(Text::isBlank(QString()));
  EXPECT_FALSE(Text::isBlank(QStringLiteral(" a ")));
}

TEST(Text, FileBrowserOrderComparesNumbersByValueAndIgnoresCase) {
  QList<QString> titles{QStringLiteral("Guide 10"), QStringLiteral("guide 2"), QStringLiteral("Aide"),
                        QStringLiteral("aide")};
  // The sort must be stable, and 2 comes before 10 by value, where comparing characters would put
  // 10 first.
  Text::sortLikeFileBrowser(titles, [](const QString& t) { return t; });
  // The two "aide" compare equal and keep their order.
  EXPECT_EQ(titles, (QList<QString>{QStringLiteral("Aide"), QStringLiteral("aide"),
                                    QStringLiteral("guide 2"), QStringLiteral("Guide 10")}));
}

TEST(Text, CapitalizedRaisesOnlyTheFirstCharacter) {
  // The first character may take two UTF-16 units, as in the Deseret case, so raising the first
  // unit alone would change nothing. The rest of the text is left as it is.
  const struct {
    QString text, capitalized;
  } cases[] = {
      {QStringLiteral("haute"), QStringLiteral("Haute")},
      {QStringLiteral("élevée bis"), QStringLiteral("Élevée bis")},
      {QStringLiteral("Déjà"), QStringLiteral("Déjà")},
      {QStringLiteral("\U00010428x"), QStringLiteral("\U00010400x")},  // Deseret: a surrogate pair
      {QString(), QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(Text::capitalized(c.text), c.capitalized) << c.text.toStdString();
}
