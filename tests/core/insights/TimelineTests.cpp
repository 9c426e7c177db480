#include "core/insights/Timeline.h"

#include "core/base/Defaults.h"
#include "support/Await.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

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

class AppcastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    const QUrl fake = server.baseUrl();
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
  server.on("GET", base + "wesk/appcast.xml",
            FakeResponse::text(200, "<rss>caf\xc3\xa9 \xff</rss>", "application/xml"));
  EXPECT_EQ(fetch("wesk"), QStringLiteral("<rss>café \uFFFD</rss>"));
  ASSERT_EQ(server.count(), 1);
  EXPECT_EQ(server.last().method, "GET");
  EXPECT_FALSE(server.last().hasQuery);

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
  EXPECT_EQ(server.last().path, Timeline::updateHost().path() + "a%2Fb/appcast.xml");
  // No address is formed for these: nothing is asked.
  server.clearRequests();
  EXPECT_EQ(fetch(".."), std::nullopt);
  EXPECT_EQ(fetch(""), std::nullopt);
  EXPECT_EQ(server.count(), 0);
}
