// The roadmaps model against the fake hub and Orvo: the product list, loads that keep cards on
// failure, and moves that put back only their own card.
#include "app/hub/RoadmapsModel.h"
#include "app/hub/RoadmapsView.h"
#include "app/widgets/Placeholder.h"

#include "core/hub/TessaretEndpoints.h"
#include "support/Await.h"
#include "HubTestSupport.h"
#include "../Framed.h"

#include <QApplication>
#include <QDropEvent>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "kit/Snapshot.h"
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
namespace Endpoints = TessaretAPI::Endpoints;

namespace {

QJsonObject bug(const QString& title, const QString& status, bool idea = false) {
  QJsonObject o{{"title", title}, {"status", status}, {"project", "pellory"}, {"gravity", "medium"},
                {"created", "2026-03-01T10:00:00Z"}};
  if (idea) o.insert("type", "idee");
  return o;
}

const QByteArray board = FakeHub::jsonApiList("bugs", {{"1", bug("Export PDF", "new")},
                                                       {"2", bug("Paiement", "in_progress")},
                                                       {"3", bug("Thème sombre", "new", true)}});

class RoadmapsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hub.listening());
    session = signedInSession(hub, orvo);
    hub.on("GET", Endpoints::bugs(), FakeResponse::json(200, board));
  }
  std::unique_ptr<RoadmapsModel> model() {
    RoadmapsModel::Services s;
    s.hub.session = session.get();
    s.hub.secrets = SecretStore::shared();
    s.hub.send = hub.sender();
    FakeOrvo* fake = &orvo.orvo;
    bool* noKey = &orvo.noKey;
    s.client = [fake, noKey] {
      if (*noKey) throw PeskError::noKey(QStringLiteral("/x/api_key"));
      return fake->client();
    };
    s.changelog = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    return std::make_unique<RoadmapsModel>(std::move(s));
  }
  QStringList lanes(const RoadmapsModel& m, const QString& product = "pellory") {
    QStringList out;
    for (const RoadmapCard& c : m.byProduct().value(product)) out << c.title + "=" + rawValue(c.laneKey());
    return out;
  }
  RoadmapCard card(const RoadmapsModel& m, const QString& title) {
    for (const RoadmapCard& c : m.byProduct().value("pellory"))
      if (c.title == title) return c;
    return {};
  }
  FakeHub hub;
  OrvoHarness orvo;
  std::unique_ptr<TessaretSession> session;
};

}  // namespace

TEST_F(RoadmapsFixture, ProductsComeInDisplayNameOrderOnceEachAfterTheHubsOwn) {
  auto m = model();
  EXPECT_EQ(m->products(), QStringList{"tessaret"});
  orvo.noKey = true;
  await(m->refresh());
  EXPECT_EQ(m->products(), QStringList{"tessaret"});
  EXPECT_TRUE(m->byProduct().contains("tessaret"));  // still loaded

  orvo.noKey = false;
  orvo.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, R"({"projects":[
      {"id":"b","name":"B","hub_product":"brommel"},
      {"id":"a","name":"A","hub_product":"ulmara"},
      {"id":"t","name":"T","hub_product":"Tessaret"},
      {"id":"c","name":"C","hub_product":"zarni","parent_id":"b"},
      {"id":"d","name":"D","hub_product":"Brommel"},
      {"id":"e","name":"E","hub_product":""}]})"));
  await(m->refresh());
  EXPECT_EQ(m->products(), (QStringList{"tessaret", "brommel", "ulmara"}));
}

TEST_F(RoadmapsFixture, FailedLoadsKeepTheCards) {
  auto m = model();
  await(m->load("pellory"));
  ASSERT_EQ(m->byProduct().value("pellory").size(), 3);
  EXPECT_EQ(card(*m, "Paiement").laneKey(), Roadmap::Lane::now);
  EXPECT_EQ(m->source(), std::nullopt);
  const auto before = m->byProduct();
  hub.on("GET", Endpoints::bugs(), FakeResponse::json(500, "{}"));
  await(m->load("pellory"));
  EXPECT_EQ(m->source(), "Tessaret ne répond pas : réessaie avec « Actualiser ».");
  EXPECT_EQ(m->byProduct(), before);
  hub.on("GET", Endpoints::bugs(), FakeResponse::json(401, "{}"));
  await(m->load("pellory"));
  EXPECT_EQ(m->source(), TessaretAPI::reconnect());
  EXPECT_TRUE(session->signedIn());  // the load does not sign out
  EXPECT_EQ(m->byProduct(), before);
}

