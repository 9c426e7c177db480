// Every hub screen and model takes the hub session, keychain and send function from the window's
// composition: one made without any of them fails at once, naming itself, instead of falling back
// on a process-wide session or keychain.
#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/Today.h"
#include "app/dashboard/TodayView.h"
#include "app/hub/BugsModel.h"
#include "app/hub/BugsScreen.h"
#include "app/hub/DocsModel.h"
#include "app/hub/NewRequestForm.h"
#include "app/hub/ReportView.h"
#include "app/hub/DocsScreen.h"
#include "app/hub/RoadmapsModel.h"
#include "app/insights/NewBugForm.h"
#include "app/insights/SecurityModel.h"
#include "app/insights/SecurityView.h"
#include "app/insights/WeeklyModel.h"
#include "app/products/ReleaseFollowUp.h"
#include "app/products/ReleasesModel.h"
#include "app/products/TessaretSection.h"
#include "app/services/HubServices.h"
#include "app/shell/RootWindow.h"
#include "HubTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace veldin::test {
namespace {

// Checks that hub screens and models refuse to be made when a piece of their services is absent,
// and that the services taken from the shell are the ones it was given. A table pairs a name with
// a function that builds one object; the first test runs each row with whole services, then with
// one piece dropped at a time, and looks for both names in the std::logic_error. The last test
// does the same for objects left without their opener or hub functions. The session is only lent
// as a bare pointer, so each test keeps its owner alive to the end.
struct Maker {
  // Searched for in the error's what(), so it must match the name the constructor writes there.
  const char* who;
  // Takes the services by value: a row can move them into its object while the caller's copy stays
  // usable for the next run.
  std::function<void(HubServices, OrvoHarness&)> make;
  // The pieces whose absence fails; the window's shell fills its keychain and send itself.
  bool sessionOnly = false;
};

// Sets the hub and leaves every other field at its default, so a row whose class needs more has to
// fill that in itself.
template <class Services>
Services given(HubServices hub) {
  Services s;
  s.hub = std::move(hub);
  return s;
}

// Each object is a local that dies before its function returns, so the rows test only the making,
// with nothing loaded or shown.
QList<Maker> makers() {
  return {
      {"BugsModel", [](HubServices hub, OrvoHarness&) { BugsModel m(given<BugsModel::Services>(std::move(hub))); }},
      {"DocsModel", [](HubServices hub, OrvoHarness&) { DocsModel m(given<DocsModel::Services>(std::move(hub))); }},
      {"RoadmapsModel", [](HubServices hub, OrvoHarness&) { RoadmapsModel m(given<RoadmapsModel::Services>(std::move(hub))); }},
      {"ReleasesModel",
       [](HubServices hub, OrvoHarness& orvo) {
         auto s = given<ReleasesModel::Services>(std::move(hub));
         s.orvo = orvo.services();
         ReleasesModel m(std::move(s));
       }},
      {"WeeklyModel",
       [](HubServices hub, OrvoHarness&) {
         WeeklyModel::Services s;
         s.hub = std::move(hub);
         // An empty opener is refused too, as the last test shows, so it is set here to leave the
         // hub as the only possible cause.
         s.open = [](const QUrl&) { return true; };
         WeeklyModel m(std::move(s));
       }},
      {"NewBugForm", [](HubServices hub, OrvoHarness&) { NewBugForm f(BugDraft(), given<NewBugForm::Services>(std::move(hub))); }},
      {"Published", [](HubServices hub, OrvoHarness&) { Published p(ReleaseInfo(), std::nullopt, given<Published::Services>(std::move(hub))); }},
      {"NewRequestForm",
       [](HubServices hub, OrvoHarness& orvo) {
         NewRequestForm::Services s;
         s.orvo = orvo.services();
         s.hub = std::move(hub);
         auto origin = NewRequestForm::Origin::report(Report());
         NewRequestForm f(std::move(origin), NewRequestForm::Callback(), std::move(s));
       }},
      {"ReportView",
       [](HubServices hub, OrvoHarness& orvo) {
         ReportView::Services s;
         s.orvo = orvo.services();
         s.hub = std::move(hub);
         ReportView v(Report(), false, {}, std::move(s));
       }},
      {"TessaretSection",
       [](HubServices hub, OrvoHarness& orvo) {
         ReportView::Services s;
         s.orvo = orvo.services();
         s.hub = std::move(hub);
         TessaretSection t(Project(), std::move(s));
       }},
      {"WindowModels",
       [](HubServices hub, OrvoHarness& orvo) {
         ShellServices s;
         s.defaults = Defaults::iniFile(orvo.dir.filePath("window.ini"));
         // The shell has no field for a whole HubServices, so its pieces are handed over one by
         // one.
         s.hub = hub.session;
         s.secrets = hub.secrets;
         s.hubSend = hub.send;
         RootWindow w(std::move(s));
       },
       true},
  };
}

TEST(HubServices, AScreenMadeWithoutTheHubSessionKeychainOrSendFailsNamingItself) {
  FakeHub hub;
  OrvoHarness orvo;
  const auto session = signedInSession(hub, orvo);
  const HubServices whole{session.get(), SecretStore::shared(), hub.sender()};
  struct Missing {
    const char* piece;
    std::function<void(HubServices&)> drop;
  };
  const QList<Missing> missing = {
      {"session", [](HubServices& h) { h.session = nullptr; }},
      {"secrets", [](HubServices& h) { h.secrets.reset(); }},
      {"send", [](HubServices& h) { h.send = nullptr; }},
  };
  for (const Maker& maker : makers()) {
    SCOPED_TRACE(maker.who);
    // The control run: if a row failed with whole services, its failures below would prove nothing
    // about the dropped piece.
    EXPECT_NO_THROW(maker.make(whole, orvo));
    for (const Missing& m : missing) {
      // Compared as std::string because == on two char pointers would compare addresses.
      if (maker.sessionOnly && std::string(m.piece) != "session") continue;
      SCOPED_TRACE(m.piece);
      // A fresh copy for each piece, so only one is absent at a time: the run without "secrets"
      // has its session back.
      HubServices partial = whole;
      m.drop(partial);
      try {
        maker.make(partial, orvo);
        ADD_FAILURE() << "made without its hub " << m.piece;
      } catch (const std::logic_error& e) {
        // Both names are required, for example "BugsModel" and "session"; an exception of another
        // type is not caught here and ends the test.
        EXPECT_NE(std::string(e.what()).find(maker.who), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(m.piece), std::string::npos) << e.what();
      }
    }
  }
}

TEST(HubServices, FromTheShellTakesItsHubSessionKeychainAndSend) {
  FakeHub hub;
  OrvoHarness orvo;
  const auto session = signedInSession(hub, orvo);
  ShellServices shell;
  shell.hub = session.get();
  // A store of its own rather than the shared one, so the equality below can hold only if the
  // shell's pointer was taken.
  shell.secrets = std::make_shared<MemorySecretStore>();
  shell.hubSend = hub.sender();
  const HubServices s = HubServices::from(shell);
  EXPECT_EQ(s.session, session.get());
  EXPECT_EQ(s.secrets, shell.secrets);
  EXPECT_TRUE(s.send);
  // An empty shell gives empty services without an error: the refusal is left to the constructors.
  EXPECT_FALSE(HubServices::from(ShellServices()).session);
}

// The screens that open links, and the dashboard's hub functions, come from the window too: one
// made without them fails at once, naming itself.
TEST(HubServices, AScreenMadeWithoutTheWindowsOpenerOrHubFunctionsFailsNamingItself) {
  FakeHub hub;
  OrvoHarness orvo;
  const auto session = signedInSession(hub, orvo);
  const HubServices whole{session.get(), SecretStore::shared(), hub.sender()};
  // Present but throwing when called, which is enough where only the presence of a function
  // matters.
  const auto noKey = []() -> PeskClient { throw PeskError::noKey(QStringLiteral("/nulle/part")); };
  const QList<std::pair<const char*, std::function<void()>>> makers = {
      {"DocDetail", [] { DocDetail d(DocDetail::Services{}); }},
      {"WeeklyModel", [&] { WeeklyModel m(given<WeeklyModel::Services>(whole)); }},
      {"SecurityView",
       [&] {
         // The view is the one that must complain: an error naming only SecurityModel would not
         // contain "SecurityView".
         SecurityModel model(SecurityModel::Services{{}, noKey, {}});
         SecurityView v(&model, {});
       }},
      {"TodayView",
       [&] {
         Today today(Today::Services{noKey, Waits::timer(), {}});
         TodayView v(today, {});
       }},
      {"DashboardModel",
       [&] {
         DashboardModel::Services s;
         s.client = noKey;
         s.send = hub.sender();
         DashboardModel m(std::move(s));
       }},
  };
  for (const auto& [who, make] : makers) {
    SCOPED_TRACE(who);
    try {
      make();
      ADD_FAILURE() << "made without the window's services";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(who), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace veldin::test
