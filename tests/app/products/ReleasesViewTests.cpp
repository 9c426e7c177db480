/*
 * Checks the releases screen from its texts to its pixels: version and status lines, placeholders,
 * cards, the publishing sheet and the colours of the state lines. The harness joins a model on
 * fake services to a shown view, and make() sets the first load going, so a test registers its
 * answers before calling it. After that it waits for a card or a job to appear, clicks as a user
 * would, and reads labels by object name or requests by path. Several tests also write light and
 * dark snapshots.
 */
#include "ProductsTestSupport.h"
#include "../Pixels.h"

#include "app/products/ReleaseFollowUp.h"
#include "app/products/ReleasesModel.h"
#include "app/products/ReleasesView.h"
#include "app/widgets/Look.h"
#include "app/widgets/Placeholder.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"
#include "support/TestFiles.h"
#include "../hub/HubTestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

// Only what the version line depends on varies. An empty released version means that nothing has
// been published yet.
ReleaseInfo info(QString version, QString released, QString next, bool bumped, std::optional<QString> error = {}) {
  ReleaseInfo i;
  i.name = "Tobrin";
  i.product = "tobrin";
  i.projectID = "p-tobrin";
  i.version = version;
  i.released = released;
  i.next = next;
  i.bumped = bumped;
  i.error = error;
  return i;
}

// The cases show the precedence. An error wins even when all the versions are filled in; then an
// empty released version makes it a first release. In the last case main still carries the
// published 1.3.2, so the line names the next one, 1.3.3.
TEST(ReleaseTexts, VersionLines) {
  EXPECT_EQ(ReleaseTexts::versionLine(info("1.4.0", "1.3.2", "1.4.0", true, "pas de Info.plist")),
            "Version illisible : pas de Info.plist");
  EXPECT_EQ(ReleaseTexts::versionLine(info("0.9.0", "", "0.9.0", false)), "0.9.0 sur main, première sortie");
  EXPECT_EQ(ReleaseTexts::versionLine(info("1.4.0", "1.3.2", "1.4.0", true)), "publiée 1.3.2 · sur main 1.4.0");
  EXPECT_EQ(ReleaseTexts::versionLine(info("1.3.2", "1.3.2", "1.3.3", false)), "1.3.2 déjà publiée, la suivante : 1.3.3");
}

