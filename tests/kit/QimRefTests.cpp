/*
 * Pins down the text form of a reference, qim:kind/identifier, and the ways in and out of it:
 * parse() from text, make() from its parts, JSON and QMimeData. Bad input gives an empty optional
 * from parse() and make(), but a DecodingError from fromJson() and read(). An alias of a kind is
 * resolved while parsing, so the reference then compares, prints and copies under the current
 * name.
 */
#include "kit/QimRef.h"

#include <QJsonArray>
#include <QMimeData>
#include <QSet>
#include <gtest/gtest.h>

using namespace qim;
using Kind = QimRef::Kind;

namespace {

// Gives a failed assertion something readable to print, with a word for the case where there is no
// reference.
std::string show(const std::optional<QimRef>& ref) {
  return ref ? ref->text().toStdString() : std::string("none");
}

}  // namespace

TEST(QimRef, KindsHaveTheirRawValuesInOrder) {
  // The order counts as well as the names, since the two lists are compared element by element.
  // The table of owners in the link tests relies on the same order.
  const QStringList expected{"company", "mission",      "note",         "quote",        "invoice",
                             "ticket",  "lead",         "product",      "release",      "pesk-project",
                             "brand",   "moodboard",    "presentation", "conversation", "call",
                             "bug",     "topic",        "run",          "pellory-project"};
  QStringList raw;
  for (const Kind kind : QimRef::allKinds()) {
    raw.append(rawValue(kind));
    EXPECT_EQ(fromRaw<Kind>(rawValue(kind)), kind);
  }
  EXPECT_EQ(raw, expected);
  EXPECT_EQ(fromRaw<Kind>(QStringLiteral("Bug")), std::nullopt);
  EXPECT_EQ(fromRaw<Kind>(QStringLiteral("orvo-project")), std::nullopt);  // aliases only parse
  // These are orvo-project, which becomes pesk-project, and dunmere-project, which becomes
  // pellory-project; the parsing table covers both.
  EXPECT_EQ(QimRef::aliases().size(), 2);
}

