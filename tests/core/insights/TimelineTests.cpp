/*
 * Checks how Timeline turns the update feeds and changelogs of its apps into one list of releases
 * and the French weekly notes. The tests of build, day and weekNotes pass in hand-made values,
 * while the network tests run against a FakeHttpServer, reached through a rerouting session or by
 * storing the server's own address as the update host. That setting and the VELDIN_SITES variable
 * outlive a test, so the tests that set them clear them again, or a later test would read a
 * leftover value.
 */
#include "core/insights/Timeline.h"

#include "core/base/Defaults.h"
#include "support/Await.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace veldin;
using namespace veldin::test;

TEST(Timeline, AppsAreTheEightFamilyAppsInOrder) {
  QStringList rows;
  for (const auto& app : Timeline::apps()) rows << app.product + ' ' + app.name;
  EXPECT_EQ(rows, (QStringList{"tobrin Tobrin", "wesk Wesk", "veldin Veldin", "ulmara Ulmara",
                               "pellory Pellory", "zarni Zarni", "dorvik Dorvik", "brommel Brommel"}));
  EXPECT_EQ(Timeline::updateHost().scheme(), QStringLiteral("https"));
  EXPECT_TRUE(Timeline::updateHost().path().endsWith('/'));
}

namespace {
// Stores the update host setting, or removes it for nullptr.
void setUpdateHost(const char* setting) {
  Defaults defaults = Defaults::standard();
  if (setting)
    defaults.setString(Timeline::updateHostSetting, QString::fromUtf8(setting));
  else
    defaults.remove(Timeline::updateHostSetting);
  defaults.sync();
}

// Its session sends requests to the fake server whatever host Timeline chose. A test can then
// compare the address Timeline formed, kept in asked, with the path that arrived, in
// server.last().
class AppcastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    const QUrl fake = server.baseUrl();
    // fake is copied because it is a local that ends with SetUp, while this is captured to reach
    // asked, so the session must not be used after the fixture is gone.
    session = std::make_shared<HttpSession>([fake, this](const QUrl& url) {
      asked.append(url);
      QUrl routed = url;
      routed.setScheme(fake.scheme());
      routed.setHost(fake.host());
      routed.setPort(fake.port());
      return routed;
    });
  }
  std::optional<QString> fetch(const QString& product) {
    return await(Timeline::appcast(product, session));
  }
  void TearDown() override { setUpdateHost(nullptr); }
  FakeHttpServer server;
  std::shared_ptr<HttpSession> session;
  QList<QUrl> asked;  // the addresses before they are routed to the fake
};
}  // namespace