TEST_F(RoadmapsFixture, AFailedMovePutsBackOnlyItsCard) {
  auto m = model();
  await(m->load("pellory"));
  const RoadmapCard paiement = card(*m, "Paiement");
  const RoadmapCard export_ = card(*m, "Export PDF");
  hub.on("PATCH", Endpoints::bug("2"), FakeResponse::json(422, FakeHub::jsonApiError("transition interdite")).after(300));
  hub.on("PATCH", Endpoints::bug("1"), FakeResponse::json(200, "{}"));
  // The board the hub gives after the second move: Export PDF now in progress.
  auto failing = m->move(paiement, Roadmap::Lane::done);
  WAIT_TRUE(card(*m, "Paiement").laneKey() == Roadmap::Lane::done, 2000);  // shown before the answer
  hub.on("GET", Endpoints::bugs(), FakeResponse::json(200, FakeHub::jsonApiList("bugs", {{"1", bug("Export PDF", "in_progress")},
                                                                                           {"2", bug("Paiement", "in_progress")},
                                                                                           {"3", bug("Thème sombre", "new", true)}})));
  await(m->move(export_, Roadmap::Lane::now));
  await(std::move(failing));
  EXPECT_EQ(card(*m, "Paiement").laneKey(), Roadmap::Lane::now);     // put back
  EXPECT_EQ(card(*m, "Export PDF").laneKey(), Roadmap::Lane::now);   // the other move stays
  EXPECT_EQ(m->notice(), "Tessaret a refusé (transition interdite) : la carte reste où elle était.");
}

TEST_F(RoadmapsFixture, MovesTellWhatTheHubKeeps) {
  auto m = model();
  await(m->load("pellory"));
  hub.on("PATCH", Endpoints::bug("1"), FakeResponse::json(200, "{}"));
  hub.on("PATCH", Endpoints::bug("2"), FakeResponse::json(200, "{}"));
  // A bug has no hub status for "Plus tard": the move is written as "new" and it stays in its lane.
  const RoadmapCard export_ = card(*m, "Export PDF");
  await(m->move(export_, Roadmap::Lane::later));
  EXPECT_EQ(m->notice(), RoadmapsModel::notKept(export_, Roadmap::Lane::later));
  const auto patches = hub.requestsTo(Endpoints::bug("1"));
  ASSERT_EQ(patches.size(), 1);
  EXPECT_EQ(patches[0].body, R"({"status":"new"})");
  // Onto its own lane, or a card that is no hub bug: nothing is sent.
  await(m->move(card(*m, "Paiement"), Roadmap::Lane::now));
  RoadmapCard other = export_;
  other.id = "roadmap-7";
  await(m->move(other, Roadmap::Lane::done));
  EXPECT_EQ(hub.requestsTo(Endpoints::bug("2")).size(), 0);
  // Done: the notice, then a reload.
  const int fetches = int(hub.requestsTo(Endpoints::bugs()).size());
  await(m->move(card(*m, "Paiement"), Roadmap::Lane::done));
  EXPECT_EQ(m->notice(), "« Paiement » est livrée : Tessaret prévient la personne qui l’a signalée.");
  EXPECT_EQ(int(hub.requestsTo(Endpoints::bugs()).size()), fetches + 1);

  hub.keychain.store().clear("tessaret");
  await(m->move(card(*m, "Export PDF"), Roadmap::Lane::done));
  EXPECT_EQ(m->notice(), "Connecte-toi à Tessaret pour déplacer une carte.");
}

TEST_F(RoadmapsFixture, LaunchWithoutProjectNamesTheProduct) {
  auto m = model();
  await(m->load("pellory"));
  orvo.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, R"({"projects":[]})"));
  await(m->launch(card(*m, "Export PDF")));
  EXPECT_EQ(m->notice(), "Aucun projet « " + Roadmap::productName("pellory") + " » dans Orvo : donne-lui sa clé produit.");
}