TEST(QimRef, ParsesTheTextForm) {
  // White space around the text is trimmed, but prefix and kind must match in case. An identifier
  // takes plain letters, digits, dot, underscore and hyphen, so "é", "+", ":" and "#" are refused,
  // as is a second slash. Only the exact identifiers "." and ".." are excluded among those made of
  // dots: "..." and ".a" pass.
  const struct {
    QString text;
    std::optional<QString> expected;  // the text form of the result
  } cases[] = {
      {QStringLiteral(" qim:bug/1234\n"), QStringLiteral("qim:bug/1234")},
      {QStringLiteral("qim:pesk-project/a1"), QStringLiteral("qim:pesk-project/a1")},
      {QStringLiteral("qim:orvo-project/x"), QStringLiteral("qim:pesk-project/x")},
      {QStringLiteral("qim:dunmere-project/x"), QStringLiteral("qim:pellory-project/x")},
      {QStringLiteral("qim:note/..."), QStringLiteral("qim:note/...")},
      {QStringLiteral("qim:note/.a"), QStringLiteral("qim:note/.a")},
      {QStringLiteral("qim:note/A-z_0.9"), QStringLiteral("qim:note/A-z_0.9")},
      {QStringLiteral("QIM:bug/1"), std::nullopt},
      {QStringLiteral("qim:Bug/1"), std::nullopt},
      {QStringLiteral("qim:bugs/1"), std::nullopt},
      {QStringLiteral("bug/1"), std::nullopt},
      {QStringLiteral("qim:bug"), std::nullopt},
      {QStringLiteral("qim:bug/12/"), std::nullopt},
      {QStringLiteral("qim:run/a/b"), std::nullopt},
      {QStringLiteral("qim:run/"), std::nullopt},
      {QStringLiteral("qim:/7"), std::nullopt},
      {QStringLiteral("qim:run//7"), std::nullopt},
      {QStringLiteral("qim:note/."), std::nullopt},
      {QStringLiteral("qim:note/.."), std::nullopt},
      {QStringLiteral("qim:note/a b"), std::nullopt},
      {QStringLiteral("qim:note/caf\u00E9"), std::nullopt},
      {QStringLiteral("qim:note/a+b"), std::nullopt},
      {QStringLiteral("qim:note/a%2Fb"), std::nullopt},  // refused, never decoded
      {QStringLiteral("qim:note/a%41"), std::nullopt},
      {QStringLiteral("qim:note/a:b"), std::nullopt},
      {QStringLiteral("qim:note/a#b"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const auto ref = QimRef::parse(c.text);
    ASSERT_EQ(ref.has_value(), c.expected.has_value()) << show(ref);
    if (ref) {
      EXPECT_EQ(ref->text(), *c.expected);
    }
  }
  // Looks at the parts separately, to show that the trimmed line break has not ended up in the
  // identifier.
  const auto bug = QimRef::parse(QStringLiteral(" qim:bug/1234\n"));
  ASSERT_TRUE(bug);
  EXPECT_EQ(bug->kind(), Kind::bug);
  EXPECT_EQ(bug->id(), QStringLiteral("1234"));
}

TEST(QimRef, IdentifiersAreAtMost64Characters) {
  // The length runs from 1 to 64 inclusive: 64 passes, while 65 and the empty string fail.
  EXPECT_TRUE(QimRef::make(Kind::run, QString(64, 'a')));
  EXPECT_FALSE(QimRef::make(Kind::run, QString(65, 'a')));
  EXPECT_FALSE(QimRef::make(Kind::run, QString()));
  EXPECT_FALSE(QimRef::make(Kind::run, QStringLiteral(" a")));  // stored unchanged, so refused
  const auto made = QimRef::make(Kind::note, QStringLiteral("X-42"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->id(), QStringLiteral("X-42"));
  EXPECT_EQ(made->text(), QStringLiteral("qim:note/X-42"));
}

TEST(QimRef, EqualityAndHashingTakeKindAndIdentifier) {
  const auto bug = *QimRef::make(Kind::bug, QStringLiteral("7"));
  const auto run = *QimRef::make(Kind::run, QStringLiteral("7"));
  // The same identifier under two kinds makes two different references.
  EXPECT_NE(bug, run);
  EXPECT_EQ(bug, *QimRef::parse(QStringLiteral("qim:bug/7")));
  // Equal references must have equal hashes, or a QSet could hold the same one twice and fail to
  // find it.
  EXPECT_EQ(qHash(bug), qHash(*QimRef::parse(QStringLiteral("qim:bug/7"))));
  EXPECT_EQ(*QimRef::parse(QStringLiteral("qim:orvo-project/p")),
            *QimRef::make(Kind::peskProject, QStringLiteral("p")));
  // Three entries go in and two remain, because bug is given twice.
  const QSet<QimRef> set{bug, run, bug};
  EXPECT_EQ(set.size(), 2);
}

TEST(QimRef, JsonIsOneString) {
  const auto note = *QimRef::make(Kind::note, QStringLiteral("x1"));
  EXPECT_EQ(note.toJson(), QJsonValue(QStringLiteral("qim:note/x1")));
  EXPECT_EQ(QimRef::fromJson(QJsonValue(QStringLiteral("qim:note/x1"))), note);

  // Written as try and catch rather than EXPECT_THROW because the content of the error is checked
  // too; FAIL() ends the test if nothing is thrown.
  try {
    // The path passed in comes back in the error, which tells a caller which field of a larger
    // document was wrong.
    QimRef::fromJson(QJsonValue(QStringLiteral("note/x1")), {QStringLiteral("pins")});
    FAIL() << "decoded";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(error.debugDescription(), QStringLiteral("Not an QIM reference: note/x1"));
    EXPECT_EQ(error.codingPath(), QStringList{QStringLiteral("pins")});
  }
  // A number, an array and null have the wrong type, which is reported differently from the string
  // above, whose type is right and whose content is not.
  for (const QJsonValue& other : {QJsonValue(42), QJsonValue(QJsonArray{}), QJsonValue()}) {
    try {
      QimRef::fromJson(other);
      FAIL() << "decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    }
  }
}

TEST(QimRef, CopiesAsItsOwnFormatAndPlainText) {
  // Starts from an alias on purpose: both formats must carry the resolved name.
  const auto ref = *QimRef::parse(QStringLiteral("qim:orvo-project/p1"));
  QMimeData data;
  ref.writeTo(data);
  EXPECT_EQ(data.data(QStringLiteral("qimco.ref")), QByteArray("qim:pesk-project/p1"));
  EXPECT_EQ(data.text(), QStringLiteral("qim:pesk-project/p1"));  // the raw value, never the alias
  EXPECT_TRUE(QimRef::canRead(data));
  EXPECT_EQ(QimRef::read(data), ref);
}

TEST(QimRef, PlainTextOrABrokenReferenceIsNotRead) {
  QMimeData plain;
  plain.setText(QStringLiteral("qim:bug/1"));
  // Plain text is not accepted even when it spells a valid reference; the reference's own format
  // has to be present.
  EXPECT_FALSE(QimRef::canRead(plain));
  EXPECT_THROW(QimRef::read(plain), DecodingError);

  QMimeData broken;
  // The last two bytes are not valid UTF-8. canRead() still says yes because it does not check the
  // content, so a caller must expect read() to throw even after a positive answer.
  broken.setData(QimRef::mimeType(), QByteArray("qim:bug/\xff\xfe"));
  EXPECT_TRUE(QimRef::canRead(broken));
  try {
    QimRef::read(broken);
    FAIL() << "read";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_TRUE(error.debugDescription().isEmpty());
  }
}
