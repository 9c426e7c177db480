// The router: which addresses act, what each one records, the log lines, and the hand-over of
// other apps' references.
#include "app/services/OpenRef.h"

#include "support/AppProcess.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace veldin;
using qim::QimRef;

namespace {

// Each hook writes into a field instead of acting, so a test routes an address and then reads the
// counters and lists. The fields the hooks use are declared before `router`: they are initialised
// when it is built and still exist when it is destroyed.
struct Router : ::testing::Test {
  int updateChecks = 0;
  QStringList answers;
  QList<QUrl> opened;
  // What the opening hook returns. False plays a system where no app takes the address, the case
  // that must beep.
  bool appAnswers = true;
  int beeps = 0;
  OpenRef router{OpenRef::Hooks{
      [this] { ++updateChecks; },
      [this](const QString& a) { answers << a; },
      [this](const QUrl& u) {
        opened << u;
        return appAnswers;
      },
      [this] { ++beeps; }}};

  // Static because qInstallMessageHandler takes a plain function, which cannot carry the fixture.
  // It therefore outlives each test, and SetUp must empty it.
  static inline QStringList logged;
  static void capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    // Messages of other categories are dropped, so an unrelated Qt warning cannot upset the exact
    // comparisons of `logged`.
    if (QByteArray(context.category) == "qimco.veldin.open") logged << text;
  }
  void SetUp() override {
    logged.clear();
    // Turns the category's info lines on whatever its default level; with them off, the tests that
    // expect no line would prove nothing.
    QLoggingCategory::setFilterRules("qimco.veldin.open.info=true");
    qInstallMessageHandler(capture);
  }
  void TearDown() override {
    // A null handler brings Qt's own back, and the empty rules on the next line withdraw the one
    // set in SetUp.
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules({});
  }
  // Leaves out request(), which has its own test.
  bool nothingRecorded() const {
    return !router.selected() && !router.run() && !router.report() && !router.docs();
  }
};

TEST_F(Router, UpdateLinksAskForACheckAndOnlyThey) {
  router.route("veldin://update");
  router.route("veldin://update?from=menu");
  EXPECT_EQ(updateChecks, 2);
  // Neither a longer host nor a scheme in capitals counts. QUrl lower-cases schemes, so the second
  // case depends on the text as it was received.
  router.route("veldin://updates");
  router.route("VELDIN://update");
  EXPECT_EQ(updateChecks, 2);
  EXPECT_TRUE(nothingRecorded());
  EXPECT_EQ(beeps, 0);
}

TEST_F(Router, TheSignInAnswerGoesToTheSessionUnreadAndUnlogged) {
  router.route("veldin://auth?code=secret-code&state=y");
  EXPECT_EQ(answers, QStringList{"veldin://auth?code=secret-code&state=y"});
  EXPECT_TRUE(logged.isEmpty());
  EXPECT_TRUE(nothingRecorded());
}

TEST_F(Router, RequestLinksOnlyFillTheForm) {
  router.route("veldin://request");
  ASSERT_TRUE(router.request().has_value());
  // Without `from_app` the log line shows "?" in place of the sender.
  EXPECT_EQ(logged, QStringList{"new request from ?"});
  router.route("veldin://request?kind=idea&title=Mode%20sombre&from_app=wesk");
  EXPECT_EQ(router.request()->title, "Mode sombre");
  EXPECT_EQ(logged.last(), "new request from wesk");
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Router, DocumentationLinksRecordTheProduct) {
  router.route("veldin://docs?product=widgets");
  EXPECT_EQ(router.docs(), "widgets");
  EXPECT_EQ(logged, QStringList{"open docs widgets"});
  // Cleared first: otherwise the "widgets" recorded above would still be there, and
  // nothingRecorded() would fail whatever the next two links did.
  router.setDocs(std::nullopt);
  router.route("veldin://docs");
  router.route("veldin://docs?product=../etc");
  EXPECT_TRUE(nothingRecorded());
}

TEST_F(Router, ReferencesOfThisAppAreShownHere) {
  router.route("qim:bug/12");
  EXPECT_EQ(router.report(), (ReportRef{ReportRef::Source::tracker, "12"}));
  router.route("qim:topic/5");
  EXPECT_EQ(router.report(), (ReportRef{ReportRef::Source::community, "5"}));
  router.route("qim:run/r-1");
  EXPECT_EQ(router.run(), RunLink{"r-1"});
  router.route("qim:pesk-project/p1");
  EXPECT_EQ(router.selected(), QimRef::make(QimRef::Kind::peskProject, "p1"));
  router.route("veldin://open?ref=qim:release/2.0");
  EXPECT_EQ(router.selected(), QimRef::make(QimRef::Kind::release, "2.0"));
  EXPECT_EQ(logged, (QStringList{"open qim:bug/12", "open qim:topic/5", "open run r-1",
                                 "open qim:pesk-project/p1", "open qim:release/2.0"}));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Router, OtherAppsReferencesGoToTheirOwnerAndBeepWhenNoneTakesThem) {
  router.route("qim:note/w-7");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), "wesk://open?ref=qim:note/w-7");
  EXPECT_EQ(beeps, 0);
  // This app's own scheme for another app's kind is handed on too.
  router.route("veldin://open?ref=qim:company/42");
  EXPECT_EQ(opened.last().toString(), "dorvik://open?ref=qim:company/42");
  // The hook still notes the address but reports failure, so the single beep comes from this route
  // alone.
  appAnswers = false;
  router.route("qim:note/w-7");
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(nothingRecorded());
  EXPECT_TRUE(logged.isEmpty());
}

TEST_F(Router, AnythingElseIsIgnoredSilently) {
  // Near misses are included: a valid reference under a foreign scheme, an empty id, an id with a
  // space and an unknown kind.
  for (const QString url : {"https://example.com/open?ref=qim:bug/1", "veldin://elsewhere",
                             "qim:bug/", "qim:bug/a b", "veldin://open?ref=qim:nothing/1", "",
                             "javascript:alert(1)", "file:///etc/passwd"}) {
    router.route(url);
  }
  EXPECT_TRUE(nothingRecorded());
  EXPECT_EQ(beeps, 0);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(logged.isEmpty());
}

TEST_F(Router, TheSameValueTwiceNotifiesOnce) {
  QSignalSpy reports(&router, &OpenRef::reportChanged);
  router.route("qim:bug/12");
  router.route("qim:bug/12");
  EXPECT_EQ(reports.count(), 1);
  router.setReport(std::nullopt);
  router.setReport(std::nullopt);
  // One signal for the report set, one for clearing it; clearing what is already empty adds none.
  EXPECT_EQ(reports.count(), 2);
}

}  // namespace