TEST(ReleaseTexts, StepsAndStatusLines) {
  EXPECT_EQ(ReleaseTexts::stepLabel("queued"), "En attente…");
  EXPECT_EQ(ReleaseTexts::stepLabel("checking"), "Vérifications en cours (les tests peuvent prendre quelques minutes)…");
  // A step without a label of its own falls back to its raw name, so a new step in Orvo still
  // shows something.
  EXPECT_EQ(ReleaseTexts::stepLabel("notarizing"), "Lance notarizing…");
  using L = ReleaseTexts::StatusLine;
  struct Case {
    QString kind, status;
    std::optional<QString> error, version;
    std::optional<L> line;
  };
  // The flag is true for a failure and false for good news. "gate failed" gets a sentence of its
  // own in place of the raw error, and a failed check without a reason leaves nothing after the
  // colon. A finished check and a running job have no line.
  const QList<Case> cases{
      {"release", "failed", "gate failed: tests", {}, L{"Sortie arrêtée : une vérification est rouge, rien n’est parti.", true}},
      {"check", "failed", {}, {}, L{"Vérification impossible : ", true}},
      {"release", "done", {}, "1.4.0", L{"Publiée : 1.4.0 part chez tout le monde.", false}},
      {"check", "done", {}, {}, std::nullopt},
      {"release", "running", {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    ReleaseJob job;
    job.kind = c.kind;
    job.status = c.status;
    job.error = c.error;
    job.version = c.version;
    // The kind and the status are appended to the failure message because the rows have no name to
    // trace.
    EXPECT_EQ(ReleaseTexts::statusLine(job), c.line) << c.kind.toStdString() << " " << c.status.toStdString();
  }
}

// The project id decides between the two tags. With one, only the recipe is missing; with an empty
// one, the Orvo project has to be created first, and the help names the product key to use.
TEST(ReleaseTexts, MissingRecipe) {
  ReleaseItem withProject{"p-wesk", "Wesk", "wesk", std::nullopt};
  ReleaseItem without{QString(), "Kalo", "kalo", std::nullopt};
  EXPECT_EQ(ReleaseTexts::missingTag(withProject), "recette manquante");
  EXPECT_EQ(ReleaseTexts::missingTag(without), "projet Orvo manquant");
  EXPECT_FALSE(ReleaseTexts::missingHelp(withProject).startsWith("Crée son projet"));
  EXPECT_TRUE(ReleaseTexts::missingHelp(without).startsWith("Crée son projet dans Orvo avec la clé produit « kalo ». Il faut ajouter « kalo »"));
}

// The view keeps a raw pointer to the model, so it is declared after it and destroyed before it.
// Neither exists until make() is called.
struct ReleasesViewHarness : ProductsHarness {
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::unique_ptr<TessaretSession> idle = idleSession(*this, secrets);
  std::unique_ptr<ReleasesModel> model;
  std::unique_ptr<ReleasesView> view;

  // With a hub, the cards of released versions follow up on them through its session.
  void make(FakeHub* hub = nullptr, TessaretSession* session = nullptr) {
    // Nothing in these tests calls load(): creating and showing the view starts it. Answers and
    // settings that the first load should meet have to be in place before this point.
    ReleasesModel::Services s;
    s.orvo = services();
    s.hub.session = idle.get();
    s.hub.secrets = secrets;
    s.hub.send = [](HttpRequest) -> QCoro::Task<HttpResult> { co_return HttpResult{}; };
    // The store, the sender and the session are replaced together, because a signed-in session
    // goes with the shared store and not with the harness's own in-memory one.
    if (hub) {
      s.hub.secrets = SecretStore::shared();
      s.hub.send = hub->sender();
      s.hub.session = session;
    }
    model = std::make_unique<ReleasesModel>(std::move(s));
    // The services were moved into the model on the line above, so the defaults are read back from
    // it and not from the emptied local.
    view = std::make_unique<ReleasesView>(model.get(), model->services().orvo.defaults);
    view->resize(760, 900);
    view->show();
  }
};

// Before Orvo's first answer the screen shows the busy bar, not a blank page; an Orvo without
// the release endpoints and a first load that fails each show the shared placeholder.
TEST(ReleasesView, FirstLoadTooOldOrvoAndErrorStates) {
  {
    ReleasesViewHarness h;
    // The projects request stays pending, which holds the screen in its first-load state while it
    // is checked and pictured.
    h.orvo.on("GET", "/api/v1/projects", FakeResponse::hang());
    h.make();
    auto* placeholder = h.view->findChild<Placeholder*>("releases.placeholder");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_TRUE(placeholder->isBusy());
    EXPECT_TRUE(placeholder->findChild<QWidget*>("placeholder.busy")->isVisible());
    EXPECT_EQ(placeholder->title(), "");
    h.view->setMinimumHeight(420);
    qim::writeSnapshot(h.view.get(), 760, false, snapshotPath("Releases-firstLoad.png"));
    qim::writeSnapshot(h.view.get(), 760, true, snapshotPath("Releases-firstLoad-dark.png"));
  }
  {
    ReleasesViewHarness h;
    // One project's release answering 404 is enough for the whole screen to say that Orvo is too
    // old.
    h.orvo.on("GET", "/api/v1/projects/p-tobrin/release", FakeResponse::json(404, "{}"));
    h.make();
    auto* placeholder = h.view->findChild<Placeholder*>("releases.placeholder");
    // Here the load does set a state, while in the next block only an error appears. The two waits
    // differ for that reason.
    ASSERT_TRUE(spinUntil([&] { return h.model->state().has_value(); }));
    EXPECT_FALSE(placeholder->isBusy());
    EXPECT_EQ(placeholder->iconName(), "shippingbox");
    EXPECT_EQ(placeholder->title(), "Orvo ne sait pas encore faire les sorties");
    EXPECT_EQ(placeholder->description(), "Mets Orvo à jour : il vérifiera les tests, le journal des changements, la "
                                          "version et la signature avant chaque sortie.");
  }
  {
    ReleasesViewHarness h;
    h.noKey = true;
    h.make();
    auto* placeholder = h.view->findChild<Placeholder*>("releases.placeholder");
    ASSERT_TRUE(spinUntil([&] { return h.model->error().has_value(); }));
    EXPECT_FALSE(placeholder->isBusy());
    EXPECT_EQ(placeholder->iconName(), "bolt.horizontal.circle");
    // The error itself becomes the title, with no description under it.
    EXPECT_EQ(placeholder->title(), *h.model->error());
    EXPECT_EQ(placeholder->description(), "");
  }
}

// Goes from the card's button to the sheet and then to the single request, with extra clicks at
// each point where a second publication could start.
TEST(ReleasesView, PublishingNamesTheShipVersionAndPostsOnce) {
  ReleasesViewHarness h;
  h.make();
  ASSERT_TRUE(spinUntil([&] { return h.view->card("p-tobrin") != nullptr; }));
  auto* publish = byName<QPushButton>(h.view->card("p-tobrin"), "Publier…");
  ASSERT_TRUE(publish->isEnabled());
  QTest::mouseClick(publish, Qt::LeftButton);
  QDialog* sheet = h.view->confirmSheet();
  ASSERT_NE(sheet, nullptr);
  // Tobrin's info supplies the expected version, so the sheet is held to shipVersion() and not to
  // a number written here.
  ReleaseInfo tobrin;
  for (const ReleaseItem& item : h.model->state()->items)
    if (item.info && item.info->projectID == "p-tobrin") tobrin = *item.info;
  EXPECT_EQ(sheet->findChild<QLabel*>("releases.confirm.title")->text(),
            "Publier Tobrin " + tobrin.shipVersion() + " ?");
  qim::writeSnapshot(sheet, 440, false, snapshotPath("ReleaseConfirm.png"));
  qim::writeSnapshot(sheet, 440, true, snapshotPath("ReleaseConfirm-dark.png"));
  auto* go = byName<QPushButton>(sheet, "Publier pour tout le monde");
  QTest::mouseClick(go, Qt::LeftButton);
  // A second click on the same button, as in a double click, must not publish again. The sheet
  // must still exist at this point, so closing it cannot delete it at once.
  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_FALSE(publish->isEnabled());  // busy from the press until Orvo answers
  // The card's button is disabled by now, so this click must do nothing. The count of one POST
  // below covers it as well as the double click.
  QTest::mouseClick(publish, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return h.model->jobs().contains("p-tobrin"); }));
  int posts = 0;
  // Reading the release and publishing it share this path, so the method tells them apart.
  for (const auto& r : h.orvo.requestsTo("/api/v1/projects/p-tobrin/release"))
    if (r.method == "POST") ++posts;
  EXPECT_EQ(posts, 1);
}

