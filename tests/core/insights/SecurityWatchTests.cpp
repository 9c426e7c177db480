/*
 * Checks how security findings become alerts: JSON is decoded strictly, findings under the
 * threshold are dropped, the rest are grouped by host, name and version, and the groups are
 * ordered by their top finding. Each alert then gets the earliest time one of its findings was
 * seen and the note of an acknowledgement pattern that matches its top finding. The first tests
 * call these steps on values built in memory; the KestromFolder fixture writes the state files and
 * reads them as a whole. There, an unreadable findings file means no result, while trouble in the
 * other files falls back to defaults.
 */
#include "core/insights/SecurityWatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <fnmatch.h>

using namespace veldin;

namespace {

const QTimeZone paris("Europe/Paris");

// A finding worth an alert unless a test says otherwise.
KestromFinding finding(QString host, QString name, QString version, QString severity,
                       QString scope = "public", bool kev = false) {
  KestromFinding f;
  // Looks up the time a finding was first seen. Acknowledgement patterns are matched against
  // another text, made of host, name and CVE list.
  f.key = host + ":" + name + ":" + version + ":" + severity;
  f.where = host + ":/srv";
  f.host = host;
  f.scope = scope;
  f.kind = "pkg";
  f.name = name;
  f.version = version;
  // Stands in for the CVE list when that list is empty.
  f.id = "GHSA-" + name;
  f.severity = severity;
  f.fixed = "9.9";
  f.url = "https://example.org/" + name;
  f.title = name + " flaw";
  f.kev = kev;
  return f;
}

QDateTime utc(const char* text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }

const char* kFullFinding = R"({"key":"k1","where":"web:/var/www","host":"web","scope":"public",
  "kind":"pkg","name":"openssl","version":"3.0.1","id":"GHSA-1","severity":"high","fixed":"3.0.2",
  "url":"https://x/1","title":"T","extra":"more","cves":["CVE-2024-1"],"score":7.5,"kev":false,
  "ignored":{"any":1}})";

// The same finding with one member replaced (or removed when `value` is null).
QByteArray with(const char* key, const char* value) {
  QJsonObject o = QJsonDocument::fromJson(kFullFinding).object();
  // The value is read inside an array and taken out again, because QJsonDocument does not accept a
  // bare 7 or null as a document. The text "null" therefore inserts a JSON null, while a null
  // pointer removes the member.
  if (value)
    o.insert(key, QJsonDocument::fromJson(QByteArray("[") + value + "]").array().at(0));
  else
    o.remove(key);
  // Wrapped in brackets since the decoder is asked for a list of findings.
  return "[" + QJsonDocument(o).toJson(QJsonDocument::Compact) + "]";
}

}  // namespace

TEST(KestromFinding, DecodesEveryFieldAndIgnoresOthers) {
  // The sample also holds a member named "ignored" with an object in it, which must not disturb
  // the decoding.
  const auto list = JsonValue::decode<QList<KestromFinding>>(QByteArray("[") + kFullFinding + "]");
  ASSERT_EQ(list.size(), 1);
  const KestromFinding& f = list[0];
  EXPECT_EQ(f.key, "k1");
  EXPECT_EQ(f.where, "web:/var/www");
  EXPECT_EQ(f.host, "web");
  EXPECT_EQ(f.scope, "public");
  EXPECT_EQ(f.kind, "pkg");
  EXPECT_EQ(f.name, "openssl");
  EXPECT_EQ(f.version, "3.0.1");
  EXPECT_EQ(f.id, "GHSA-1");
  EXPECT_EQ(f.severity, "high");
  EXPECT_EQ(f.fixed, "3.0.2");
  EXPECT_EQ(f.url, "https://x/1");
  EXPECT_EQ(f.title, "T");
  EXPECT_EQ(f.extra, QString("more"));
  EXPECT_EQ(f.cves, QStringList{"CVE-2024-1"});
  EXPECT_EQ(f.score, 7.5);
  EXPECT_FALSE(f.kev);
}

