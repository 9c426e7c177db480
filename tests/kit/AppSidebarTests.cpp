/*
 * Checks the sidebar from its parts to the whole: the footer's version line and link, the icon
 * look-up, the treatment of rows, then the assembled widget. Tests that look up a version or an
 * icon run in a fixture that clears the working folder, application version and window icon, which
 * the whole process shares. Tests of the link put a recorder in place of the browser, and those
 * driven from the keyboard wait for an active window before they send keys. The meta-object code
 * included at the end serves the recorder.
 */
#include "kit/AppSidebar.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "kit/Snapshot.h"
#include "Snapshots.h"
#include "support/TestFiles.h"

using namespace qim;

namespace {

// Runs a test from a throwaway working folder, with no application version or window icon.
class WorkingFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The folder must be noted before it is changed, as TearDown goes back to it.
    previous_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    QCoreApplication::setApplicationVersion(QString());
    QGuiApplication::setWindowIcon(QIcon());
  }
  void TearDown() override {
    // Leaves the temporary folder before dir_ is destroyed and removes it, since some systems
    // refuse to remove a current folder.
    QDir::setCurrent(previous_);
    QCoreApplication::setApplicationVersion(QString());
    QGuiApplication::setWindowIcon(QIcon());
  }
  // A failed ASSERT returns from this helper alone: the test that called it is marked as failed
  // but goes on.
  void write(const QString& relative, const QByteArray& data) {
    ASSERT_TRUE(veldin::test::writeFile(dir_.filePath(relative), data));
  }
  // An image file of one colour (PNG bytes, whatever the name says).
  void writeImage(const QString& relative, QColor color) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    write(relative, data);
  }
  // Reads one pixel near the middle, which tells the icons of these tests apart because each is of
  // a single colour.
  static QColor colourOf(const QIcon& icon) { return icon.pixmap(QSize(8, 8)).toImage().pixelColor(4, 4); }

  QTemporaryDir dir_;
  QString previous_;
};

}  // namespace