TEST_F(RoadmapsFixture, ViewDropsOntoEnsuiteSendOnePatchAndLivreAsksFirst) {
  auto m = model();
  QStringList asked;
  bool answer = false;
  RoadmapsView view(m.get(), [&](QWidget*, const QString& title, const QString&, const QString& action) {
    asked << title + " / " + action;
    return answer;
  });
  view.resize(1200, 600);
  EXPECT_EQ(view.selected(), QString("tessaret"));
  auto* empty = view.findChild<Placeholder*>("roadmapsEmpty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->iconName(), "map");
  EXPECT_EQ(empty->title(), "Pas encore lu");
  EXPECT_EQ(empty->description(), "Les idées et bugs de chaque produit viennent de Tessaret.");
  EXPECT_EQ(view.findChild<QLabel*>("roadmaps.title")->text(), "Feuilles de route");
  for (bool dark : {false, true})
    await(qim::writeWindowSnapshot(&view, QSize(1200, 600), dark,
                                   snapshotPath(dark ? "Roadmaps-empty-dark.png" : "Roadmaps-empty.png")));
  await(m->load("pellory"));
  view.setProduct(QString("pellory"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the board's old widgets
  hub.on("PATCH", Endpoints::bug("3"), FakeResponse::json(200, "{}"));
  hub.on("PATCH", Endpoints::bug("1"), FakeResponse::json(200, "{}"));
  takeWrites(hub.hub);

  // Dropped onto "Ensuite" (an idea's lane stays next…): one PATCH.
  auto* ensuite = view.findChild<QFrame*>("lane.next");
  ASSERT_TRUE(ensuite);
  ASSERT_TRUE(RoadmapsScreen::find(*m, card(*m, "Paiement").id)) << card(*m, "Paiement").id.toStdString();
  QMimeData data;
  data.setText(card(*m, "Paiement").id);
  QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Straight to the column: the application routes drops only during a real drag.
  static_cast<QObject*>(ensuite)->event(&drop);
  EXPECT_TRUE(drop.isAccepted());
  WAIT_EQ(int(hub.requestsTo(Endpoints::bug("2")).size()), 1, 5000);
  EXPECT_EQ(hub.requestsTo(Endpoints::bug("2"))[0].body, R"({"status":"new"})");

  // Onto "Livré": asked first; "Annuler" sends nothing.
  auto* livre = view.findChild<QFrame*>("lane.done");
  ASSERT_TRUE(livre);
  data.setText(card(*m, "Export PDF").id);
  QDropEvent second(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(livre)->event(&second);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], "Passer « Export PDF » en « Livré » ? / Livré");
  QTest::qWait(50);
  EXPECT_TRUE(hub.requestsTo(Endpoints::bug("1")).isEmpty());
  EXPECT_FALSE(view.drop(Roadmap::Lane::now, "qim:bug/999"));

  // The product row: its name alone, the count of its "Maintenant" cards as a badge at the end.
  orvo.orvo.on("GET", "/api/v1/projects",
               FakeResponse::json(200, R"({"projects":[{"id":"p","name":"Pellory","hub_product":"pellory"}]})"));
  await(m->refresh());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* products = view.findChild<QListView*>("roadmapProducts");
  ASSERT_TRUE(products);
  const QModelIndexList found = products->model()->match(products->model()->index(0, 0), Qt::UserRole, "pellory", 1, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  const QModelIndex pellory = found[0];
  EXPECT_EQ(pellory.data().toString(), Roadmap::productName("pellory"));
  qsizetype now = 0;
  for (const RoadmapCard& c : m->byProduct().value("pellory")) now += c.laneKey() == Roadmap::Lane::now;
  ASSERT_GT(now, 0);
  EXPECT_EQ(pellory.data(RoadmapsScreen::badgeRole).toInt(), int(now));
  // A card's corner is rounded: the corner pixel is not the card's fill, its middle is.
  view.show();
  QCoreApplication::processEvents();
  auto* first = view.findChild<QFrame*>("card");
  ASSERT_TRUE(first);
  const QImage face = first->grab().toImage();
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 12;
  };
  const QColor fillOnCard = face.pixelColor(face.width() / 2, 3);
  EXPECT_FALSE(near(face.pixelColor(0, 0), fillOnCard));
  EXPECT_TRUE(near(face.pixelColor(3, face.height() / 2), fillOnCard));

  EXPECT_EQ(RoadmapsScreen::moves(card(*m, "Export PDF")).size(), 3);
  EXPECT_EQ(RoadmapsScreen::columnTitle(Roadmap::Lane::next, 2), "Ensuite · 2");
  for (bool dark : {false, true})
    await(qim::writeWindowSnapshot(&view, QSize(1200, 600), dark, snapshotPath(dark ? "Roadmaps-dark.png" : "Roadmaps.png")));
}

namespace {

const char* pelloryProject = R"({"projects":[{"id":"p","name":"Pellory","hub_product":"pellory"}]})";

// The card around a widget of the board: its title; empty outside a card.
QString cardOf(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == "card") return w->accessibleName();
  return {};
}

// The lane whose column holds that card.
QString laneOf(const RoadmapsView& view, const QString& title) {
  for (const QFrame* card : view.findChildren<QFrame*>("card"))
    if (card->accessibleName() == title)
      for (const QWidget* w = card->parentWidget(); w; w = w->parentWidget())
        if (w->objectName().startsWith("lane.")) return w->objectName();
  return {};
}

}  // namespace

// A reload, and a move by the card's own menu, build the board again: the card's control that had
// the keyboard has it again (the moved card's, in its new lane), and the board stays scrolled.
TEST_F(RoadmapsFixture, TheBoardKeepsTheFocusOfACardsControlAndItsScrollThroughARebuild) {
  auto m = model();
  RoadmapsView view(m.get(), [](QWidget*, const QString&, const QString&, const QString&) { return true; });
  hub.on("PATCH", Endpoints::bug("2"), FakeResponse::json(200, "{}"));
  orvo.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, pelloryProject));
  view.resize(520, 150);  // the board scrolls both ways
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.setProduct(QString("pellory"));
  WAIT_TRUE(!m->byProduct().value("pellory").isEmpty() && laneOf(view, "Paiement") == "lane.now", 5000);
  auto* area = view.findChild<QScrollArea*>();
  ASSERT_TRUE(area);
  auto control = [&](const QString& title, const QString& name) -> QWidget* {
    for (QWidget* w : area->widget()->findChildren<QWidget*>(name))
      if (cardOf(w) == title) return w;
    return nullptr;
  };
  WAIT_TRUE(control("Paiement", "launchCard") && control("Paiement", "launchCard")->isVisible(), 5000);
  auto focused = [] {
    QWidget* f = QApplication::focusWidget();
    return f ? cardOf(f) + "/" + f->objectName() : QString();
  };
  for (const QString name : {"moveCard", "deliverCard", "launchCard"}) {
    SCOPED_TRACE(name.toStdString());
    const QPointer<QWidget> before = control("Paiement", name);
    ASSERT_TRUE(before);
    before->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), "Paiement/" + name);
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QPoint scroll(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    ASSERT_GT(scroll.x(), 0);
    ASSERT_GT(scroll.y(), 0);
    // The hub gives the board again, another card changed: the board is built anew.
    hub.on("GET", Endpoints::bugs(),
           FakeResponse::json(200, FakeHub::jsonApiList("bugs", {{"1", bug("Export PDF", "new")},
                                                                 {"2", bug("Paiement", "in_progress")},
                                                                 {"3", bug("Thème sombre " + name, "new", true)}})));
    await(m->refresh(QString("pellory")));
    ASSERT_FALSE(before && area->widget()->isAncestorOf(before));  // built again
    WAIT_TRUE(focused() == "Paiement/" + name, 2000);
    EXPECT_EQ(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()), scroll);
  }

  // Moved to "Ensuite" from its ⇄ menu (the hub then lists it there): the focus goes with the card.
  hub.on("GET", Endpoints::bugs(), FakeResponse::json(200, FakeHub::jsonApiList("bugs", {{"1", bug("Export PDF", "new")},
                                                                                         {"2", bug("Paiement", "new")},
                                                                                         {"3", bug("Thème sombre", "new", true)}})));
  QWidget* move = control("Paiement", "moveCard");
  move->setFocus(Qt::TabFocusReason);
  auto* menuButton = qobject_cast<QToolButton*>(move);
  ASSERT_TRUE(menuButton && menuButton->menu());
  QAction* toNext = nullptr;
  for (QAction* a : menuButton->menu()->actions())
    if (a->text() == "Vers « Ensuite »") toNext = a;
  ASSERT_TRUE(toNext);
  toNext->trigger();
  WAIT_TRUE(laneOf(view, "Paiement") == "lane.next", 2000);
  WAIT_EQ(int(hub.requestsTo(Endpoints::bug("2")).size()), 1, 5000);
  WAIT_TRUE(focused() == "Paiement/moveCard", 2000);

  // Delivered by its "✓", which a delivered card no longer has: the focus goes to the card's ⇄.
  hub.on("GET", Endpoints::bugs(), FakeResponse::json(200, FakeHub::jsonApiList("bugs", {{"1", bug("Export PDF", "new")},
                                                                                         {"2", bug("Paiement", "resolved")},
                                                                                         {"3", bug("Thème sombre", "new", true)}})));
  QWidget* deliver = control("Paiement", "deliverCard");
  ASSERT_TRUE(deliver);
  deliver->setFocus(Qt::TabFocusReason);
  QTest::keyClick(deliver, Qt::Key_Space);
  WAIT_TRUE(laneOf(view, "Paiement") == "lane.done", 2000);
  WAIT_EQ(int(hub.requestsTo(Endpoints::bug("2")).size()), 2, 5000);
  WAIT_TRUE(focused() == "Paiement/moveCard", 2000);
}

