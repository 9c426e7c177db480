// The hub sign-in end to end: the consent page's address goes to the opener, the answer comes
// back from a second veldin process over the single-instance socket, the fake hub's token
// endpoint grants the token, the keychain holds it and the bugs reload.
#include "app/hub/BugsModel.h"
#include "app/services/OpenRef.h"
#include "app/shell/RootWindow.h"
#include "app/services/TessaretSession.h"
#include "platform/SingleInstance.h"

#include "app/FakeSleeper.h"
#include "support/AppProcess.h"
#include "support/FakeHub.h"
#include "support/FakeOrvo.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// Checks the hand-over of an address between processes and, on top of it, the whole hub sign-in.
// The first two tests drive the socket alone: a listening instance emits received once for a
// launch, with the address or with an empty string. The last one joins the pieces: received goes
// to the router, the router's hook to the session's finish, and the session trades the code at the
// fake hub for a token. The window must have loaded its bugs once before the sign-in starts, and
// the listener must be up before the second process runs.
TEST(SingleInstance, ASecondProcessHandsItsAddressOverAndEnds) {
  SingleInstance first;
  ASSERT_TRUE(first.listen());
  QStringList got;
  QObject::connect(&first, &SingleInstance::received, [&](const QString& url) { got << url; });
  const Finished f = runApp(VELDIN_EXECUTABLE, {"veldin://docs?product=wesk"});
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.status, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, 5000));
  EXPECT_EQ(got[0], "veldin://docs?product=wesk");
  // Without an address the running window only comes to the front.
  const Finished raise = runApp(VELDIN_EXECUTABLE, {});
  EXPECT_EQ(raise.status, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 5000));
  EXPECT_EQ(got[1], "");
}

// Both cases end in a plain raise or a working listener, never in an error for the caller: forward
// still returns true for the long address, and the listener receives an empty string in its place.
TEST(SingleInstance, AnOverlongAddressIsDroppedAndAStaleSocketIsReplaced) {
  {
    // The inner scope ends this listener before the next one calls listen, which must succeed on
    // the same socket name.
    SingleInstance gone;
    ASSERT_TRUE(gone.listen());
  }
  SingleInstance first;
  ASSERT_TRUE(first.listen());
  QStringList got;
  QObject::connect(&first, &SingleInstance::received, [&](const QString& url) { got << url; });
  SingleInstance second;
  EXPECT_TRUE(second.forward(QString(SingleInstance::maxBytes + 10, QChar('a'))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, 5000));
  EXPECT_EQ(got[0], "");  // too long: only the raise
}

TEST(SignIn, TheAnswerFromASecondProcessSignsInAndReloadsTheBugs) {
  QTemporaryDir dir;
  FakeOrvo orvo;
  orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
  orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {}, true));
  FakeHub hub;
  hub.onToken(FakeResponse::json(200, R"({"name":"Lavro","api_token":"tok-9"})"));
  hub.on("GET", TessaretAPI::Path("v1/interactions/bugs"),
         FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {{"3", QJsonObject{{"title", "A"}, {"status", "new"}}}})));
  // One store serves the session and the window, so the token the session writes is readable here
  // under "tessaret".
  auto store = std::make_shared<MemorySecretStore>();
  QList<QUrl> browsed;
  TessaretSession::Services ss;
  ss.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  ss.secrets = store;
  ss.send = hub.sender();
  ss.openBrowser = [&](const QUrl& u) {
    browsed << u;
    return true;
  };
  TessaretSession session(std::move(ss));
  // The hook holds a reference to the session, and the window below holds pointers to both. Locals
  // die in reverse order, so the window goes first, then the router, then the session.
  OpenRef router(OpenRef::Hooks{{}, [&](const QString& answer) { QCoro::connect(session.finish(answer), &session, [] {}); }, {}, {}});

  FakeSleeper sleeper;
  ShellServices s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  s.secrets = store;
  s.sleep = sleeper.sleeper();
  const auto http = orvo.session();
  s.orvo = [http] { return PeskClient("test-key", http); };
  s.hubSend = hub.sender();
  s.security = [] { return std::optional<QList<KestromAlert>>(); };
  s.router = &router;
  s.hub = &session;
  RootWindow window(std::move(s));
  window.show();
  SingleInstance instance;
  ASSERT_TRUE(instance.listen());
  QObject::connect(&instance, &SingleInstance::received, &router, [&](const QString& url) { router.route(url); });
  // The first load is waited for, so the bug list checked at the end is not mistaken for a load
  // still under way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.bugs().loads() == 1; }, 5000));

  session.start();
  ASSERT_EQ(browsed.size(), 1);
  EXPECT_EQ(browsed[0].path(), "/index.php");
  // The answer has to carry the state of this very request, so it is read from the address the
  // session handed to the opener.
  const QString state = QUrlQuery(browsed[0]).queryItemValue("state");
  const Finished second = runApp(VELDIN_EXECUTABLE, {"veldin://auth?code=c-1&state=" + state});
  EXPECT_EQ(second.status, 0);
  EXPECT_TRUE(second.out.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.signedIn(); }, 10000));
  EXPECT_EQ(session.name(), "Lavro");
  EXPECT_EQ(store->readNow("tessaret"), QByteArray("tok-9"));
  ASSERT_EQ(hub.tokenRequests().size(), 1);
  EXPECT_TRUE(hub.tokenRequests()[0].body.contains("code=c-1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.bugs().bugs().size() == 1; }, 5000));
  // The single bug served has the status "new", which gives a badge of 1.
  EXPECT_EQ(window.badge(Screen::bugs), 1);
}

}  // namespace
