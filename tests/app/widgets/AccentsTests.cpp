// A capital's accent ("À", "É") is never cut: every visible label of every screen of the window,
// on the sample studio with every section a user can open, shows as much ink as its text drawn
// with room to spare. Measured on the pixels, since the ink touching the top edge says nothing:
// a whole « À » can touch it, and a selectable label can lose its accent's top row below it.
#include "app/SampleWindow.h"
#include "app/services/IdleHub.h"
#include "app/shell/AppWindows.h"
#include "app/shell/RootWindow.h"
#include "app/shell/Screen.h"
#include "app/widgets/Label.h"

#include "support/Await.h"
#include "support/FakeOrvo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTabWidget>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QToolButton>

#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace veldin::test {
namespace {

// A capital with an accent above it (À, É, È, Ê…).
bool holdsAccentedCapital(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.isUpper() && c.decompositionTag() == QChar::Canonical && c.decomposition().size() > 1;
  });
}

// The rows of `image` that hold ink (an alpha above a faint threshold): first and last.
std::optional<std::pair<int, int>> inkRows(const QImage& image) {
  std::optional<int> top, bottom;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(line[x]) > 40) {
        if (!top) top = y;
        bottom = y;
        break;
      }
  }
  if (!top) return std::nullopt;
  return std::pair{*top, *bottom};
}

int inkHeight(const QImage& image) {
  const auto rows = inkRows(image);
  return rows ? rows->second - rows->first + 1 : 0;
}

// The label as it draws itself, without any background, at the window's own scale (at twice
// that, the accent fits where it is cut on the screen).
QImage drawn(QLabel* label) {
  QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image;
}

// The label's text drawn with its font and room on every side.
QImage withRoom(const QLabel* label) {
  const QFontMetrics fm(label->font());
  const QSize size(fm.horizontalAdvance(label->text()) + 40, fm.height() * 3);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setFont(label->font());
  p.setPen(Qt::black);
  p.drawText(QPoint(20, fm.height() + fm.ascent()), label->text());
  return image;
}

// Every visible one-line label under `root` whose text holds an accented capital shows its
// whole height of ink.
QStringList cutAccents(const QWidget* root, const QString& where) {
  QStringList cut;
  for (QLabel* l : root->findChildren<QLabel*>()) {
    if (!l->isVisible() || !l->pixmap().isNull() || l->textFormat() == Qt::RichText) continue;
    const QString text = l->text();
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || !holdsAccentedCapital(text)) continue;
    if (l->fontMetrics().horizontalAdvance(text) > l->contentsRect().width()) continue;  // wrapped or elided
    const int shown = inkHeight(drawn(l));
    const int whole = inkHeight(withRoom(l));
    if (shown < whole)
      cut << QStringLiteral("%1: %2 «%3» shows %4 of %5 rows of ink")
                 .arg(where, l->objectName(), text)
                 .arg(shown)
                 .arg(whole);
  }
  return cut;
}

// The measure itself: a label squeezed against its text's top loses ink; one with room keeps it.
TEST(Accents, TheMeasureSeesACutAccentAndNotAWholeOne) {
  QWidget w;
  auto* whole = new QLabel(QString::fromUtf8("État"), &w);
  auto* cut = new QLabel(QString::fromUtf8("État"), &w);
  const QFontMetrics fm(cut->font());
  whole->setGeometry(0, 0, 200, fm.height() + 10);
  whole->setContentsMargins(0, 8, 0, 0);
  cut->setGeometry(0, 40, 200, fm.height());
  cut->setContentsMargins(0, -4, 0, 0);
  w.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(cutAccents(whole, {}).isEmpty() && cutAccents(&w, "w").size() == 1) << cutAccents(&w, "w").join('\n').toStdString();
}

// The room stays on top of margins set after the label was made, and follows a later font.
TEST(Accents, TheLabelsRoomStaysOverItsOwnMarginsAndFollowsItsFont) {
  auto* label = new Label(QString::fromUtf8("Échec"));
  label->ensurePolished();  // as before it is first measured or shown
  // A size at which the accent rises above the ascent.
  QFont small = label->font();
  for (double size = 6; size < 30 && Label::accentRoom(small) == 0; size += 0.5) small.setPointSizeF(size);
  ASSERT_GT(Label::accentRoom(small), 0);
  label->setFont(small);
  label->setContentsMargins(0, 6, 0, 0);
  EXPECT_EQ(label->contentsMargins().top(), 6 + Label::accentRoom(small));
  QFont big = small;
  big.setPointSizeF(small.pointSizeF() * 3);
  label->setFont(big);
  EXPECT_EQ(label->contentsMargins().top(), 6 + Label::accentRoom(big));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QCoreApplication::processEvents();
  // Selectable text takes its room inside its document.
  EXPECT_EQ(label->contentsMargins().top(), 6);
  delete label;
}

