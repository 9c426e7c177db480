// The releases screen as the user reaches it: in the main window, on the fake Orvo, signed in
// to the fake hub, with the focus helper the application installs.
#include "ProductsTestSupport.h"

#include "app/FakeSleeper.h"
#include "app/products/ReleaseFollowUp.h"
#include "app/products/ReleasesView.h"
#include "app/services/OpenRef.h"
#include "app/shell/RootWindow.h"
#include "app/widgets/Focus.h"
#include "support/Await.h"
#include "../hub/HubTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

struct ReleasesWindow : ProductsHarness {
  FakeHub hub;
  FakeSleeper sleeper;
  OpenRef router;
  std::unique_ptr<TessaretSession> session;
  std::unique_ptr<RootWindow> window;
  ReleasesView* view = nullptr;

  ReleasesWindow() {
    serveSampleHub(hub);
    hub.on("GET", TessaretAPI::Endpoints::bugs(), FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {})));
    orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {}, true));
  }

  void open(int height = 800) {
    Focus::keepInView();  // as the application does
    session = signedInSession(hub, *this);
    ShellServices s;
    s.defaults = services().defaults;
    s.secrets = SecretStore::shared();
    s.sleep = sleeper.sleeper();
    FakeOrvo* fake = &orvo;
    s.orvo = [fake] { return fake->client(); };
    s.hubSend = hub.sender();
    s.security = [] { return std::optional<QList<KestromAlert>>(); };
    s.timeline = []() -> QCoro::Task<QList<TimelineRelease>> { co_return QList<TimelineRelease>{}; };
    s.beep = [] {};
    s.router = &router;
    s.hub = session.get();
    window = std::make_unique<RootWindow>(std::move(s));
    window->resize(1100, height);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->setScreen(Screen::releases);
    view = qobject_cast<ReleasesView*>(window->page(Screen::releases));
    ASSERT_TRUE(view);
  }

  QWidget* card(const QString& id) const { return view->card(id); }
  QScrollArea* list() const { return view->findChild<QScrollArea*>(); }
};

// What a card shows: the texts of its visible labels and buttons.
QStringList shown(QWidget* card) {
  QStringList out;
  for (QWidget* w : card->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(card)) continue;
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) out << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) out << button->text();
  }
  return out;
}

TEST(ReleasesWindow, AClickOnTellingTheReportersLeavesTheListWhereItIs) {
  ReleasesWindow w;
  w.open(560);
  ASSERT_TRUE(spinUntil([&] { return w.card("p-tobrin") && w.card("p-tobrin")->findChild<Published*>(); }));
  auto* published = w.card("p-tobrin")->findChild<Published*>();
  auto* head = byName<QToolButton>(published, "Publiée : 1.3.2");
  QCoreApplication::processEvents();
  w.list()->ensureWidgetVisible(head);
  QCoreApplication::processEvents();
  QTest::mouseClick(head, Qt::LeftButton);
  ASSERT_TRUE(published->isOpen());
  // The user has used the keyboard in this window before.
  QTest::keyClick(w.window.get(), Qt::Key_Tab);
  ASSERT_TRUE(w.window->testAttribute(Qt::WA_KeyboardFocusChange));
  // The button at the top of the list's view, the card's checks above it out of view.
  QPushButton* tell = published->button();
  QScrollBar* bar = w.list()->verticalScrollBar();
  QCoreApplication::processEvents();
  bar->setValue(tell->mapTo(w.list()->widget(), QPoint()).y() - 4);
  const int at = bar->value();
  ASSERT_GT(at, 0);
  ASSERT_TRUE(tell->isEnabled());
  bool left = false;
  QObject::connect(qApp, &QApplication::focusChanged, published,
                   [&](QWidget* old, QWidget*) { left = left || old == tell; });
  QTest::mouseClick(tell, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return published->message().has_value(); }));
  EXPECT_EQ(*published->message(), FollowUp::noneFound("1.3.2"));
  EXPECT_TRUE(left);  // disabled while busy, it gave the focus away
  EXPECT_EQ(bar->value(), at);
}

// A card shows what its last state gives: a product that loses its recipe shows the missing
// recipe alone, none of the release's follow-up; one that gets it back shows the follow-up again.
TEST(ReleasesWindow, ACardThatLosesItsRecipeShowsTheMissingRecipeAlone) {
  ReleasesWindow w;
  SampleFeeds feeds;
  w.open();
  ASSERT_TRUE(spinUntil([&] { return w.card("p-tobrin") && w.card("p-tobrin")->findChild<RecentVersions*>(); }));
  QWidget* card = w.card("p-tobrin");
  auto* recent = card->findChild<RecentVersions*>();
  ASSERT_TRUE(spinUntil([&] { return recent->versions().size() == 3; }));
  const QString followUp = QStringLiteral("Publiée : 1.3.2");
  ASSERT_TRUE(shown(card).contains(followUp));

  w.orvo.on("GET", "/api/v1/projects/p-tobrin/release",
            FakeResponse::json(404, R"({"error":"no release recipe"})"));
  QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] {
    return card->findChild<QLabel*>("release.version")->text() == QStringLiteral("recette manquante");
  }));
  ASSERT_EQ(w.card("p-tobrin"), card);
  EXPECT_EQ(shown(card).join(" | ").toStdString(),
            QString::fromUtf8("Tobrin | recette manquante | Pas encore de recette de sortie dans Orvo : ni vérification "
                              "ni publication possibles. | Il faut ajouter « tobrin » au bloc `releases:` de la "
                              "configuration d’Orvo (modèle : releases-recipes.yaml du dossier commun), puis "
                              "redémarrer Orvo.")
                .toStdString());

  w.orvo.on("GET", "/api/v1/projects/p-tobrin/release",
            FakeResponse::json(200, jsonBytes({{"release", w.orvo.sample().releases.value("p-tobrin")}})));
  QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shown(card).contains(followUp); }));
  EXPECT_TRUE(shown(card).contains("1.3.1"));  // the feed's versions again
  EXPECT_FALSE(shown(card).contains("recette manquante"));
}

}  // namespace
}  // namespace veldin::test