// The board's scroll area is no Tab stop of its own; Tab still reaches the cards' controls.
TEST_F(RoadmapsFixture, TabReachesTheCardsButNotTheBoardsScrollArea) {
  auto m = model();
  RoadmapsView view(m.get());
  orvo.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, pelloryProject));
  view.resize(900, 500);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.setProduct(QString("pellory"));
  WAIT_TRUE(!view.findChildren<QWidget*>("launchCard").isEmpty() && view.findChildren<QWidget*>("launchCard")[0]->isVisible(), 5000);
  auto* products = view.findChild<QListView*>("roadmapProducts");
  WAIT_TRUE(products->currentIndex().data(Qt::UserRole) == "pellory", 5000);
  products->setFocus(Qt::TabFocusReason);
  QStringList stops;
  for (int i = 0; i < 40 && (i == 0 || QApplication::focusWidget() != products); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now);
    EXPECT_FALSE(now->inherits("QScrollArea")) << now->objectName().toStdString();
    stops << (cardOf(now).isEmpty() ? now->objectName() : cardOf(now) + "/" + now->objectName());
  }
  EXPECT_TRUE(stops.contains("Paiement/moveCard")) << stops.join(' ').toStdString();
  EXPECT_TRUE(stops.contains("Paiement/launchCard")) << stops.join(' ').toStdString();
}