TEST(ReleasesView, CardsAreKeptAcrossPollsAndSnapshots) {
  ReleasesViewHarness h;
  // A red check on Tobrin; Pellory's check keeps running; Wesk has no recipe.
  QJsonObject tobrin = h.orvo.sample().releases.value("p-tobrin");
  // Qt's JSON types are values: each level is copied out, changed and put back into the one above
  // it. Without the last two assignments the sample would go out unchanged.
  QJsonArray gates = tobrin["gates"].toArray();
  QJsonObject red = gates[0].toObject();
  red["status"] = "fail";
  red["output"] = "2 tests en échec : NotifierTests.testQuietHours";
  gates[0] = red;
  tobrin["gates"] = gates;
  h.orvo.on("GET", "/api/v1/projects/p-tobrin/release", FakeResponse::json(200, jsonBytes({{"release", tobrin}})));
  h.make();
  ASSERT_TRUE(spinUntil([&] { return h.view->card("p-pellory") && h.model->running("p-pellory"); }));
  // The address is kept to tell an updated card from one that was rebuilt with the same content.
  QWidget* card = h.view->card("p-pellory");
  // The second wait comes only after the first poll has been answered, so the card has been
  // through at least one update by then.
  ASSERT_TRUE(spinUntil([&] { return h.waits->size() >= 2; }));
  EXPECT_EQ(h.view->card("p-pellory"), card);  // polls update the card in place
  // A single red check blocks publishing, and a check in progress blocks asking for another.
  EXPECT_FALSE(byName<QPushButton>(h.view->card("p-tobrin"), "Publier…")->isEnabled());
  EXPECT_FALSE(byName<QPushButton>(h.view->card("p-pellory"), "Vérifier")->isEnabled());
  ASSERT_NE(h.view->card("p-wesk"), nullptr);
  // A product without a recipe still gets a card, with the missing tag in the place of its
  // version.
  EXPECT_EQ(h.view->card("p-wesk")->findChild<QLabel*>("release.version")->text(), "recette manquante");
  h.view->setMinimumHeight(1500);
  qim::writeSnapshot(h.view.get(), 760, false, snapshotPath("Releases.png"));
  qim::writeSnapshot(h.view.get(), 760, true, snapshotPath("Releases-dark.png"));
}