// A label hidden on purpose (a toast) takes its room when it shows with its text, after its
// window has shown without it.
TEST(Accents, ALabelHiddenOnPurposeTakesItsRoomWhenItShows) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* toast = new Label({}, &window);
  QFont small = toast->font();
  for (double size = 6; size < 30 && Label::accentRoom(small) == 0; size += 0.5) small.setPointSizeF(size);
  ASSERT_GT(Label::accentRoom(small), 0);
  toast->setFont(small);
  toast->setContentsMargins(0, 6, 0, 0);
  toast->hide();
  column->addWidget(toast);
  window.show();
  QCoreApplication::processEvents();
  toast->setText(QString::fromUtf8("État enregistré"));
  toast->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(toast->contentsMargins().top(), 6 + Label::accentRoom(small));
  EXPECT_TRUE(cutAccents(toast, "toast").isEmpty()) << cutAccents(toast, "toast").join('\n').toStdString();
}

struct AccentsWindow : ::testing::Test {
  QTemporaryDir dir;
  FakeOrvo orvo;
  IdleHub hub{dir.filePath("hub.ini")};
  ShellServices sample() {
    ShellServices s;
    s.defaults = Defaults::iniFile(dir.filePath("defaults.ini"));
    hub.into(s);
    return onTheSample(orvo, s);
  }
};

void settle() {
  for (int pass = 0; pass < 4; ++pass) QCoreApplication::processEvents();
}

// Opens every section a user can open on the page: each "5 derniers runs", each closed group.
// A section's button is rebuilt with its list, so each is found again after the last opened.
void openEverySection(QWidget* page) {
  QSet<QString> opened;
  for (;;) {
    QToolButton* next = nullptr;
    for (QToolButton* t : page->findChildren<QToolButton*>())
      if (t->isVisible() && t->arrowType() == Qt::RightArrow && !opened.contains(t->objectName() + '|' + t->text()))
        next = t;
    if (!next) return;
    opened.insert(next->objectName() + '|' + next->text());
    next->click();
    settle();
  }
}

// Opens the sections, then waits for the busy bars they brought (a task's recent runs load
// behind one) to go; a bar the page showed before stays out of it.
void openSectionsAndWait(QWidget* page) {
  const auto visibleBars = [page] {
    QSet<QProgressBar*> bars;
    for (QProgressBar* b : page->findChildren<QProgressBar*>())
      if (b->isVisible()) bars.insert(b);
    return bars;
  };
  const QSet<QProgressBar*> before = visibleBars();
  openEverySection(page);
  // Measured with a bar still up, a section would be judged before its rows are there.
  EXPECT_TRUE(spinUntil([&] { return (visibleBars() - before).isEmpty(); })) << page->objectName().toStdString();
  settle();
}

TEST_F(AccentsWindow, EveryScreenWithItsSectionsOpenKeepsEveryCapitalsAccent) {
  AppWindows windows(sample(), {});
  RootWindow& window = *windows.root();
  window.resize(1180, 760);
  window.show();
  loadEveryScreen(window);
  QStringList cut;
  for (Screen screen : Screens::all()) {
    window.setScreen(screen);
    settle();
    QWidget* page = window.page(screen);
    if (screen == Screen::automations) {
      ASSERT_TRUE(spinUntil([&] { return !page->findChildren<QToolButton*>(QRegularExpression("^automations.recent.")).isEmpty(); }));
    }
    openSectionsAndWait(page);
    cut << cutAccents(page, rawValue(screen));
  }

  // A product page with its runs, opened from the products screen.
  window.setScreen(Screen::products);
  const auto projects = window.products().projects();
  const auto tobrin = std::find_if(projects.begin(), projects.end(), [](const Project& p) { return p.id == "p-tobrin"; });
  ASSERT_NE(tobrin, projects.end());
  window.products().setPath({*tobrin});
  QWidget* page = window.page(Screen::products);
  ASSERT_TRUE(spinUntil([&] { return page->findChild<QWidget*>("run") != nullptr; }));
  openSectionsAndWait(page);
  cut << cutAccents(page, QStringLiteral("Produits › Tobrin"));

  // The settings window, both tabs.
  QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(windows.settings());
  ASSERT_TRUE(spinUntil([&] { return !windows.settings()->findChildren<QCheckBox*>().isEmpty(); }));
  settle();
  for (QTabWidget* tabs : windows.settings()->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      settle();
      cut << cutAccents(windows.settings(), QStringLiteral("Réglages ") + tabs->tabText(i));
    }
  EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

}  // namespace
}  // namespace veldin::test