namespace {

// Orvo's projects for `count` products, "Produit01" on, after `projects`: with Tessaret, more than
// the product list shows at once in a short window.
QByteArray manyProducts(int count, QJsonArray projects = {}) {
  for (int i = 1; i <= count; ++i) {
    const QString n = QString::number(i).rightJustified(2, u'0');
    projects.append(QJsonObject{{"id", "p" + n}, {"name", "P" + n}, {"hub_product", "produit" + n}});
  }
  return QJsonDocument(QJsonObject{{"projects", projects}}).toJson(QJsonDocument::Compact);
}

// The roadmaps screen in a short active window, its product list filled from Orvo and the first
// product's cards loaded.
struct ProductList {
  ProductList(RoadmapsModel* m, int count, FakeOrvo& orvo) : model(m), view(m) {
    orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, manyProducts(count)));
    view.resize(900, 300);
    view.show();
    QApplication::setActiveWindow(&view);
    list = view.findChild<QListView*>("roadmapProducts");
  }
  bool ready(int count) {
    if (!QTest::qWaitForWindowActive(&view) || !list) return false;
    if (!spinUntil([&] { return list->model()->rowCount() == count + 1 && model->byProduct().contains("tessaret"); }))
      return false;
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();  // the list lays its rows out
    return true;
  }
  // The key of a row, of the current row ("" for none) and of the selected rows.
  QString key(int row) const { return list->model()->index(row, 0).data(Qt::UserRole).toString(); }
  QString current() const { return list->currentIndex().data(Qt::UserRole).toString(); }
  QStringList chosen() const {
    QStringList out;
    for (const QModelIndex& i : list->selectionModel()->selectedIndexes()) out << i.data(Qt::UserRole).toString();
    return out;
  }
  // The frame's pixels along a row's lower edge, where the frame around the whole list does not reach.
  int rowFrame(int row) const {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    return framed(list->viewport(), QRect(r.left() + 6, r.bottom() - 3, r.width() - 12, 4));
  }
  void tabInto() {
    view.findChild<QWidget*>("refreshRoadmaps")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 6 && QApplication::focusWidget() != list; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  RoadmapsModel* model;
  RoadmapsView view;
  QListView* list = nullptr;
};

}  // namespace

