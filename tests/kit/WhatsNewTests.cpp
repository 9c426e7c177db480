/*
 * Checks how changelog text turns into the entries of a what's-new window and how that window
 * behaves. The first tests call pure functions on strings: parsing, version comparison and
 * splitting of bold runs. The `Pending` fixture then adds stored settings, because the entries to
 * show depend on the version last recorded there, and asking for them also updates that record.
 * The last tests open real windows, drive them with mouse and keys, and draw the view to image
 * files. Most of them share one sample text, so a change to it shifts the expected versions in
 * several tests.
 */
#include "kit/WhatsNew.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "kit/Snapshot.h"
#include "kit/WhatsNewView.h"
#include "Snapshots.h"
#include "support/Collect.h"

using namespace qim;

namespace {

const QString dash = QStringLiteral("\u2014");

ChangelogEntry entry(QString version, std::optional<QString> title, QList<QString> bullets) {
  return {std::move(version), std::move(title), std::move(bullets)};
}

// Each oddity here tests a parser rule. The indented line continues the bullet above it, and the
// `###` line leaves section 1.4.0 open, so « Suite » still belongs to it. The heading `10` has no
// dot and is no version: it closes 1.3.0 without opening an entry, so its bullet must appear
// nowhere.
const QString sample = QStringLiteral(
    "# Changelog\n"
    "Intro text, skipped.\n"
    "## 1.4.0 \u2014 Refonte\n"
    "- Nouveau **tableau de bord**\n"
    "* Les `runs` s’ouvrent dans une [feuille](https://example.org/x)\n"
    "  qui se ferme avec Échap\n"
    "### Détails\n"
    "- Suite\n"
    "## 1.3.0 (3 juin)\n"
    "- Correctif\n"
    "## 10 \u2014 Titre\n"
    "- jamais vu\n"
    "## 1.2.0\n"
    "- Premier\n");

}  // namespace

TEST(WhatsNew, ParsesSectionsTitlesAndBullets) {
  const auto entries = WhatsNew::parse(sample);
  // Entries keep the order of the text. Backticks and link targets are gone from the bullets,
  // while the `**` marks stay because `styled` needs them later.
  const QList<ChangelogEntry> expected{
      entry("1.4.0", QStringLiteral("Refonte"),
            {QStringLiteral("Nouveau **tableau de bord**"),
             QStringLiteral("Les runs s’ouvrent dans une feuille qui se ferme avec Échap"),
             QStringLiteral("Suite")}),
      entry("1.3.0", std::nullopt, {QStringLiteral("Correctif")}),
      entry("1.2.0", std::nullopt, {QStringLiteral("Premier")}),
  };
  EXPECT_EQ(entries, expected);
}