TEST(KestromFinding, DecodingRulesPerMember) {
  // Only extra and score may be absent or null. Types are not converted: 0 is no boolean and "7"
  // no number, though the whole number 7 is a valid score. A list of CVEs may be empty but must
  // hold text.
  const struct {
    const char* key;
    const char* value;  // nullptr: the member is removed
    bool decodes;
  } cases[] = {
      {"extra", nullptr, true},      {"extra", "null", true},     {"score", "null", true},
      {"score", nullptr, true},      {"score", "7", true},        {"cves", "[]", true},
      {"fixed", nullptr, false},     {"kev", "null", false},      {"kev", "0", false},
      {"cves", nullptr, false},      {"cves", "[1]", false},      {"cves", "[null]", false},
      {"score", "\"7\"", false},     {"extra", "3", false},       {"severity", "null", false},
      {"key", "1", false},           {"title", nullptr, false},   {"url", "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(absent)"));
    bool decoded = true;
    // Only DecodingError counts as a refusal; an exception of another type is not caught here and
    // fails the test.
    try {
      JsonValue::decode<QList<KestromFinding>>(with(c.key, c.value));
    } catch (const DecodingError&) {
      decoded = false;
    }
    EXPECT_EQ(decoded, c.decodes);
  }
}

TEST(KestromFinding, UrgencyAndRanking) {
  EXPECT_EQ(KestromFinding::sevRank().value("critical"), 4);
  EXPECT_EQ(KestromFinding::sevRank().value("low"), 1);
  EXPECT_FALSE(KestromFinding::sevRank().contains("Critical"));

  // Either a known exploit or the exact word "critical" is enough. The first makes even a low,
  // internal finding urgent.
  EXPECT_TRUE(finding("h", "n", "1", "low", "internal", true).urgent());
  EXPECT_TRUE(finding("h", "n", "1", "critical").urgent());
  EXPECT_FALSE(finding("h", "n", "1", "CRITICAL").urgent());
  EXPECT_FALSE(finding("h", "n", "1", "high").urgent());

  auto scored = [](QString severity, QString scope, std::optional<double> score, bool kev = false) {
    KestromFinding f = finding("h", "n", "1", severity, scope, kev);
    f.score = score;
    return f;
  };
  // The criteria apply in this order: known exploit, severity, public scope, score. A missing
  // score counts as 0, hence above -1 and level with 0. Unknown words, "High" among them, rank
  // below "low" and are level with each other, so the score decides between "High" and "other".
  const struct {
    KestromFinding a, b;
    // Both directions are checked because two equal findings must give false twice, as a sort
    // requires of its comparison.
    bool aFirst, bFirst;
  } cases[] = {
      {scored("low", "internal", 1, true), scored("critical", "public", 10), true, false},
      {scored("high", "internal", 1), scored("medium", "public", 10), true, false},
      {scored("high", "public", 1), scored("high", "internal", 10), true, false},
      {scored("high", "public", 8), scored("high", "public", 7), true, false},
      {scored("high", "public", std::nullopt), scored("high", "public", -1), true, false},
      {scored("high", "public", 0), scored("high", "public", std::nullopt), false, false},
      {scored("High", "public", 9), scored("other", "public", 1), true, false},
      {scored("weird", "public", 5), scored("low", "public", 1), false, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].a.ranksAbove(cases[i].b), cases[i].aFirst);
    EXPECT_EQ(cases[i].b.ranksAbove(cases[i].a), cases[i].bFirst);
  }
}