// The product list that holds the keyboard frames the row it is on, as the window's other lists
// do. Tab arriving chooses no product by itself: the chosen one stays, and with none in the list
// no row is under the keyboard, the whole list framed, until Down chooses the first.
TEST_F(RoadmapsFixture, TheProductRowTheKeyboardIsOnIsFramedAndTabChoosesNone) {
  auto m = model();
  ProductList p(m.get(), 3, orvo.orvo);
  ASSERT_TRUE(p.ready(3));
  ASSERT_EQ(p.current(), "tessaret");
  EXPECT_EQ(p.rowFrame(0), 0);  // without the keyboard
  p.tabInto();
  ASSERT_EQ(QApplication::focusWidget(), p.list);
  EXPECT_EQ(p.current(), "tessaret");
  EXPECT_EQ(p.view.selected(), QString("tessaret"));
  EXPECT_GT(p.rowFrame(0), 0);
  EXPECT_EQ(p.rowFrame(1), 0);
  QTest::keyClick(p.list, Qt::Key_Down);
  EXPECT_EQ(p.current(), "produit01");
  EXPECT_EQ(p.view.selected(), QString("produit01"));
  EXPECT_EQ(p.rowFrame(0), 0);
  EXPECT_GT(p.rowFrame(1), 0);
  QTest::keyClick(p.list, Qt::Key_Tab);
  ASSERT_NE(QApplication::focusWidget(), p.list);
  EXPECT_EQ(p.rowFrame(1), 0);

  // A chosen product the list no longer holds: Tab back into the list leaves it chosen.
  p.view.setProduct(QString("ailleurs"));
  ASSERT_EQ(p.current(), "");
  p.tabInto();
  ASSERT_EQ(QApplication::focusWidget(), p.list);
  EXPECT_EQ(p.current(), "");
  EXPECT_EQ(p.view.selected(), QString("ailleurs"));
  EXPECT_GT(framed(p.list->viewport()), 0);  // the list holds the keyboard
  QTest::keyClick(p.list, Qt::Key_Down);
  EXPECT_EQ(p.current(), "tessaret");
  EXPECT_EQ(p.view.selected(), QString("tessaret"));
  EXPECT_GT(p.rowFrame(0), 0);
}

// The model changes (a product's cards come, the product list is read again or grows): the list
// keeps its current row, its selection and where it is scrolled. A chosen product the list no
// longer holds leaves no row current.
TEST_F(RoadmapsFixture, TheProductListKeepsItsRowSelectionAndScrollThroughARender) {
  auto m = model();
  ProductList p(m.get(), 30, orvo.orvo);
  ASSERT_TRUE(p.ready(30));
  QScrollBar* bar = p.list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 4);
  p.list->setFocus(Qt::MouseFocusReason);
  p.list->setCurrentIndex(p.list->model()->index(3, 0));  // the user chooses a product
  ASSERT_EQ(p.view.selected(), p.key(3));
  await(m->load(p.key(3)));
  bar->setValue(bar->maximum() - 1);  // then scrolls, the chosen row out of view
  const int scrolled = bar->value();
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"a product's cards", [&] { await(m->load(p.key(20))); }},
      {"the product list read again", [&] { await(m->refresh(p.key(3))); }},
      {"the chosen product's cards again", [&] { await(m->load(p.key(3))); }},
      {"a product added above the chosen one", [&] {
         const QJsonObject abri{{"id", "a"}, {"name", "A"}, {"hub_product", "abri"}};
         orvo.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, manyProducts(30, {abri})));
         await(m->refresh(QString("produit03")));
         ASSERT_EQ(p.key(1), "abri");
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(p.current(), "produit03");
    EXPECT_EQ(p.chosen(), QStringList{"produit03"});
    EXPECT_EQ(bar->value(), scrolled);
  }
  p.view.setProduct(QString("ailleurs"));
  EXPECT_EQ(p.current(), "");
  EXPECT_TRUE(p.chosen().isEmpty());
  EXPECT_EQ(bar->value(), scrolled);
}
