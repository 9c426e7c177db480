#include "kit/QimLink.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qim;
using Kind = QimRef::Kind;

TEST(QimApp, SchemesBundlesAndOrder) {
  QStringList schemes, bundles;
  for (const QimApp app : QimApp::all()) {
    schemes.append(app.scheme());
    bundles.append(app.bundleID());
    EXPECT_EQ(fromRaw<QimApp>(app.scheme()), app);
  }
  EXPECT_EQ(schemes, (QStringList{"tobrin", "wesk", "veldin", "ulmara", "dorvik", "pellory", "zarni",
                                  "brommel"}));
  EXPECT_EQ(bundles.at(2), QStringLiteral("qimco.veldin"));
  // The lookup is case-sensitive, and "qim", the prefix of a reference, is not the scheme of an
  // app.
  EXPECT_EQ(fromRaw<QimApp>(QStringLiteral("Veldin")), std::nullopt);
  EXPECT_EQ(fromRaw<QimApp>(QStringLiteral("qim")), std::nullopt);
  EXPECT_EQ(QimApp::fromRaw(QStringLiteral("zarni")), QimApp(QimApp::zarni));
  EXPECT_EQ(QimApp::fromRaw(QStringLiteral("ZARNI")), std::nullopt);
  // A set drops equal elements, so a size of 8 shows that equality and hashing keep the apps
  // apart.
  EXPECT_EQ(QSet<QimApp>(QimApp::all().begin(), QimApp::all().end()).size(), 8);
}

TEST(QimApp, EveryKindHasItsHome) {
  // Follows the order of allKinds(): the third entry is the owner of note, wesk, and the sixteenth
  // that of bug, veldin. A new kind needs its owner at the same position.
  const QimApp owners[] = {
      QimApp::dorvik, QimApp::dorvik, QimApp::wesk,    QimApp::dorvik,  QimApp::dorvik,
      QimApp::zarni,  QimApp::dorvik, QimApp::dorvik,  QimApp::veldin,  QimApp::veldin,
      QimApp::ulmara, QimApp::pellory, QimApp::pellory, QimApp::zarni,  QimApp::zarni,
      QimApp::veldin, QimApp::veldin, QimApp::veldin,  QimApp::pellory,
  };
  // Has to stop the test on a mismatch, because the loop indexes owners with positions from
  // allKinds() and a longer list would read past the array.
  ASSERT_EQ(QimRef::allKinds().size(), static_cast<qsizetype>(std::size(owners)));
  for (qsizetype i = 0; i < QimRef::allKinds().size(); ++i) {
    SCOPED_TRACE(rawValue(QimRef::allKinds()[i]).toStdString());
    EXPECT_EQ(QimApp::home(QimRef::allKinds()[i]), owners[i]);
  }
}

TEST(QimLink, BuildsTheLinkInTheOwnerOrTheNamedApp) {
  const auto note = *QimRef::parse(QStringLiteral("qim:note/w-7"));
  EXPECT_EQ(QimLink::text(note), QStringLiteral("wesk://open?ref=qim:note/w-7"));
  EXPECT_EQ(QimLink::url(note).toString(QUrl::FullyEncoded),
            QStringLiteral("wesk://open?ref=qim:note/w-7"));
  // Naming an app changes the scheme and nothing else. The colon and slash of the reference stay
  // as they are even in the fully encoded form.
  EXPECT_EQ(QimLink::url(note, QimApp::pellory).toString(QUrl::FullyEncoded),
            QStringLiteral("pellory://open?ref=qim:note/w-7"));
  const auto company = *QimRef::make(Kind::company, QStringLiteral("42"));
  EXPECT_EQ(QimLink::url(company).toString(QUrl::FullyEncoded),
            QStringLiteral("dorvik://open?ref=qim:company/42"));
  EXPECT_TRUE(QimLink::url(company).isValid());
}

TEST(QimLink, EveryKindThroughEveryAppAndBack) {
  for (const Kind kind : QimRef::allKinds()) {
    // Mixes upper and lower case, a digit and the three punctuation marks an identifier may hold,
    // so a step that changed case or escaped one of them would break the round trip.
    const auto ref = *QimRef::make(kind, QStringLiteral("A.b-c_9"));
    EXPECT_EQ(QimLink::ref(QimLink::text(ref)), ref);
    EXPECT_EQ(QimLink::ref(QimLink::url(ref).toString(QUrl::FullyEncoded)), ref);
    for (const QimApp app : QimApp::all()) {
      SCOPED_TRACE(QimLink::text(ref, app).toStdString());
      EXPECT_EQ(QimLink::ref(QimLink::url(ref, app).toString(QUrl::FullyEncoded)), ref);
    }
  }
}

TEST(QimLink, ReadsTheReferenceOfAReceivedLink) {
  // The first ref item decides, even when it has no value: "ref=&ref=qim:bug/3" gives nothing, not
  // bug/3. Scheme and host must match in case, so "Veldin" and "OPEN" are refused, although a URL
  // parser would normally lower them. An escaped slash does not help either: "a%2Fb" decodes to
  // "a/b", which is no valid identifier.
  const struct {
    const char* link;
    std::optional<QString> expected;
  } cases[] = {
      {"veldin://open?ref=qim:run/r-1", QStringLiteral("qim:run/r-1")},
      {"dorvik://open?ref=qim%3Acompany%2F42", QStringLiteral("qim:company/42")},
      {"veldin://open?x=1&ref=qim:bug/3", QStringLiteral("qim:bug/3")},
      {"veldin://open?ref=qim:bug/3&ref=qim:bug/4", QStringLiteral("qim:bug/3")},
      {"veldin://open?ref=qim:orvo-project/p1", QStringLiteral("qim:pesk-project/p1")},
      {"qim:bug/12", QStringLiteral("qim:bug/12")},
      {"veldin://open?ref&ref=qim:bug/3", std::nullopt},
      {"veldin://open?ref=&ref=qim:bug/3", std::nullopt},
      {"veldin://show?ref=qim:bug/3", std::nullopt},
      {"otherapp://open?ref=qim:bug/3", std::nullopt},
      {"veldin://open", std::nullopt},
      {"Veldin://open?ref=qim:bug/3", std::nullopt},
      {"veldin://OPEN?ref=qim:bug/3", std::nullopt},
      {"QIM:bug/12", std::nullopt},
      {"qim:bug/a%41", std::nullopt},                      // the bare form is never decoded
      {"veldin://open?ref=qim:bug/a%2541", std::nullopt},  // decoded once: "a%41" is refused
      {"veldin://open?ref=qim:bug/a%2Fb", std::nullopt},
      {"open?ref=qim:bug/3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const auto ref = QimLink::ref(QString::fromUtf8(c.link));
    // Stops here on a mismatch, so that the expected value is not dereferenced when it is empty.
    ASSERT_EQ(ref.has_value(), c.expected.has_value());
    if (ref) {
      EXPECT_EQ(ref->text(), *c.expected);
    }
  }
}