TEST(KestromAlerts, ThresholdDecidesWhichFindingsStay) {
  // The names tell scope and severity. Each name is different, so each finding that stays forms
  // its own alert and the names of the top findings list what was kept.
  const QList<KestromFinding> findings = {
      finding("h", "pub-medium", "1", "medium"),
      finding("h", "pub-high", "1", "high"),
      finding("h", "pub-low", "1", "low"),
      finding("h", "int-high", "1", "high", "internal"),
      finding("h", "int-high-kev", "1", "high", "internal", true),
      finding("h", "int-critical", "1", "critical", "internal"),
      finding("h", "pub-caps", "1", "HIGH"),
      finding("h", "pub-caps-kev", "1", "HIGH", "public", true),
  };
  // The threshold concerns public findings. Internal ones need "critical" or a known exploit, so
  // "int-high" is absent even at "low". A known exploit passes whatever its severity word. An
  // unknown threshold, "HIGH" included, acts as "high". The plain "HIGH" finding has no rank and
  // stays out at every level tested.
  const struct {
    const char* threshold;
    QStringList kept;  // sorted
  } cases[] = {
      {"high", {"int-critical", "int-high-kev", "pub-caps-kev", "pub-high"}},
      {"bogus", {"int-critical", "int-high-kev", "pub-caps-kev", "pub-high"}},
      {"HIGH", {"int-critical", "int-high-kev", "pub-caps-kev", "pub-high"}},
      {"low", {"int-critical", "int-high-kev", "pub-caps-kev", "pub-high", "pub-low", "pub-medium"}},
      {"medium", {"int-critical", "int-high-kev", "pub-caps-kev", "pub-high", "pub-medium"}},
      {"critical", {"int-critical", "int-high-kev", "pub-caps-kev"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    QStringList kept;
    for (const auto& alert : Kestrom::alerts(findings, {}, {}, c.threshold, paris))
      kept.append(alert.top().name);
    // Sorted so that this test does not depend on the order of the alerts.
    kept.sort();
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(KestromAlerts, GroupsByHostNameAndVersionAndOrdersByTopFinding) {
  KestromFinding a1 = finding("web", "openssl", "3.0", "critical");
  a1.cves = {"CVE-1", "CVE-2"};
  a1.where = "web:/a";
  // Internal and only "high", but with a known exploit, so it passes the threshold and is ranked
  // before the critical a1.
  KestromFinding a2 = finding("web", "openssl", "3.0", "high", "internal", true);
  a2.cves = {};
  a2.id = "GHSA-x";
  a2.where = "web:/b";
  KestromFinding a3 = finding("web", "openssl", "3.0", "high");
  a3.cves = {"CVE-2"};
  a3.where = "web:/a";
  const KestromFinding other = finding("db", "openssl", "3.0", "high");
  const KestromFinding older = finding("web", "openssl", "2.9", "critical");

  // Given out of order on purpose. Host db and version 2.9 each differ from the main group in one
  // part of the group key, so they form alerts of their own.
  const auto alerts = Kestrom::alerts({a1, other, a2, older, a3}, {}, {}, "high", paris);
  ASSERT_EQ(alerts.size(), 3);
  // The known-exploited finding leads its group even against a critical one.
  EXPECT_EQ(alerts[0].id(), "web|openssl|3.0");
  EXPECT_EQ(alerts[0].findings, (QList<KestromFinding>{a2, a1, a3}));
  // Collected in the order of the ranked findings a2, a1, a3. The first has no CVE and gives its
  // id; CVE-2 occurs twice and is listed once. Places follow the same rule.
  EXPECT_EQ(alerts[0].cves(), (QStringList{"GHSA-x", "CVE-1", "CVE-2"}));
  EXPECT_EQ(alerts[0].places(), (QStringList{"web:/b", "web:/a"}));
  EXPECT_TRUE(alerts[0].kev());
  EXPECT_TRUE(alerts[0].urgent());
  EXPECT_EQ(alerts[1].id(), "web|openssl|2.9");
  EXPECT_FALSE(alerts[1].kev());
  EXPECT_TRUE(alerts[1].urgent());
  EXPECT_EQ(alerts[2].id(), "db|openssl|3.0");
  EXPECT_FALSE(alerts[2].urgent());
  EXPECT_EQ(alerts[2].cves(), QStringList{"GHSA-openssl"});

  // Equal findings keep file order inside a group.
  KestromFinding b1 = finding("h", "n", "1", "high"), b2 = b1;
  b1.key = "first";
  b2.key = "second";
  // The sort has to be stable: neither finding ranks above the other, so only their place in the
  // input can order them.
  const auto tied = Kestrom::alerts({b1, b2}, {}, {}, "high", paris);
  ASSERT_EQ(tied.size(), 1);
  EXPECT_EQ(tied[0].findings, (QList<KestromFinding>{b1, b2}));
}

TEST(KestromAlert, PackageOfAnEnvironmentVersion) {
  // For the exact kind "envver", "_VERSION" is removed and the rest put in lower case. It goes
  // more than once: "PHP_VERSION_VERSION" gives "php". The removal minds case and comes before the
  // lowering, so "Node_version" keeps its ending. Other kinds keep the name as it is.
  const struct {
    const char* kind;
    const char* name;
    const char* package;
  } cases[] = {
      {"envver", "NODE_VERSION", "node"},
      {"envver", "PHP_VERSION_VERSION", "php"},
      {"envver", "Node_version", "node_version"},
      {"envver", "REDIS", "redis"},
      {"pkg", "NODE_VERSION", "NODE_VERSION"},
      {"EnvVer", "NODE_VERSION", "NODE_VERSION"},
  };
  for (const auto& c : cases) {
    KestromFinding f = finding("h", c.name, "1", "critical");
    f.kind = c.kind;
    // The outer parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ((KestromAlert{{f}, {}, {}}).package(), c.package) << c.kind << " " << c.name;
  }
}

TEST(KestromAlert, IsNewWithinSevenDaysOfSeconds) {
  const QDateTime now = utc("2025-03-30T12:00:00Z");  // a week that holds a clock change
  // Seven days are 7 × 86400 = 604800 seconds of elapsed time, not calendar days. The limit itself
  // is already too old, while one millisecond less is still new. A time in the future counts as
  // new, an absent one does not.
  const struct {
    std::optional<QDateTime> firstSeen;
    bool isNew;
  } cases[] = {
      {now.addSecs(-604800), false},
      {now.addSecs(-604799), true},
      {now.addMSecs(-604800LL * 1000 + 1), true},
      {now.addSecs(3600), true},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    KestromAlert alert{{finding("h", "n", "1", "critical")}, c.firstSeen, {}};
    EXPECT_EQ(alert.isNew(now), c.isNew) << (c.firstSeen ? c.firstSeen->toString(Qt::ISODate).toStdString() : "absent");
  }
}

TEST(KestromSeen, WallClockTimesInParis) {
  // The text has no offset, so the zone is passed in: 10:00 in Paris is 09:00 UTC in January and
  // 08:00 in July. The skipped 02:30 gets the offset +1 and gives 01:30 UTC, which clocks there
  // show as 03:30. Only the full form with seconds and without an offset is accepted.
  const struct {
    const char* text;
    std::optional<const char*> instant;
  } cases[] = {
      {"2025-01-15T10:00:00", "2025-01-15T09:00:00Z"},
      {"2025-07-15T10:00:00", "2025-07-15T08:00:00Z"},
      {"2024-02-29T23:59:59", "2024-02-29T22:59:59Z"},
      {"2025-03-30T01:59:59", "2025-03-30T00:59:59Z"},
      {"2025-03-30T02:30:00", "2025-03-30T01:30:00Z"},  // skipped: read with the winter offset
      {"2025-03-30T03:00:00", "2025-03-30T01:00:00Z"},
      {"2025-10-26T02:30:00", "2025-10-26T01:30:00Z"},  // repeated: the standard-time reading
      {"2025-10-26T01:59:00", "2025-10-25T23:59:00Z"},
      {"2025-02-29T10:00:00", std::nullopt},
      {"2025-01-15T24:00:00", std::nullopt},
      {"2025-01-15T10:00", std::nullopt},
      {"2025-01-15 10:00:00", std::nullopt},
      {"2025-01-15T10:00:00Z", std::nullopt},
      {"2025-01-15T10:00:00+01:00", std::nullopt},
      {"25-01-15T10:00:00", std::nullopt},
      {"2025-1-15T10:00:00", std::nullopt},
      {"2025-01-15T10:00:00.5", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto date = Kestrom::seenDate(c.text, paris);
    // Handled first, because the expected text must not be dereferenced when there is none.
    if (!c.instant) {
      EXPECT_FALSE(date.has_value());
      continue;
    }
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, utc(*c.instant));
  }
}

TEST(KestromAlerts, FirstSeenIsTheEarliestParsableEntry) {
  // Same host, name and version, so the three form one alert. The keys set below are what tells
  // them apart in the map of times.
  KestromFinding a = finding("h", "n", "1", "critical"), b = a, c = a;
  a.key = "a";
  b.key = "b";
  c.key = "c";
  const QMap<QString, QString> seen = {
      {"a", "2025-01-10T08:00:00"}, {"b", "not a date"}, {"c", "2025-01-12T08:00:00"}};
  EXPECT_EQ(Kestrom::alerts({a, b, c}, seen, {}, "high", paris)[0].firstSeen,
            utc("2025-01-10T07:00:00Z"));
  EXPECT_EQ(Kestrom::alerts({b, c}, seen, {}, "high", paris)[0].firstSeen,
            utc("2025-01-12T07:00:00Z"));
  // With no entry that can be read, the alert has no first time at all.
  EXPECT_EQ(Kestrom::alerts({b}, seen, {}, "high", paris)[0].firstSeen, std::nullopt);
  // The same text in another zone is another instant.
  EXPECT_EQ(Kestrom::alerts({a}, seen, {}, "high", QTimeZone::utc())[0].firstSeen,
            utc("2025-01-10T08:00:00Z"));
}

TEST(KestromAck, PatternsAgainstTheTopFindingKey) {
  KestromFinding f = finding("web", "openssl", "3.0", "critical");
  f.cves = {"CVE-2024-1", "CVE-2024-2"};  // key: web|openssl|CVE-2024-1,CVE-2024-2
  KestromFinding plain = finding("db", "lib[x]", "1", "critical");
  plain.id = "GHSA-9";  // key: db|lib[x]|GHSA-9
  // A pattern must cover the whole text, with case respected: "web|openssl|CVE-2024-1" fails on a
  // key that goes on after it. Both ! and ^ negate a bracket, a reversed range such as f-a matches
  // nothing, and a lone backslash at the end makes the pattern fail. The backslashes are doubled
  // for C++ only.
  const struct {
    const char* pattern;
    bool onF, onPlain;
  } cases[] = {
      {"*", true, true},
      {"web|openssl|CVE-2024-1,CVE-2024-2", true, false},
      {"web|openssl|CVE-2024-1", false, false},
      {"web|openssl|*", true, false},
      {"WEB|openssl|*", false, false},
      {"*CVE-2024-2", true, false},
      {"web*2", true, false},
      {"*|*|*", true, true},
      {"??|*", false, true},
      {"?e?|*", true, false},
      {"[wd][eb]*", true, true},
      {"[!w]*", false, true},
      {"[^w]*", false, true},
      {"db|lib[x]|GHSA-9", false, false},  // a bracket, not the text "[x]"
      {"db|lib\\[x\\]|GHSA-9", false, true},
      {"db|lib[[]x[]]|GHSA-9", false, true},
      {"db|lib\\[x]|GHSA-?", false, true},
      {"*[[:digit:]]", true, true},
      {"*[[:alpha:]]", false, false},
      {"w[a-f]b|*", true, false},
      {"w[f-a]b|*", false, false},
      {"*openssl|CVE-2024-[0-9],*", true, false},
      {"web|openssl|CVE-2024-1\\", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // One pattern at a time, so a match can come from no other. The value stored with the pattern
    // is what ack returns.
    const QMap<QString, QString> acks = {{c.pattern, "vu"}};
    EXPECT_EQ(Kestrom::ack(f, acks), c.onF ? std::optional<QString>("vu") : std::nullopt);
    EXPECT_EQ(Kestrom::ack(plain, acks), c.onPlain ? std::optional<QString>("vu") : std::nullopt);
  }
}

TEST(KestromAck, OnlyTheTopFindingIsAcknowledged) {
  KestromFinding top = finding("h", "n", "1", "critical");
  top.cves = {"CVE-A"};
  KestromFinding second = finding("h", "n", "1", "high");
  second.cves = {"CVE-B"};
  // The lesser finding is passed first, so it is the ranking that decides which one the pattern is
  // tried on. The pattern fits CVE-B, which is not on top, and the alert stays without a note.
  const auto alerts =
      Kestrom::alerts({second, top}, {}, {{"h|n|CVE-B", "B connu"}}, "high", paris);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0].top(), top);
  EXPECT_EQ(alerts[0].note, std::nullopt);
  EXPECT_EQ(Kestrom::alerts({second, top}, {}, {{"h|n|CVE-A", "A connu"}}, "high", paris)[0].note,
            QString("A connu"));
}

// Our matcher agrees with the C library's fnmatch (no flags) on ASCII keys and patterns, from a
// small alphabet rich in the characters that mean something.
TEST(KestromGlob, AgreesWithFnmatch) {
  const QString patternAlphabet = "ab|,/*?[]!^-\\";
  const QString keyAlphabet = "ab|,/[]!^-\\*?";
  // A fixed seed repeats the same draws on each run, so a disagreement can be reproduced.
  QRandomGenerator random(20250101);
  auto draw = [&](const QString& alphabet, int maxLength) {
    QString out;
    // The upper bound is exclusive, so with 7 the lengths run from 0 to 7 and empty patterns and
    // keys are drawn too.
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i) out += alphabet[random.bounded(int(alphabet.size()))];
    return out;
  };
  int matches = 0;
  for (int i = 0; i < 200000; ++i) {
    const QString pattern = draw(patternAlphabet, 7);
    const QString key = draw(keyAlphabet, 6);
    // fnmatch returns 0 for a match. The conversion to Latin-1 loses nothing, as both alphabets
    // are ASCII.
    const bool expected =
        ::fnmatch(pattern.toLatin1().constData(), key.toLatin1().constData(), 0) == 0;
    ASSERT_EQ(Kestrom::globMatches(pattern, key), expected)
        << "pattern " << pattern.toStdString() << " key " << key.toStdString();
    matches += expected;
  }
  EXPECT_GT(matches, 1000);  // the draw reaches matching cases, not only failures
  // Listed by hand because the alphabets have no colon, so the random patterns cannot contain a
  // named class. An unknown class and unclosed ones are included.
  const char* classes[][2] = {{"[[:alpha:]]", "a"}, {"[[:alpha:]]", "1"}, {"[[:digit:]x]", "x"},
                              {"[![:upper:]]", "a"}, {"[[:bogus:]]", "a"}, {"[[:alpha:]", "a"},
                              {"[[:alpha:]", "[:alpha:"}, {"a[[:space:]]b", "a b"}};
  for (const auto& c : classes)
    EXPECT_EQ(Kestrom::globMatches(c[0], c[1]), ::fnmatch(c[0], c[1], 0) == 0)
        << c[0] << " " << c[1];
}

TEST(KestromGlob, NonAsciiCharactersCountAsOne) {
  // The letter ô takes two bytes in UTF-8 and the emoji two units in a QString, yet ? must take
  // each as a single character.
  EXPECT_TRUE(Kestrom::globMatches("h?t|*", "hôt|x"));
  EXPECT_TRUE(Kestrom::globMatches("?", "😀"));
  EXPECT_FALSE(Kestrom::globMatches("Hôt", "hôt"));
}

namespace {

// Each test gets its own empty folder, and the "state" folder inside appears with the first write.
// Tests can therefore start from missing files and add them one by one.
class KestromFolder : public ::testing::Test {
 protected:
  // Opening for writing empties an existing file, so a second write replaces the content.
  void write(const QString& name, const QByteArray& data) {
    QDir().mkpath(dir.filePath("state"));
    QFile file(dir.filePath("state/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }
  // An empty optional means the findings could not be read; an empty list means they were read and
  // none deserves an alert.
  std::optional<QList<KestromAlert>> read() { return Kestrom::alerts(dir.path(), paris); }
  // Host and version are fixed, so findings with different names fall into different alerts. With
  // no CVE, the text for acknowledgements is "h|name|GHSA". The four-argument arg() replaces all
  // places in one pass, so a value is not searched for markers again.
  static QByteArray findingJson(const char* name, const char* severity, const char* scope,
                                const char* key = "k") {
    return QStringLiteral(
               R"({"key":"%4","where":"w","host":"h","scope":"%3","kind":"pkg","name":"%1",)"
               R"("version":"1","id":"GHSA","severity":"%2","fixed":"2","url":"u","title":"t",)"
               R"("cves":[],"kev":false})")
        .arg(name, severity, scope, key)
        .toUtf8();
  }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(KestromFolder, MissingOrBrokenFindingsGiveNoResult) {
  EXPECT_EQ(read(), std::nullopt);
  write("seen.json", "{}");
  EXPECT_EQ(read(), std::nullopt);
  write("findings.json", "[");
  EXPECT_EQ(read(), std::nullopt);
  write("findings.json", "{}");
  EXPECT_EQ(read(), std::nullopt);
  // One finding without its required "fixed" member makes the whole file unusable.
  write("findings.json", "[" + findingJson("a", "high", "public").replace("\"fixed\":\"2\",", "") + "]");
  EXPECT_EQ(read(), std::nullopt);
  write("findings.json", "[]");
  EXPECT_EQ(read(), QList<KestromAlert>{});
  // A folder in place of the file is no result either.
  QFile::remove(dir.filePath("state/findings.json"));
  // mkpath makes a folder with the file's name, which is possible only because the file was
  // removed just before.
  QDir().mkpath(dir.filePath("state/findings.json"));
  EXPECT_EQ(read(), std::nullopt);
}

TEST_F(KestromFolder, AFileOverTheSizeLimitIsUnreadable) {
  // Two brackets around 16 MiB of blanks are a valid empty list, just two bytes over 16 MiB. Only
  // the size can explain the refusal.
  QByteArray big = "[";
  big += QByteArray(16 * 1024 * 1024, ' ');
  big += "]";
  write("findings.json", big);
  EXPECT_EQ(read(), std::nullopt);
}

TEST_F(KestromFolder, OtherFilesFallBackSilently) {
  // One public finding of each severity: the threshold "high" leaves one alert, while "low" or
  // "medium" gives two.
  write("findings.json", "[" + findingJson("med", "medium", "public", "km") + "," +
                             findingJson("high", "high", "public", "kh") + "]");
  // A threshold that is missing, null, no text or unknown gives the default, "high". In the times
  // and the notes, one value that is no text discards the whole file, so the valid entry beside it
  // is lost as well. A date without a time leaves the file readable but the alert undated.
  const struct {
    const char* targets;  // nullptr: no file
    const char* seen;
    const char* acks;
    int alerts;
    bool dated;
    bool noted;
  } cases[] = {
      {nullptr, nullptr, nullptr, 1, false, false},
      {R"({"min_severity_public":"low","other":1})", R"({"kh":"2025-01-10T08:00:00"})",
       R"({"h|high|*":"suivi"})", 2, true, true},
      {R"({"min_severity_public":null})", R"({"kh":"2025-01-10T08:00:00","x":1})",
       R"({"h|high|*":"suivi","y":false})", 1, false, false},
      {R"({"min_severity_public":2})", "[]", "\"text\"", 1, false, false},
      {R"(["low"])", "not json", "{", 1, false, false},
      {R"({"min_severity_public":"nope"})", R"({"kh":"2025-01-10"})", "{}", 1, false, false},
      {R"({"min_severity_public":"medium"})", nullptr, nullptr, 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.targets ? c.targets : "(no targets)");
    // Removes what the previous case left, since a null pointer stands for an absent file.
    for (const char* name : {"targets.json", "seen.json", "acks.json"})
      QFile::remove(dir.filePath(QString("state/") + name));
    if (c.targets) write("targets.json", c.targets);
    if (c.seen) write("seen.json", c.seen);
    if (c.acks) write("acks.json", c.acks);
    const auto alerts = read();
    ASSERT_TRUE(alerts.has_value());
    ASSERT_EQ(alerts->size(), c.alerts);
    // The size check above guards this access. When both alerts are there, the high one comes
    // first because it outranks the medium one.
    const KestromAlert& high = alerts->first();
    EXPECT_EQ(high.top().name, "high");
    EXPECT_EQ(high.firstSeen.has_value(), c.dated);
    EXPECT_EQ(high.note.has_value(), c.noted);
  }
}

TEST_F(KestromFolder, ReadsFromSeveralThreadsAtOnce) {
  write("findings.json", "[" + findingJson("a", "critical", "internal", "ka") + "," +
                             findingJson("b", "high", "public", "kb") + "]");
  // These two times fall in the skipped and the repeated hour, so each reading has to look up the
  // changes of the zone, which the threads share.
  write("seen.json", R"({"ka":"2025-03-30T02:30:00","kb":"2025-10-26T02:30:00"})");
  // Read once on a single thread, as the reference for the parallel readings.
  const auto expected = read();
  ASSERT_TRUE(expected.has_value());
  ASSERT_EQ(expected->size(), 2);
  QList<QFuture<std::optional<QList<KestromAlert>>>> runs;
  // Each task holds its own copy of the path and does not touch the fixture; result() then waits
  // for its task.
  for (int i = 0; i < 8; ++i)
    runs.append(QtConcurrent::run([path = dir.path()] { return Kestrom::alerts(path, paris); }));
  for (auto& run : runs) EXPECT_EQ(run.result(), expected);
}

TEST(Kestrom, FolderFollowsTheHomeAndTheSpellingOfTheSitesFolder) {
  QTemporaryDir home;
  // Moves the home to an empty folder, so what the machine has under Documents plays no part.
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("VELDIN_SITES", "/elsewhere");  // the watch folder does not follow the sites setting
  // While "Documents/Sites" does not exist, the other spelling is given. The disk is looked at
  // again on the next call, so creating that folder changes the answer.
  EXPECT_EQ(Kestrom::folder(), home.path() + "/Documents/SItes/veille");
  QDir().mkpath(home.filePath("Documents/Sites"));
  EXPECT_EQ(Kestrom::folder(), home.path() + "/Documents/Sites/veille");
  // The message names the full path of the findings file, built from the folder found just before.
  EXPECT_EQ(Kestrom::problem(),
            QString("Kestrom : ses résultats sont introuvables (") + home.path() +
                "/Documents/Sites/veille/state/findings.json). Le prochain passage de "
                "« Kestrom · veille sécurité » dans Orvo les refait.");
  qunsetenv("VELDIN_SITES");
}