TEST(ReleasesView, CardsFitBesideTheListsScrollBar) {
  ReleasesViewHarness h;
  h.make();
  ASSERT_TRUE(spinUntil([&] { return h.view->card("p-tobrin") && h.view->card("p-wesk"); }));
  auto* scroll = h.view->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  // Every card's right edge lies inside the viewport, left of the vertical bar when there is
  // one, and close to it: no horizontal bar is needed.
  auto fits = [&](bool bar) {
    EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), bar);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    for (const QString& id : {QString("p-tobrin"), QString("p-pellory"), QString("p-wesk")}) {
      SCOPED_TRACE(id.toStdString());
      QWidget* card = h.view->card(id);
      // The card's last column of pixels, in the viewport's coordinates. In a viewport 740 wide it
      // has to lie from 717 to 739: inside it, but less than 24 pixels from the edge.
      const QPoint right = card->mapTo(scroll->viewport(), QPoint(card->width() - 1, 0));
      EXPECT_LT(right.x(), scroll->viewport()->width());
      EXPECT_GT(right.x(), scroll->viewport()->width() - 24);
    }
  };
  // In the window, narrow and wide, with the list taller than it.
  for (int width : {760, 520, 980}) {
    SCOPED_TRACE(width);
    h.view->resize(width, 600);
    // The new size reaches the cards through layout events, so these must run before positions are
    // read.
    QCoreApplication::processEvents();
    fits(true);
  }
  // In a picture tall enough for the whole list: the bar has gone and the cards fill the width.
  h.view->resize(760, 600);
  QCoreApplication::processEvents();
  h.view->setMinimumHeight(2400);
  // The picture goes to a directory that is removed at the end of the test: what counts is the
  // layout once the view is taller than its list.
  QTemporaryDir dir;
  qim::writeSnapshot(h.view.get(), 760, false, dir.filePath("Releases.png"));
  fits(false);
}