TEST(AppSidebarFooter, BuildScriptVersion) {
  // The line must start with VERSION= exactly, so an indent, an export or lower case finds
  // nothing, and the first such line wins. A line with no value gives an empty version, which is
  // not the same as no version: versionLine() treats the two differently.
  const struct {
    const char* script;
    std::optional<QString> version;
  } cases[] = {
      {"#!/bin/sh\nVERSION=\"2.4.1\"\n", QStringLiteral("2.4.1")},
      {"VERSION='2.4.1'  \n", QStringLiteral("2.4.1")},
      {"VERSION=2.4.1\r\nNAME=x\r\n", QStringLiteral("2.4.1")},  // CR LF line ends
      {"VERSION=\"2.4.1\"\r\n", QStringLiteral("2.4.1")},
      {"\n\nVERSION=1.0\nVERSION=2.0\n", QStringLiteral("1.0")},
      {"VERSION=\n", QString()},
      {"  VERSION=1.0\n", std::nullopt},
      {"export VERSION=1.0\n", std::nullopt},
      {"version=1.0\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(AppSidebarFooter::bundleScriptVersion(QString::fromUtf8(c.script)), c.version);
  }
}

TEST(AppSidebarFooter, VersionLineAndItsAccessibleName) {
  const QString name = QStringLiteral("Veldin");
  EXPECT_EQ(AppSidebarFooter::versionLine(name, QStringLiteral("2.4.1")), QStringLiteral("Veldin 2.4.1"));
  EXPECT_EQ(AppSidebarFooter::versionAccessibleName(name, QStringLiteral("2.4.1")),
            QStringLiteral("Veldin, version 2.4.1"));
  // An empty version still counts as one and leaves the space after the name, while an absent one
  // gives the name alone.
  EXPECT_EQ(AppSidebarFooter::versionLine(name, QString()), QStringLiteral("Veldin "));
  EXPECT_EQ(AppSidebarFooter::versionLine(name, std::nullopt), name);
  EXPECT_EQ(AppSidebarFooter::versionAccessibleName(name, std::nullopt), name);
  EXPECT_EQ(AppSidebarFooter::makerUrl().toString(), QStringLiteral("https://qimco.fr"));
}

TEST_F(WorkingFolder, FooterVersionComesFromTheBuildThenTheScript) {
  // With no application version and no script in the folder there is nothing to find, and the
  // label falls back to the bare name.
  EXPECT_EQ(AppSidebarFooter::version(), std::nullopt);
  {
    AppSidebarFooter footer(AppIdentity::veldin());
    EXPECT_EQ(footer.versionLabel()->text(), QStringLiteral("Veldin"));
    EXPECT_EQ(footer.versionLabel()->accessibleName(), QStringLiteral("Veldin"));
  }
  // The look-up is relative to the working folder, hence the fixture. VERSION is on the second
  // line here, after another assignment.
  write(QStringLiteral("scripts/bundle.sh"), "APP=Veldin\r\nVERSION=\"1.9.0\"\r\n");
  EXPECT_EQ(AppSidebarFooter::version(), QStringLiteral("1.9.0"));
  // The script is still there with 1.9.0, so this shows that the application's own version comes
  // before it.
  QCoreApplication::setApplicationVersion(QStringLiteral("2.4.1"));
  EXPECT_EQ(AppSidebarFooter::version(), QStringLiteral("2.4.1"));
  AppSidebarFooter footer(AppIdentity::veldin());
  EXPECT_EQ(footer.versionLabel()->text(), QStringLiteral("Veldin 2.4.1"));
  EXPECT_EQ(footer.versionLabel()->accessibleName(), QStringLiteral("Veldin, version 2.4.1"));
  EXPECT_EQ(footer.linkLabel()->accessibleDescription(), QStringLiteral("Ouvre qimco.fr dans le navigateur"));
}

namespace {

// Takes the place of the browser. QDesktopServices calls the slot by its name, which is why the
// class needs Q_OBJECT and open() has to be a slot.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

TEST(AppSidebarFooter, TheLinkOpensTheMakersSiteOverHttps) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
  AppSidebarFooter footer(AppIdentity::veldin());
  // The signal carries another address, yet the one opened is the maker's: the footer does not
  // follow what the label hands it.
  emit footer.linkLabel()->linkActivated(QStringLiteral("javascript:alert(1)"));
  // The handler holds for the whole process, so it is removed before the ASSERT, which would
  // return early on a failure.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://qimco.fr")));
}

TEST(AppSidebarFooter, OneTabOrShiftTabReachesTheLinkAndReturnOpensIt) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  // A list on each side of the footer gives Tab somewhere to come from and to go to. All three are
  // created as children of the window in that order, which is the order Qt's focus chain follows
  // by default.
  auto* before = new QListWidget(&window);
  column->addWidget(before);
  auto* footer = new AppSidebarFooter(AppIdentity::veldin(), Appearance::light(), &window);
  column->addWidget(footer);
  auto* after = new QListWidget(&window);
  column->addWidget(after);
  window.show();
  QApplication::setActiveWindow(&window);
  // Without an active window focusWidget() is null, and the checks below would fail for a reason
  // that has nothing to do with the footer.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  QLabel* link = footer->linkLabel();
  ASSERT_EQ(QApplication::focusWidget(), link);
  EXPECT_EQ(link->selectedText(), QStringLiteral("qimco.fr"));  // the link, shown focused
  QTest::keyClick(link, Qt::Key_Return);
  QTest::keyClick(link, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  // Back from below, the same single stop.
  QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), link);
  EXPECT_EQ(link->selectedText(), QStringLiteral("qimco.fr"));
  // And on up to the control before it: the label does not take its link again.
  QTest::keyClick(link, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), before);
  EXPECT_FALSE(link->hasSelectedText());
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  // Return was pressed once in the whole walk, so a second address would mean that moving the
  // focus opens the link too.
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://qimco.fr")));
}