TEST(Timeline, TheUpdateHostIsASecureBareHostSettingOrTheBuiltInAddress) {
  // An accepted value keeps its port and gains a final slash if it has none. The last three rows
  // are refused and give the built-in address: plain http to a host other than this machine, a
  // path after the host, and a missing scheme.
  const struct {
    const char* setting;  // nullptr: none stored
    const char* host;
  } cases[] = {
      {nullptr, "https://updates.qimco.app/"},
      {"https://feeds.example.org", "https://feeds.example.org/"},
      {"https://feeds.example.org:8443/", "https://feeds.example.org:8443/"},
      {"http://127.0.0.1:18081", "http://127.0.0.1:18081/"},  // a feed served by hand on this machine
      {"http://feeds.example.org", "https://updates.qimco.app/"},
      {"https://feeds.example.org/sparkle", "https://updates.qimco.app/"},
      {"feeds.example.org", "https://updates.qimco.app/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "none");
    setUpdateHost(c.setting);
    EXPECT_EQ(Timeline::updateHost(), QUrl(c.host));
  }
  setUpdateHost(nullptr);
}

TEST_F(AppcastTest, AFeedIsAskedOfTheConfiguredUpdateHost) {
  server.setFallback(FakeResponse::text(200, "feed"));
  setUpdateHost("https://feeds.example.org");
  EXPECT_EQ(fetch("wesk"), QStringLiteral("feed"));
  EXPECT_EQ(asked, QList<QUrl>{QUrl("https://feeds.example.org/wesk/appcast.xml")});
}

TEST_F(AppcastTest, GivesTheFeedTextOnlyFor200) {
  const QString base = Timeline::updateHost().path();  // ends with "/"
  // The bytes c3 a9 are é in UTF-8, while ff can't occur in it and becomes U+FFFD. A feed survives
  // a bad byte, unlike a changelog.
  server.on("GET", base + "wesk/appcast.xml",
            FakeResponse::text(200, "<rss>caf\xc3\xa9 \xff</rss>", "application/xml"));
  EXPECT_EQ(fetch("wesk"), QStringLiteral("<rss>café \uFFFD</rss>"));
  ASSERT_EQ(server.count(), 1);
  EXPECT_EQ(server.last().method, "GET");
  EXPECT_FALSE(server.last().hasQuery);

  // 204 is a success status too, so this shows that exactly 200 is needed and not just the 2xx
  // range.
  for (const int status : {404, 500, 204, 301}) {
    SCOPED_TRACE(status);
    server.on("GET", base + "zarni/appcast.xml", FakeResponse::text(status, "<rss/>"));
    EXPECT_EQ(fetch("zarni"), std::nullopt);
  }
  server.on("GET", base + "dorvik/appcast.xml", FakeResponse::drop());
  EXPECT_EQ(fetch("dorvik"), std::nullopt);
}

TEST_F(AppcastTest, TheSlugStaysOneSegment) {
  server.setFallback(FakeResponse::text(200, "feed"));
  EXPECT_EQ(fetch("a/b"), QStringLiteral("feed"));
  // The slash in the slug is escaped to %2F. Left as it is, it would split the slug into two path
  // segments.
  EXPECT_EQ(server.last().path, Timeline::updateHost().path() + "a%2Fb/appcast.xml");
  // No address is formed for these: nothing is asked.
  server.clearRequests();
  EXPECT_EQ(fetch(".."), std::nullopt);
  EXPECT_EQ(fetch(""), std::nullopt);
  EXPECT_EQ(server.count(), 0);
}

namespace {

// The texts passed here end in Z, which Qt::ISODate reads as UTC. Without an offset they would be
// taken as local time and the results would depend on the machine's zone.
QDateTime utc(const char* text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }

TimelineRelease release(QString product, QString app, QString version,
                        std::optional<QDateTime> date, std::optional<QString> notes = {}) {
  return {std::move(product), std::move(app), std::move(version), date, std::move(notes)};
}

Calendar zoned(const char* zone) {
  Calendar c;
  c.timeZone = QTimeZone(zone);
  c.firstWeekday = Qt::Sunday;  // the notes use ISO weeks whatever the calendar says
  c.minimumDaysInFirstWeek = 1;
  return c;
}

// A null date leaves out the whole pubDate element, which gives a version without a date. The
// texts go in unescaped, so they must hold no markup characters.
QByteArray feed(const QList<std::pair<const char*, const char*>>& items) {
  QByteArray out = "<rss><channel><title>f</title>";
  for (const auto& [version, date] : items) {
    out += "<item><title>v</title><sparkle:shortVersionString>";
    out += version;
    out += "</sparkle:shortVersionString>";
    if (date) out += QByteArray("<pubDate>") + date + "</pubDate>";
    out += "</item>";
  }
  return out + "</channel></rss>";
}

}  // namespace

TEST(Timeline, BuildJoinsFeedsAndChangelogsInOrder) {
  // wesk lists 2.4.1 twice with different dates, its newer one falls on the same instant as
  // veldin's 3.2, and "unknown" isn't in apps(), so its 9.9 is dropped although it is the newest
  // of all.
  const Timeline::Feeds feeds = {
      {"veldin", {{"3.2", utc("2026-01-09T10:00:00Z")}, {"3.1", std::nullopt}}},
      {"wesk", {{"2.4.1", utc("2026-01-09T10:00:00Z")}, {"2.4.0", std::nullopt},
                {"2.4.1", utc("2026-01-01T10:00:00Z")}}},
      {"tobrin", {{"1.0", utc("2026-01-02T10:00:00Z")}}},
      {"unknown", {{"9.9", utc("2026-02-01T10:00:00Z")}}},
  };
  // The first heading matches 2.4.1 in spite of its brackets and date, and its section ends before
  // the next heading, without the blank line. The empty veldin text gives no notes.
  const Timeline::Changelogs changelogs = {
      {"wesk", "# Changelog\n\n## [2.4.1] - 2026-01-09\n- Corrige l’export\n\n## 2.4\n- Vieux\n"},
      {"veldin", ""},
  };
  // Newest first, undated last. Ties follow the order of apps() and not the alphabet, so wesk
  // comes before veldin both on 9 January and among the undated.
  const QList<TimelineRelease> expected = {
      release("wesk", "Wesk", "2.4.1", utc("2026-01-09T10:00:00Z"), "- Corrige l’export"),
      release("veldin", "Veldin", "3.2", utc("2026-01-09T10:00:00Z")),
      release("tobrin", "Tobrin", "1.0", utc("2026-01-02T10:00:00Z")),
      release("wesk", "Wesk", "2.4.1", utc("2026-01-01T10:00:00Z"), "- Corrige l’export"),
      release("wesk", "Wesk", "2.4.0", std::nullopt),  // "2.4" is another version
      release("veldin", "Veldin", "3.1", std::nullopt),
  };
  EXPECT_EQ(Timeline::build(feeds, changelogs), expected);
  EXPECT_EQ(expected[0].id(), "wesk/2.4.1");
  // The id is made of product and version without the date, so the two 2.4.1 entries share one: it
  // isn't a unique key within the list.
  EXPECT_EQ(expected[3].id(), expected[0].id());
}

TEST(Timeline, ChangelogsAreReadAsStrictUtf8) {
  QTemporaryDir sites;
  qputenv("VELDIN_SITES", sites.path().toLocal8Bit());
  // A failed ASSERT_TRUE returns from this lambda and not from the test. The file is flushed and
  // closed when it goes out of scope.
  const auto write = [&](const char* product, const QByteArray& text) {
    QDir().mkpath(sites.filePath(product));
    QFile file(sites.filePath(QString(product) + "/CHANGELOG.md"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write("wesk", "## 1.0\n- caf\xc3\xa9\n");
  write("zarni", "## 1.0\n- caf\xe9\n");  // Latin-1, not UTF-8
  write("veldin", "");
  QDir().mkpath(sites.filePath("tobrin/CHANGELOG.md"));  // a folder in place of the file
  QStringList asked;
  const auto changelogs = Timeline::changelogs([&](const QString& product) {
    asked.append(product);
    return Timeline::readChangelog(product);
  });
  qunsetenv("VELDIN_SITES");
  EXPECT_EQ(asked.size(), 8);
  // Two of the eight products remain. zarni has a byte that isn't UTF-8, tobrin has a folder where
  // the file should be and four have nothing, so they get no entry; veldin's empty file still
  // counts as a changelog.
  EXPECT_EQ(changelogs, (Timeline::Changelogs{{"wesk", "## 1.0\n- café\n"}, {"veldin", ""}}));
}

TEST(Timeline, DayTextInTheCalendarsZone) {
  const QDateTime instant = utc("2026-01-04T23:30:00Z");
  EXPECT_EQ(Timeline::day(instant, zoned("Europe/Paris")), "5 janv. 2026");
  EXPECT_EQ(Timeline::day(instant, zoned("UTC")), "4 janv. 2026");
  EXPECT_EQ(Timeline::day(utc("2025-07-14T12:00:00Z"), zoned("Europe/Paris")), "14 juil. 2025");
}

TEST(Timeline, WeekNotesExample) {
  // Now is Thursday 8 January, so the week runs from the 5th to the 11th. The tobrin release of
  // the 12th and the undated zarni one drop out.
  const QList<TimelineRelease> releases = {
      release("veldin", "Veldin", "3.2", utc("2026-01-09T09:00:00Z"),
              "- Ajoute l’export\n- Corrige le tri"),
      release("wesk", "Wesk", "2.4.1", utc("2026-01-06T09:00:00Z")),
      release("zarni", "Zarni", "0.9", std::nullopt),
      release("tobrin", "Tobrin", "1.1", utc("2026-01-12T08:00:00Z")),
  };
  EXPECT_EQ(Timeline::weekNotes(releases, utc("2026-01-08T12:00:00Z"), zoned("Europe/Paris")),
            "# Notes de version de la semaine\n"
            "\n"
            "Du 5 janv. 2026 au 11 janv. 2026.\n"
            "\n"
            "## Wesk\n"
            "\n"
            "### 2.4.1 · 6 janv. 2026\n"
            "Pas de notes dans le CHANGELOG.\n"
            "\n"
            "## Veldin\n"
            "\n"
            "### 3.2 · 9 janv. 2026\n"
            "- Ajoute l’export\n"
            "- Corrige le tri\n");
}

TEST(Timeline, WeekNotesBoundsAndEmptyWeeks) {
  const Calendar paris = zoned("Europe/Paris");
  const QString header =
      "# Notes de version de la semaine\n\nDu 5 janv. 2026 au 11 janv. 2026.\n\n";
  const QString empty = header + "Aucune version publiée cette semaine.\n";
  const QDateTime monday = utc("2026-01-04T23:00:00Z");  // Monday 5 January, 00:00 in Paris
  const QDateTime nextMonday = utc("2026-01-11T23:00:00Z");
  const struct {
    const char* name;
    QDateTime date;
    bool inWeek;
  } cases[] = {
      {"the week's Monday 00:00", monday, true},
      {"Sunday 23:59:59", nextMonday.addSecs(-1), true},
      {"the next Monday 00:00", nextMonday, false},
      {"Sunday 23:59:59 before", monday.addSecs(-1), false},
  };
  for (const auto& c : cases) {
    const QString notes =
        Timeline::weekNotes({release("wesk", "Wesk", "1", c.date, "n\n\n")}, monday, paris);
    // With a single release as input, a text other than that of the empty week means that the
    // release was counted in.
    EXPECT_EQ(notes != empty, c.inWeek) << c.name;
    if (c.inWeek) {
      EXPECT_TRUE(notes.endsWith("\nn\n")) << c.name;  // the last notes, then one line feed
    }
  }
  // Now on a Sunday: the week that began six days earlier.
  EXPECT_EQ(Timeline::weekNotes({}, nextMonday.addSecs(-60), paris), empty);
  // A release whose app isn't in apps() gets no section, yet the sentence for an empty week isn't
  // written either. header ends in two line feeds, so dropping both and adding one leaves just the
  // title and the dates.
  EXPECT_EQ(Timeline::weekNotes({release("other", "Other", "1", monday)}, monday, paris),
            header.chopped(2) + "\n");
  // A week in which the clocks go forward: it ends at the next Monday 00:00 of summer time.
  EXPECT_EQ(Timeline::weekNotes({release("wesk", "Wesk", "1", utc("2025-03-30T21:59:59Z"), "n"),
                                 release("zarni", "Zarni", "2", utc("2025-03-30T22:00:00Z"), "m")},
                                utc("2025-03-27T12:00:00Z"), paris),
            "# Notes de version de la semaine\n\nDu 24 mars 2025 au 30 mars 2025.\n\n"
            "## Wesk\n\n### 1 · 30 mars 2025\nn\n");
  // In another zone the same instants fall in another week.
  EXPECT_EQ(Timeline::weekNotes({}, monday, zoned("UTC")),
            "# Notes de version de la semaine\n\nDu 29 déc. 2025 au 4 janv. 2026.\n\n"
            "Aucune version publiée cette semaine.\n");
}

TEST(Timeline, FeedsAreFetchedAllAtOnceAndFailAppByApp) {
  FakeHttpServer server;
  ASSERT_TRUE(server.listen());
  // The session below is made without a routing function, so the server's own address has to be
  // the update host.
  setUpdateHost(server.baseUrl().toString().toUtf8().constData());
  server.setFallback(FakeResponse::text(200, feed({{"1.0", "Fri, 09 Jan 2026 10:00:00 +0000"},
                                                   {"0.9", nullptr}})));
  server.on("GET", "/tobrin/appcast.xml", FakeResponse::empty(404));
  // No answer ever comes, so the whole fetch can finish only by giving up on this one.
  server.on("GET", "/wesk/appcast.xml", FakeResponse::hang());
  server.on("GET", "/zarni/appcast.xml", FakeResponse::text(200, "<rss><channel/></rss>"));
  server.on("GET", "/dorvik/appcast.xml", FakeResponse::drop());

  auto task = Timeline::feeds(std::make_shared<HttpSession>());
  bool done = false;
  // What the coroutine reads comes as parameters: a closure would die at the end of the
  // statement that called it, while the coroutine still runs.
  auto finished = [](QCoro::Task<Timeline::Feeds> feeds, bool* ended) -> QCoro::Task<Timeline::Feeds> {
    auto result = co_await std::move(feeds);
    *ended = true;
    co_return result;
  }(std::move(task), &done);
  // All eight are asked while the silent feed still holds its answer back.
  EXPECT_TRUE(spinUntil([&] { return server.count() >= 8; }, std::chrono::seconds(4)));
  // wesk is second in apps(). Fetched one by one, the feeds would have stopped at 2 requests while
  // it hung, so 8 requests with the task unfinished show that they overlap.
  EXPECT_FALSE(done);
  const Timeline::Feeds feeds = await(std::move(finished));
  setUpdateHost(nullptr);

  // zarni answered 200, but its channel holds no item, so it is left out just like the feeds that
  // failed.
  EXPECT_EQ(feeds.keys(), (QStringList{"brommel", "pellory", "ulmara", "veldin"}));
  EXPECT_EQ(feeds.value("veldin"),
            (QList<AppcastVersion>{{"1.0", utc("2026-01-09T10:00:00Z")}, {"0.9", std::nullopt}}));
  QStringList paths;
  for (const auto& request : server.requests()) paths.append(request.path);
  paths.sort();
  paths.removeDuplicates();  // the network layer asks again once after a dropped connection
  EXPECT_EQ(paths, (QStringList{"/brommel/appcast.xml", "/dorvik/appcast.xml", "/pellory/appcast.xml",
                                "/tobrin/appcast.xml", "/ulmara/appcast.xml", "/veldin/appcast.xml",
                                "/wesk/appcast.xml", "/zarni/appcast.xml"}));
}

TEST(Timeline, SixSilentFeedsHoldNoOtherFeedBack) {
  // The silent feeds are asked first: the two that answer come after every connection the
  // network layer would open to one host.
  FakeHttpServer server;
  ASSERT_TRUE(server.listen());
  setUpdateHost(server.baseUrl().toString().toUtf8().constData());
  // Six apps get this answer. Qt opens at most six connections to one host over HTTP/1.1, so in a
  // shared pool the last two requests would queue behind the silent six.
  server.setFallback(FakeResponse::hang());
  for (const char* product : {"dorvik", "brommel"})
    server.on("GET", QStringLiteral("/%1/appcast.xml").arg(product),
              FakeResponse::text(200, feed({{"2.0", "Fri, 09 Jan 2026 10:00:00 +0000"}})));
  const Timeline::Feeds feeds =
      await(Timeline::feeds(std::make_shared<HttpSession>()), std::chrono::seconds(20));
  setUpdateHost(nullptr);
  EXPECT_EQ(feeds.keys(), (QStringList{"brommel", "dorvik"}));
  // An exact count works here, where the test above needs a lower bound: no connection is dropped,
  // so nothing is asked twice.
  EXPECT_EQ(server.count(), 8);
}