// Follows one released product through the three sections of its card, which draw on different
// sources: the feed, the CHANGELOG on disk and the hub.
TEST(ReleasesView, APublishedVersionShowsItsNotesItsFollowUpAndTheFeedsVersions) {
  ReleasesViewHarness h;
  SampleFeeds feeds;
  FakeHub hub;
  serveSampleHub(hub);
  hub.on("GET", TessaretAPI::Endpoints::bugs(), FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {})));
  auto session = signedInSession(hub, h);
  // Tobrin's CHANGELOG in the sites folder: one entry waiting above the released 1.3.2.
  const QString sites = h.dir.filePath("sites");
  ASSERT_TRUE(writeFile(sites + "/tobrin/CHANGELOG.md",
            "# Tobrin\n\n## [Non publié]\n- Les rappels se regroupent par jour.\n- Le widget montre la prochaine alerte.\n\n"
            "## [1.3.2] - 2026-03-03\n- Les heures calmes suivent le fuseau du Mac.\n- Un rappel supprimé ne sonne plus.\n\n"
            "## [1.3.1] - 2026-02-12\n- Corrections.\n"));
  // Set before make(), so that the first load already finds the CHANGELOG under the sites folder,
  // in the directory named after the product.
  h.services().defaults.setString("paths.sites", sites);
  h.make(&hub, session.get());
  ASSERT_TRUE(spinUntil([&] { return h.view->card("p-tobrin") != nullptr; }));
  QWidget* card = h.view->card("p-tobrin");
  auto* recent = card->findChild<RecentVersions*>();
  ASSERT_TRUE(recent);
  ASSERT_TRUE(spinUntil([&] { return recent->versions().size() == 3; }));
  QStringList versions;
  for (auto* l : recent->findChildren<QLabel*>("release.recent.version")) versions << l->text();
  // Version 1.3.0 is not in the CHANGELOG written above, so this list can only come from the feed.
  EXPECT_EQ(versions, (QStringList{"1.3.2", "1.3.1", "1.3.0"}));

  auto* unreleased = card->findChild<UnreleasedNotes*>();
  ASSERT_TRUE(unreleased);
  // The waiting entry keeps its heading, while the published notes below are the body of 1.3.2
  // alone: no heading, and nothing from 1.3.1.
  EXPECT_EQ(unreleased->findChild<QLabel*>("release.unreleased.text")->text(),
            QString::fromUtf8("## [Non publié]\n- Les rappels se regroupent par jour.\n- Le widget montre la prochaine alerte."));
  auto* published = card->findChild<Published*>();
  ASSERT_TRUE(published);
  EXPECT_EQ(published->findChild<QLabel*>("release.published.notes")->text(),
            QString::fromUtf8("- Les heures calmes suivent le fuseau du Mac.\n- Un rappel supprimé ne sonne plus."));
  // Both sections are opened before the click, so that the button is shown when it is pressed and
  // the snapshots include their content.
  unreleased->setOpen(true);
  published->setOpen(true);
  ASSERT_TRUE(published->button()->isEnabled());
  QTest::mouseClick(published->button(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return published->message().has_value(); }));
  // The hub's empty bug list ends the search with a message and no confirmation box.
  EXPECT_EQ(*published->message(), FollowUp::noneFound("1.3.2"));

  h.view->setMinimumHeight(1500);
  qim::writeSnapshot(h.view.get(), 760, false, snapshotPath("Releases-published.png"));
  qim::writeSnapshot(h.view.get(), 760, true, snapshotPath("Releases-published-dark.png"));
}