// Builds the order from the last choice to the first: the drawn mark, the window icon, the design
// folder's icon for the name, then assets/AppIcon.icns. Each source has its own colour, so the
// colour that comes back tells which one was used while the lesser ones are still in place.
TEST_F(WorkingFolder, IconLookupOrder) {
  // Nothing in the folder and no window icon: a mark the kit draws, never null.
  EXPECT_FALSE(AppMark::icon(QStringLiteral("Veldin")).isNull());

  QPixmap window(8, 8);
  window.fill(Qt::blue);
  QGuiApplication::setWindowIcon(QIcon(window));
  EXPECT_EQ(colourOf(AppMark::icon(QStringLiteral("Veldin"))), QColor(Qt::blue));

  writeImage(QStringLiteral("design/Ecole.icns"), Qt::green);
  EXPECT_EQ(colourOf(AppMark::icon(QStringLiteral("\u00C9cole"))), QColor(Qt::green));  // É → E
  EXPECT_EQ(colourOf(AppMark::icon(QStringLiteral("ecole"))), QColor(Qt::blue));  // case kept

  writeImage(QStringLiteral("assets/AppIcon.icns"), Qt::red);
  EXPECT_EQ(colourOf(AppMark::icon(QStringLiteral("\u00C9cole"))), QColor(Qt::red));

  // A file that is there but does not read as an image is passed over, and the look-up goes on to
  // the design folder. The path gave red just before, so an icon kept from the earlier call would
  // show here.
  write(QStringLiteral("assets/AppIcon.icns"), "not an image");
  EXPECT_EQ(colourOf(AppMark::icon(QStringLiteral("\u00C9cole"))), QColor(Qt::green));
}

TEST(AppMark, DrawsNothingAndTakesNoRoom) {
  QWidget stack;
  auto* column = new QVBoxLayout(&stack);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* above = new QWidget;
  above->setFixedHeight(20);
  column->addWidget(above);
  // Hiding the mark's height is not enough: a widget of no height that the layout still counted
  // would bring a second spacing, for a total of 60.
  column->addWidget(new AppMark(AppIdentity::veldin()));
  auto* below = new QWidget;
  below->setFixedHeight(20);
  column->addWidget(below);
  // Lets show() run the layout without a window appearing on the screen.
  stack.setAttribute(Qt::WA_DontShowOnScreen);
  stack.show();
  EXPECT_EQ(stack.sizeHint().height(), 50);  // two rows and one spacing
}

TEST(AppSidebarRow, SelectedRowsTakeTheAccent) {
  const Appearance light = Appearance::light();
  const auto selected = appSidebarRow(true, AppIdentity::veldin(), light);
  EXPECT_EQ(selected.foreground, AppIdentity::veldin().accent);
  EXPECT_TRUE(selected.semibold);
  // The plate is optional and read just below, so the test has to stop here if there is none.
  ASSERT_TRUE(selected.plate);
  EXPECT_EQ(selected.plate->rgb(), AppIdentity::veldin().accent.rgb());
  EXPECT_NEAR(selected.plate->alphaF(), 0.22, 0.005);
  const auto plain = appSidebarRow(false, AppIdentity::veldin(), light);
  EXPECT_EQ(plain.foreground, light.primary());
  EXPECT_FALSE(plain.semibold);
  EXPECT_FALSE(plain.plate);
}