TEST(WhatsNew, HeadingRules) {
  // An empty `version` means the heading opens no entry. Only the first dash separates the title,
  // so « A — B » stays whole. A title left empty once its code marks are removed counts as no
  // title, and `##` needs a space after it.
  const struct {
    QString heading;
    std::optional<QString> version;
    std::optional<QString> title;
  } cases[] = {
      {"## 1.3.0 " + dash + " Refonte", QStringLiteral("1.3.0"), QStringLiteral("Refonte")},
      {QStringLiteral("## 1.3.0 (3 juin)"), QStringLiteral("1.3.0"), std::nullopt},
      {QStringLiteral("## v2.0.1"), QStringLiteral("2.0.1"), std::nullopt},
      {"## 10 " + dash + " Titre", std::nullopt, std::nullopt},
      {"## 1.0 " + dash + " A " + dash + " B", QStringLiteral("1.0"), "A " + dash + " B"},
      {"## 1.0 " + dash + " `code` [lien](http://x)", QStringLiteral("1.0"), QStringLiteral("code lien")},
      {"## 1.0 " + dash + " ``", QStringLiteral("1.0"), std::nullopt},
      {"\t## 1.0\u00A0", QStringLiteral("1.0"), std::nullopt},
      {QStringLiteral("##1.0"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading.toStdString());
    const auto entries = WhatsNew::parse(c.heading + QStringLiteral("\n- x\n"));
    // Must stop the test on a mismatch, since `entries[0]` below would otherwise read past the end
    // of an empty list.
    ASSERT_EQ(entries.size(), c.version ? 1 : 0);
    if (c.version) {
      EXPECT_EQ(entries[0].version, *c.version);
      EXPECT_EQ(entries[0].title, c.title);
    }
  }
}

TEST(WhatsNew, LinesBetweenBullets) {
  // CR LF gives an empty line in between, which changes nothing.
  const auto crlf = WhatsNew::parse(QStringLiteral("## 1.0\r\n- un\r\n  suite\r\n#### note\r\nfin\r\n"));
  ASSERT_EQ(crlf.size(), 1);
  // « suite » and « fin » both join the open bullet, trimmed and separated by one space. The
  // `####` line adds no text and does not end the bullet either.
  EXPECT_EQ(crlf[0].bullets, QList<QString>{QStringLiteral("un suite fin")});
  // Text before the first bullet is ignored.
  EXPECT_TRUE(WhatsNew::parse(QStringLiteral("## 1.0\navant\n"))[0].bullets.isEmpty());
  EXPECT_TRUE(WhatsNew::parse(QString()).isEmpty());
}

TEST(WhatsNew, VersionComparison) {
  // Parts compare as numbers, so 1.10 is newer than 1.9, and a missing part counts as zero. Pairs
  // such as 1.2 and 1.2.0 appear in both directions because a single false cannot tell equal from
  // older. A `-beta` suffix does not change the rank.
  const struct {
    const char* a;
    const char* b;
    bool newer;
  } cases[] = {
      {"1.10", "1.9", true},    {"1.9", "1.10", false}, {"1.2", "1.2.0", false}, {"1.2.0", "1.2", false},
      {"1.2.1", "1.2", true},   {"2.0-beta", "2.0", false}, {"2.0", "2.0-beta", false},
      {"2.0.1", "2.0-beta", true}, {"1..2", "1.2", false}, {"", "0.0.1", false}, {"0.0.1", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(WhatsNew::isNewer(c.a, c.b), c.newer) << c.a << " / " << c.b;
}

TEST(WhatsNew, StyledRunsAndTheirEscapedHtml) {
  EXPECT_EQ(WhatsNew::styled(QStringLiteral("a **b** c")),
            (QList<StyledRun>{{"a ", false}, {"b", true}, {" c", false}}));
  // A `**` that is never closed makes the rest bold up to the end, its leading space included.
  EXPECT_EQ(WhatsNew::styled(QStringLiteral("a ** tout le reste")),
            (QList<StyledRun>{{"a ", false}, {" tout le reste", true}}));
  EXPECT_EQ(WhatsNew::styled(QStringLiteral("**x**")), (QList<StyledRun>{{"x", true}}));
  // The text of each run is escaped, and the real `<b>` tags come only from the `**` marks. A
  // `<b>` typed in the changelog is therefore shown as plain characters.
  EXPECT_EQ(WhatsNew::styledHtml(QStringLiteral("<img src=\"http://x\"> **<b>&**")),
            QStringLiteral("&lt;img src=&quot;http://x&quot;&gt; <b>&lt;b&gt;&amp;</b>"));
}

namespace {

// Gives each test an emptied settings store. The INI store outlives the process, so it is cleared
// before the test as well as after it.
class Pending : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("qimco-tests"), QStringLiteral("whatsnew"));
    settings_->clear();
  }
  void TearDown() override {
    settings_->clear();
    // One test writes to this second store to imitate an earlier run. A value left there would
    // make the first-run check take a new user for a returning one.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qimco-tests"), QStringLiteral("ranbefore"))
        .clear();
  }
  QStringList versions(const QList<ChangelogEntry>& entries) {
    return veldin::test::pluck(entries, &ChangelogEntry::version);
  }
  QTemporaryDir dir_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace

TEST_F(Pending, NewerEntriesSinceTheLastSeenVersion) {
  settings_->setValue(WhatsNew::lastSeenKey, QStringLiteral("1.2.0"));
  // The bound is exclusive: with 1.2.0 recorded, 1.4.0 and 1.3.0 come back but not 1.2.0 itself.
  // The same call records 1.4.0, which is why repeating it below gives nothing.
  EXPECT_EQ(versions(WhatsNew::pending(QStringLiteral("1.4.0"), sample, *settings_)),
            (QStringList{"1.4.0", "1.3.0"}));
  EXPECT_EQ(settings_->value(WhatsNew::lastSeenKey).toString(), QStringLiteral("1.4.0"));
  EXPECT_TRUE(WhatsNew::pending(QStringLiteral("1.4.0"), sample, *settings_).isEmpty());  // same version
}

TEST_F(Pending, FirstRunSeesNothingAndAReturningUserEverything) {
  // No version is recorded and the `ranbefore` store is empty, which means a first run. Nothing is
  // shown, but the version is still recorded as the starting point for the next update.
  EXPECT_TRUE(WhatsNew::pending(QStringLiteral("1.4.0"), sample, *settings_, QStringLiteral("ranbefore")).isEmpty());
  EXPECT_EQ(settings_->value(WhatsNew::lastSeenKey).toString(), QStringLiteral("1.4.0"));

  // The call above recorded 1.4.0, so the key must go before the returning user can be tried.
  settings_->remove(WhatsNew::lastSeenKey);
  QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qimco-tests"), QStringLiteral("ranbefore"))
      .setValue(QStringLiteral("sidebar.folded"), true);
  EXPECT_EQ(versions(WhatsNew::pending(QStringLiteral("1.4.0"), sample, *settings_, QStringLiteral("ranbefore"))),
            (QStringList{"1.4.0", "1.3.0", "1.2.0"}));
  settings_->remove(WhatsNew::lastSeenKey);
  EXPECT_TRUE(WhatsNew::pending(QStringLiteral("1.4.0"), sample, *settings_).isEmpty());  // no domain given
}

TEST_F(Pending, LaunchRecordsTheRunningVersionOnly) {
  // The application version is global to the process. With an empty one, the launch must leave the
  // settings untouched.
  QCoreApplication::setApplicationVersion(QString());
  WhatsNew::showIfUpdated(QStringLiteral("Veldin"), settings_.get());
  EXPECT_FALSE(settings_->contains(WhatsNew::lastSeenKey));
  QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
  WhatsNew::showIfUpdated(QStringLiteral("Veldin"), settings_.get());
  QCoreApplication::setApplicationVersion(QString());
  EXPECT_EQ(settings_->value(WhatsNew::lastSeenKey).toString(), QStringLiteral("0.1.0"));
  EXPECT_EQ(WhatsNew::currentWindow(), nullptr);
}

TEST(WhatsNewWindow, OneWindowAtATimeClosedByFermer) {
  EXPECT_TRUE(WhatsNew::bundledChangelog().isEmpty());  // this test program bundles none
  QWidget* first = WhatsNew::show(QStringLiteral("Veldin"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Quoi de neuf"));
  auto* empty = first->findChild<QLabel*>(QStringLiteral("whatsNewEmpty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), QStringLiteral("Rien de nouveau à te montrer pour l’instant."));
  EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("whatsNewHeading"))->text(),
            QStringLiteral("Quoi de neuf dans Veldin"));

  // The first window may be hidden or deleted when the second opens. `QPointer` turns null on
  // deletion, so the check below covers both without touching a dead object.
  QPointer<QWidget> previous(first);
  QWidget* second = WhatsNew::show(QStringLiteral("Veldin"), WhatsNew::parse(sample));
  EXPECT_EQ(WhatsNew::currentWindow(), second);
  EXPECT_TRUE(!previous || !previous->isVisible());
  EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("whatsNewEmpty")), nullptr);

  auto* close = second->findChild<QPushButton*>(QStringLiteral("whatsNewClose"));
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isDefault());
  QTest::mouseClick(close, Qt::LeftButton);
  // The window is read after the click, so closing it must not delete it on the spot.
  EXPECT_FALSE(second->isVisible());

  QWidget* third = WhatsNew::show(QStringLiteral("Veldin"), QList<ChangelogEntry>{});
  EXPECT_NE(third->findChild<QLabel*>(QStringLiteral("whatsNewEmpty")), nullptr);  // empty list given
  // The key goes to the window and not to the button, so this checks that Return reaches the
  // default button from there.
  QTest::keyClick(third, Qt::Key_Return);
  EXPECT_FALSE(third->isVisible());
}

// The entries are no Tab stop, where the keyboard would sit unseen: the window opens on
// « Fermer », which keeps the focus, and the arrows and page keys scroll the entries from it.
TEST(WhatsNewWindow, FermerKeepsTheFocusAndTheKeysScrollTheEntries) {
  QList<ChangelogEntry> many;
  // Forty entries, from 1.40.0 down to 1.1.0, make the content tall enough to scroll.
  for (int i = 40; i > 0; --i)
    many.append(entry(QStringLiteral("1.%1.0").arg(i), std::nullopt, {QStringLiteral("Un changement"), QStringLiteral("Un autre")}));
  QWidget* window = WhatsNew::show(QStringLiteral("Veldin"), many);
  ASSERT_NE(window, nullptr);
  QApplication::setActiveWindow(window);
  // Focus can only be checked in an active window, and activation may arrive later through the
  // event loop.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto* close = window->findChild<QPushButton*>(QStringLiteral("whatsNewClose"));
  auto* entries = window->findChild<QScrollArea*>(QStringLiteral("whatsNewEntries"));
  ASSERT_TRUE(close && entries);
  EXPECT_EQ(QApplication::focusWidget(), close);
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Backtab, Qt::ShiftModifier}}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    EXPECT_EQ(QApplication::focusWidget(), close) << key;
  }
  QScrollBar* bar = entries->verticalScrollBar();
  // The range must exceed one page, or a page key would stop at the end and move by less than
  // `pageStep`.
  ASSERT_GT(bar->maximum(), bar->pageStep());
  const struct {
    Qt::Key key;
    // Downward steps come first because a bar at the top cannot move up. With a single step of 20
    // and a page of 300, it would go 0, 20, 320, 20, 0.
    int by;
  } steps[] = {{Qt::Key_Down, bar->singleStep()}, {Qt::Key_PageDown, bar->pageStep()},
               {Qt::Key_PageUp, -bar->pageStep()}, {Qt::Key_Up, -bar->singleStep()}};
  for (const auto& step : steps) {
    const int at = bar->value();
    // Keys are sent to the button, not to the scroll area, so the window has to pass them on.
    QTest::keyClick(close, step.key);
    EXPECT_EQ(bar->value(), at + step.by) << step.key;
    EXPECT_EQ(QApplication::focusWidget(), close) << step.key;
  }
  QTest::keyClick(close, Qt::Key_Return);
  EXPECT_FALSE(window->isVisible());
}

TEST(WhatsNewWindow, Snapshot) {
  WhatsNewView view(QStringLiteral("Veldin"), WhatsNew::parse(sample), [] {});
  const QString path = test::snapshotPath(QStringLiteral("WhatsNew.png"));
  writeSnapshot(&view, WhatsNewView::fixedWidth, false, path);
  // The picture is drawn at two pixels per unit of width. If no file was written, the image is
  // null, its width is 0 and the check fails.
  EXPECT_EQ(QImage(path).width(), 2 * WhatsNewView::fixedWidth);
  WhatsNewView dark(QStringLiteral("Veldin"), {}, [] {});
  writeSnapshot(&dark, WhatsNewView::fixedWidth, true, test::snapshotPath(QStringLiteral("WhatsNew-empty-dark.png")));
}