// Each state line of a card is its symbol and its text in one colour, as the card draws them,
// light and dark: the missing recipe's orange warning sign, the grey dashed circle of a product
// never checked, the red warning sign of a failed check and the green seal of a publication.
TEST(ReleasesView, StateLinesDrawTheirSymbolsInTheirColours) {
  ReleasesViewHarness h;
  // Pellory's check fails before any check reported: no checks, and the reason.
  QJsonObject pellory = h.orvo.sample().releases.value("p-pellory");
  // Starts from the job in the sample and leaves the release itself unchanged, so Orvo still
  // announces a running job and the poll is what reports the failure. With "gates" removed there
  // is no list of checks, and the card says "Pas encore vérifié".
  QJsonObject failed = pellory["job"].toObject();
  failed["status"] = "failed";
  failed["error"] = "swift introuvable";
  failed.remove("gates");
  h.orvo.on("GET", "/api/v1/jobs/job-7", FakeResponse::json(200, jsonBytes({{"job", failed}})));
  // Tobrin's publication is done as soon as Orvo answers.
  h.orvo.on("POST", "/api/v1/projects/p-tobrin/release",
            FakeResponse::json(200, jsonBytes({{"job", QJsonObject{{"id", "job-9"}, {"kind", "release"},
                                                                   {"status", "done"}, {"step", "done"},
                                                                   {"progress", 100}, {"version", "1.4.0"}}}})));
  h.make();
  // Pellory's failure arrives by a poll, after the cards are built, so the test waits for both.
  ASSERT_TRUE(spinUntil([&] { return h.view->card("p-tobrin") && h.model->jobs().value("p-pellory").status == "failed"; }));
  QTest::mouseClick(byName<QPushButton>(h.view->card("p-tobrin"), "Publier…"), Qt::LeftButton);
  ASSERT_TRUE(h.view->confirmSheet());
  QTest::mouseClick(byName<QPushButton>(h.view->confirmSheet(), "Publier pour tout le monde"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return h.model->jobs().value("p-tobrin").status == "done"; }));

  struct Line {
    // The name is the object name of the text label; its symbol is a second label with ".symbol"
    // added to that name.
    QString card, name, symbol, text;
    // A function and not a colour, because the same line is looked up in the light look and then
    // in the dark one.
    std::function<QColor(const Look&)> colour;
  };
  const QList<Line> lines{
      {"p-wesk", "release.missing", "exclamationmark.triangle.fill",
       "Pas encore de recette de sortie dans Orvo : ni vérification ni publication possibles.",
       [](const Look& l) { return l.orange; }},
      {"p-pellory", "release.unchecked", "circle.dashed", QString::fromUtf8("Pas encore vérifié"),
       [](const Look& l) { return l.secondary; }},
      {"p-pellory", "release.status", "exclamationmark.triangle.fill",
       QString::fromUtf8("Vérification impossible : swift introuvable"), [](const Look& l) { return l.red; }},
      {"p-tobrin", "release.status", "checkmark.seal.fill", "Publiée : 1.4.0 part chez tout le monde.",
       [](const Look& l) { return l.green; }},
  };
  for (const bool dark : {false, true}) {
    // The view is restyled in place: the same cards must take the new colours without a new load.
    qim::applyAppearance(h.view.get(), qim::Appearance::forDark(dark));
    const Look look = Look::forDark(dark);
    for (const Line& line : lines) {
      SCOPED_TRACE((line.card + " " + line.name + (dark ? " dark" : " light")).toStdString());
      QWidget* card = h.view->card(line.card);
      ASSERT_TRUE(card);
      auto* symbol = card->findChild<QLabel*>(line.name + ".symbol");
      auto* text = card->findChild<QLabel*>(line.name);
      ASSERT_TRUE(symbol && text);
      // Asks whether the labels would show if their card did, whatever the state of the widgets
      // around the card.
      ASSERT_TRUE(symbol->isVisibleTo(card) && text->isVisibleTo(card));
      EXPECT_EQ(text->text(), line.text);
      EXPECT_EQ(symbol->property("symbol").toString(), line.symbol);
      const QColor colour = line.colour(look);
      // Smoothed edges blend with the background, so a pixel counts when it is near the colour and
      // not only when it is equal to it.
      const auto inColour = [&](QColor c) { return nearColour(c, colour, 40); };
      // The dashed circle is thin: a dozen pixels of its colour at this size.
      EXPECT_GT(countPixels(card, symbol, inColour), 8);
      EXPECT_GT(countPixels(card, text, inColour), 40);
    }
    // A passed check: its label and its mark in the look's green.
    auto* gate = byName<QToolButton>(h.view->card("p-tobrin"), "Tests");
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->property("symbol").toString(), "checkmark.circle.fill");
    // The tolerance is tighter than for the state lines, 12 against 40, so a faded or greyed green
    // does not count.
    const auto green = [&](QColor c) { return nearColour(c, look.green, 12); };
    EXPECT_GT(countPixels(gate, gate, green), 60) << dark;
    // The pixels show that the green is drawn somewhere in the button; the palette shows that its
    // text is set to exactly that green.
    EXPECT_EQ(gate->palette().color(QPalette::ButtonText), look.green) << dark;
  }
  // The height leaves room for the cards and their state lines in one picture.
  h.view->setMinimumHeight(1500);
  qim::writeSnapshot(h.view.get(), 760, false, snapshotPath("ReleaseStates.png"));
  qim::writeSnapshot(h.view.get(), 760, true, snapshotPath("ReleaseStates-dark.png"));
}

}  // namespace
}  // namespace veldin::test