// The weight a semibold text takes in place of DemiBold draws the very same pixels, whatever the
// family and size: it only spares loading a font when DemiBold would use the bold face anyway.
TEST(AppSidebarRow, SemiboldDrawsWhatDemiBoldDraws) {
  const auto drawn = [](const QFont& font) {
    QImage image(240, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tableau de bord"));
    return image;
  };
  // The weight is chosen from the font it is given, so it is asked for again with each of the four
  // families at each of the three sizes.
  for (const QString& family : {QApplication::font().family(), QStringLiteral("Sans Serif"),
                                QStringLiteral("Serif"), QStringLiteral("Monospace")})
    for (const int pixels : {9, 12, 18}) {
      QFont base(family);
      base.setPixelSize(pixels);
      QFont demiBold = base;
      demiBold.setWeight(QFont::DemiBold);
      QFont semibold = base;
      semibold.setWeight(semiboldWeight(base));
      // Only these two weights are allowed, which keeps the comparison below from passing with
      // some other weight that happens to look the same.
      EXPECT_TRUE(semibold.weight() == QFont::DemiBold || semibold.weight() == QFont::Bold);
      EXPECT_EQ(drawn(semibold), drawn(demiBold)) << family.toStdString() << " " << pixels << " px";
    }
}

namespace {

// The list has no parent when it is returned: it must be given to an AppSidebar, which becomes its
// parent and so deletes it. Row 1 is the selected one, and the plate test counts on row 0 not
// being selected.
QListWidget* screens() {
  auto* list = new QListWidget;
  for (const char* title : {"Tableau de bord", "À valider", "Bugs et idées", "Sécurité", "Produits",
                            "Feuilles de route", "Santé des apps"})
    list->addItem(QString::fromUtf8(title));
  list->setCurrentRow(1);
  return list;
}

}  // namespace

TEST(AppSidebar, HeaderListAndFooterInOrderWithTheRowsTreatment) {
  QListWidget* list = screens();
  AppSidebar sidebar(AppIdentity::veldin(), list);
  EXPECT_EQ(list->parentWidget(), &sidebar);
  EXPECT_NE(qobject_cast<AppSidebarRowDelegate*>(list->itemDelegate()), nullptr);
  EXPECT_EQ(sidebar.header()->nameLabel()->text(), QStringLiteral("Veldin"));
  EXPECT_EQ(sidebar.header()->accessibleName(), QStringLiteral("Veldin"));
  // The accent becomes the palette's highlight, which the footer's link takes for its focus frame.
  EXPECT_EQ(sidebar.palette().color(QPalette::Highlight), AppIdentity::veldin().accent);
  // Positions can be compared only once the sidebar has a size and has been shown, which is when
  // its layout places the parts.
  sidebar.resize(260, 500);
  sidebar.setAttribute(Qt::WA_DontShowOnScreen);
  sidebar.show();
  EXPECT_LT(sidebar.header()->geometry().bottom(), list->geometry().top());
  EXPECT_LT(list->geometry().bottom(), sidebar.footer()->geometry().top());
  EXPECT_EQ(sidebar.header()->iconLabel()->size(), QSize(30, 30));
}

// A row is at least 28 points high and otherwise as high as the style makes it: a larger font or
// a second line gives its own row its own height, whatever rows were measured before it.
TEST(AppSidebarRow, EachRowIsAsHighAsTheStyleMakesItAndAtLeast28) {
  QListWidget list;
  QFont large = list.font();
  large.setPointSizeF(large.pointSizeF() * 3);
  for (const auto& [text, font] : {std::pair{QStringLiteral("Tableau de bord"), list.font()},
                                   std::pair{QStringLiteral("Approbations"), large},
                                   std::pair{QStringLiteral("Coûts\nIA"), large},
                                   std::pair{QStringLiteral("Sorties"), list.font()}}) {
    auto* item = new QListWidgetItem(text, &list);
    item->setFont(font);
  }
  AppSidebarRowDelegate delegate(AppIdentity::veldin());
  // Qt's own delegate gives the height the style would choose, so the expected value follows the
  // style and fonts of the machine instead of a fixed number.
  QStyledItemDelegate plain;
  QStyleOptionViewItem option;
  option.initFrom(&list);
  option.widget = &list;
  // The second pass asks again once every row has been measured, so a height remembered for one
  // row and given to another would be caught.
  for (int pass = 0; pass < 2; ++pass)
    for (int row = 0; row < list.count(); ++row) {
      SCOPED_TRACE(row);
      const QModelIndex index = list.model()->index(row, 0);
      EXPECT_EQ(delegate.sizeHint(option, index).height(), std::max(plain.sizeHint(option, index).height(), 28));
    }
  // If both rows were held to the minimum of 28 the loop would prove little. Row 2 has two lines
  // in a font three times as large, so it must come out higher than row 0.
  const QModelIndex first = list.model()->index(0, 0);
  const QModelIndex two = list.model()->index(2, 0);
  EXPECT_GT(delegate.sizeHint(option, two).height(), delegate.sizeHint(option, first).height());
}

TEST(AppSidebar, TheSelectedRowSitsOnAnInsetPlate) {
  QListWidget* list = screens();
  AppSidebar sidebar(AppIdentity::veldin(), list);
  sidebar.resize(260, 500);
  sidebar.setAttribute(Qt::WA_DontShowOnScreen);
  sidebar.show();
  const QImage image = sidebar.grab().toImage();
  // visualRect() is in the viewport's coordinates and the image in the sidebar's, so the point is
  // mapped from one to the other. It is taken at mid-height, away from the rows above and below.
  const auto at = [&](int row, int x) {
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return image.pixelColor(list->viewport()->mapTo(&sidebar, QPoint(x, rect.center().y())));
  };
  const QColor window = Appearance::light().window();
  // Row 1 is the one screens() selects. The plate starts 10 points in, so x = 5 is outside it and
  // x = 14 is 4 points inside.
  EXPECT_EQ(at(1, 5), window);   // outside the plate: 10 points in from each side
  EXPECT_NE(at(1, 14), window);  // on the plate
  EXPECT_EQ(at(0, 14), window);  // an unselected row has none
}

// Reached from the keyboard, the footer's link is framed as the window frames its controls: a
// line around it in the highlight the sidebar gives (its accent), in both looks. The frame goes
// with the focus.
TEST(AppSidebarFooter, TheLinkReachedFromTheKeyboardIsFramedInBothLooks) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // Each look gets a new list and sidebar, so no focus or palette is carried over from the round
    // before.
    QListWidget* list = screens();
    AppSidebar sidebar(AppIdentity::veldin(), list);
    applyAppearance(&sidebar, Appearance::forDark(dark));
    sidebar.resize(260, 500);
    sidebar.show();
    QApplication::setActiveWindow(&sidebar);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sidebar));
    QLabel* link = sidebar.footer()->linkLabel();
    const QColor ring = link->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(ring, AppIdentity::veldin().accent);
    // Counts the pixels that have exactly the highlight colour. Those blended with what lies under
    // them are not counted, so the result is a lower bound on what was painted.
    const auto framed = [&] {
      const QImage image = link->grab().toImage();
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == ring;
      return n;
    };
    // Focus is given to the list from code, so that the Tab that follows is what brings it to the
    // link.
    list->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    EXPECT_EQ(link->selectedText(), QStringLiteral("qimco.fr"));
    // All around it, not a dot here and there.
    EXPECT_GT(framed(), 2 * (link->width() + link->height()));
    QTest::keyClick(link, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), link);
    // None left means that the frame went with the focus, and also that nothing else in the label
    // has that colour, so the count above was not made up by the label's ordinary text.
    EXPECT_EQ(framed(), 0);
  }
}

TEST(AppSidebar, SnapshotWithASelectedRow) {
  QListWidget* list = screens();
  // Seven rows at their least height of 28 take 196 points, so 240 leaves room for them.
  list->setMinimumHeight(240);
  AppSidebar sidebar(AppIdentity::veldin(), list);
  const QString path = test::snapshotPath(QStringLiteral("Sidebar.png"));
  writeSnapshot(&sidebar, 260, false, path);
  // The image has two pixels for each of the 260 points.
  EXPECT_EQ(QImage(path).width(), 520);
  // The first list belongs to the first sidebar, so the dark one needs its own.
  QListWidget* darkList = screens();
  darkList->setMinimumHeight(240);
  AppSidebar dark(AppIdentity::veldin(), darkList);
  writeSnapshot(&dark, 260, true, test::snapshotPath(QStringLiteral("Sidebar-dark.png")));
}

#include "AppSidebarTests.moc"
