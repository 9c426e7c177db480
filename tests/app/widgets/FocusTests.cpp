// The keyboard focus frame of the controls the style leaves bare, and the focus kept across a
// rebuild of a container's children.
#include "app/widgets/Clickable.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Keys.h"
#include "app/widgets/Layouts.h"
#include "app/Framed.h"
#include "kit/Appearance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace veldin;
using veldin::test::framed;

namespace {

struct Window {
  QWidget window;
  QVBoxLayout* layout = new QVBoxLayout(&window);
  QPushButton* first = new QPushButton("Avant", &window);
  Window() {
    layout->addWidget(first);
    window.resize(300, 200);
  }
  void show() {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
  }
};

// A scroll area in the window, taller inside than it shows: a control at its top, one at its
// bottom.
struct TallArea {
  QScrollArea* area;
  QPushButton* top;
  QPushButton* bottom;
  TallArea(Window& w, const char* topText, const char* bottomText) : area(new QScrollArea(&w.window)) {
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    top = new QPushButton(topText, content);
    column->addWidget(top);
    column->addSpacing(600);
    bottom = new QPushButton(bottomText, content);
    column->addWidget(bottom);
    area->setWidget(content);
    w.layout->addWidget(area);
  }
  // Whether the control shows whole in the area.
  bool whole(QWidget* control) const {
    return area->viewport()->rect().contains(QRect(control->mapTo(area->viewport(), QPoint(0, 0)), control->size()));
  }
};

TEST(Focus, TabFramesAFlatButtonAndAClickableRowAndOnlyTheOneWithTheFocus) {
  Window w;
  Focus::Style style;
  auto* flat = new QPushButton("Voir le dernier run", &w.window);
  flat->setFlat(true);
  flat->setStyle(&style);
  int clicks = 0;
  auto* row = new Clickable([&] { ++clicks; }, &w.window);
  row->setMinimumHeight(30);
  auto* inert = new Clickable({}, &w.window);
  w.layout->addWidget(flat);
  w.layout->addWidget(row);
  w.layout->addWidget(inert);
  w.show();
  EXPECT_EQ(inert->focusPolicy(), Qt::NoFocus);  // a row without a click is no stop
  EXPECT_EQ(framed(flat), 0);
  EXPECT_EQ(framed(row), 0);
  QTest::keyClick(w.first, Qt::Key_Tab);
  ASSERT_TRUE(flat->hasFocus());
  EXPECT_GT(framed(flat), 0);
  EXPECT_EQ(framed(row), 0);
  QTest::keyClick(flat, Qt::Key_Tab);
  ASSERT_TRUE(row->hasFocus());
  EXPECT_EQ(framed(flat), 0);
  EXPECT_GT(framed(row), 0);
  // Space and Return press the row; a held key presses it once.
  QTest::keyClick(row, Qt::Key_Space);
  QTest::keyClick(row, Qt::Key_Return);
  QTest::keyPress(row, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(row, &repeat);
  EXPECT_EQ(clicks, 3);
  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(clicks, 4);
}

// The window's toolbar, drawn by the style from a narrow strip, is the toolbar the platform
// style draws, pixel for pixel, in both looks and at both pixel ratios.
TEST(FocusStyle, TheToolbarIsTheOneThePlatformStyleDraws) {
  Focus::Style style;
  QMainWindow window;
  auto* bar = window.addToolBar(QStringLiteral("Outils"));
  bar->addAction(QStringLiteral("Chercher"));
  window.resize(700, 300);
  window.show();
  QCoreApplication::processEvents();
  for (const bool dark : {false, true})
    for (const qreal ratio : {1.0, 2.0})
      for (const Qt::ToolBarArea area : {Qt::TopToolBarArea, Qt::BottomToolBarArea})
        for (const auto line : {QStyleOptionToolBar::OnlyOne, QStyleOptionToolBar::Beginning, QStyleOptionToolBar::End}) {
          window.setPalette(qim::Appearance::forDark(dark).palette());
          QStyleOptionToolBar option;
          option.initFrom(bar);
          option.rect = QRect(QPoint(), bar->size());
          option.toolBarArea = area;
          option.positionOfLine = line;
          option.positionWithinLine = QStyleOptionToolBar::OnlyOne;
          option.state |= QStyle::State_Horizontal;
          const auto drawn = [&](const QStyle* by) {
            QImage image(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            by->drawControl(QStyle::CE_ToolBar, &option, &painter, bar);
            return image;
          };
          ASSERT_GT(option.rect.width(), 100);
          EXPECT_EQ(drawn(&style), drawn(style.baseStyle())) << dark << " @" << ratio << " area " << area << " line " << line;
        }
}

// A button of a picker, drawn as the window shows it: the style's option filled from the
// button, and drawn by the given style (the application's, or the platform's own).
struct Segment {
  enum Kind { textOnlyTool, tool, push };
  struct ToolButton final : QToolButton {
    using QToolButton::initStyleOption;
  };
  struct PushButton final : QPushButton {
    using QPushButton::initStyleOption;
  };
  static const char* name(Kind kind) {
    return kind == textOnlyTool ? "text-only tool button" : kind == tool ? "tool button" : "push button";
  }

  QWidget window;
  QAbstractButton* button;
  Kind kind;

  Segment(Kind k, bool dark, const QString& text = QStringLiteral("Ouverts")) : kind(k) {
    window.setPalette(qim::Appearance::forDark(dark).palette());
    if (k == push) {
      button = new PushButton;
    } else {
      auto* b = new ToolButton;
      if (k == textOnlyTool) b->setToolButtonStyle(Qt::ToolButtonTextOnly);
      button = b;
    }
    button->setParent(&window);
    button->setText(text);
    button->setCheckable(true);
    button->adjustSize();
    button->resize(std::max(button->width(), 90), button->height());
  }

  // What the style draws, with the states `more` added to the button's own (hover, pressed) and
  // `less` taken from them.
  QImage drawn(const QStyle* by, QStyle::State more = {}, QStyle::State less = {}) const {
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(window.palette().color(QPalette::Window));
    QPainter painter(&image);
    if (kind == push) {
      QStyleOptionButton option;
      static_cast<const PushButton*>(button)->initStyleOption(&option);
      option.state = (option.state | more) & ~less;
      by->drawControl(QStyle::CE_PushButton, &option, &painter, button);
    } else {
      QStyleOptionToolButton option;
      static_cast<const ToolButton*>(button)->initStyleOption(&option);
      option.state = (option.state | more) & ~less;
      by->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, button);
    }
    return image;
  }
};

// CIE L*a*b* of an sRGB colour (D65), for distances as the eye sees them.
std::array<double, 3> lab(const QColor& c) {
  const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const double r = linear(c.redF()), g = linear(c.greenF()), b = linear(c.blueF());
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double deltaE(const QColor& a, const QColor& b) {
  const auto p = lab(a), q = lab(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Inside the frame: the fill (the median of each channel, the text being the lesser part) and
// the strongest contrast of the text's pixels with it.
struct Inside {
  QColor fill;
  double ink = 1;
};

Inside inside(const QImage& image) {
  const QRect area = image.rect().adjusted(3, 3, -3, -3);
  std::array<std::vector<int>, 3> channels;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      channels[0].push_back(c.red());
      channels[1].push_back(c.green());
      channels[2].push_back(c.blue());
    }
  for (auto& v : channels) std::nth_element(v.begin(), v.begin() + qsizetype(v.size() / 2), v.end());
  Inside in{QColor(channels[0][channels[0].size() / 2], channels[1][channels[1].size() / 2],
                   channels[2][channels[2].size() / 2])};
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      in.ink = std::max(in.ink, contrast(image.pixelColor(x, y), in.fill));
  return in;
}

// Under the pointer, pressed, with the keyboard's focus.
const std::initializer_list<QStyle::State> kMoreStates = {
    QStyle::State_MouseOver, QStyle::State_Sunken, QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange};

// A checked segment of a picker stands out from an unchecked one in both looks, and its text
// stays readable on it. Their fills are 10 apart in L*a*b* at least: past 10, two fills no longer
// read as one colour a shade off but as two colours, where the platform's are 6 to 7 apart (the
// eye just tells 2 apart, side by side and looking for it). The text keeps a contrast of 4.5 with
// the fill, that asked of body text.
TEST(FocusStyle, ACheckedSegmentStandsOutInBothLooksAndItsTextStaysReadable) {
  Focus::Style style;
  for (const bool dark : {false, true})
    for (const auto kind : {Segment::textOnlyTool, Segment::tool, Segment::push}) {
      SCOPED_TRACE(std::string(dark ? "dark " : "light ") + Segment::name(kind));
      Segment segment(kind, dark);
      const Inside off = inside(segment.drawn(&style));
      segment.button->setChecked(true);
      const Inside on = inside(segment.drawn(&style));
      EXPECT_GE(deltaE(on.fill, off.fill), 10) << on.fill.name().toStdString() << " on, off "
                                               << off.fill.name().toStdString();
      EXPECT_GE(on.ink, 4.5);
      EXPECT_GE(off.ink, 4.5);
      for (const QStyle::State more : kMoreStates) {
        const Inside onMore = inside(segment.drawn(&style, more));
        EXPECT_GE(deltaE(onMore.fill, off.fill), 10) << int(more);
        EXPECT_GE(onMore.ink, 4.5) << int(more);
      }
    }
}

// What the platform style draws stays as it is for every other button: an unchecked one (also
// under the pointer, pressed, with the focus), a disabled checked one, a flat or auto-raised one
// checked (a fold, a toolbar's: its panel is its mark), and a push button that is not checkable
// shown open on its menu.
TEST(FocusStyle, EveryOtherButtonIsTheOneThePlatformStyleDraws) {
  Focus::Style style;
  // A style of its own: the one under the application's hands its parts back to it to draw.
  const std::unique_ptr<QStyle> own(QStyleFactory::create(style.baseStyle()->name()));
  ASSERT_TRUE(own);
  const QStyle* platform = own.get();
  for (const bool dark : {false, true})
    for (const auto kind : {Segment::textOnlyTool, Segment::tool, Segment::push}) {
      const std::string where = std::string(dark ? "dark " : "light ") + Segment::name(kind);
      Segment segment(kind, dark);
      EXPECT_EQ(segment.drawn(&style), segment.drawn(platform)) << where;
      for (const QStyle::State more : kMoreStates)
        EXPECT_EQ(segment.drawn(&style, more), segment.drawn(platform, more)) << where << " " << int(more);
      segment.button->setChecked(true);
      EXPECT_EQ(segment.drawn(&style, {}, QStyle::State_Enabled), segment.drawn(platform, {}, QStyle::State_Enabled))
          << where << " disabled";
      if (kind == Segment::push) {
        auto* push = static_cast<QPushButton*>(segment.button);
        push->setFlat(true);
        EXPECT_EQ(segment.drawn(&style), segment.drawn(platform)) << where << " flat";
        push->setFlat(false);
        push->setChecked(false);
        push->setCheckable(false);
        EXPECT_EQ(segment.drawn(&style, QStyle::State_On), segment.drawn(platform, QStyle::State_On))
            << where << " menu";
      } else {
        static_cast<QToolButton*>(segment.button)->setAutoRaise(true);
        EXPECT_EQ(segment.drawn(&style), segment.drawn(platform)) << where << " auto-raised";
      }
    }
}

TEST(Focus, NoFrameBeforeTheKeyboardMovesTheFocus) {
  // Until Tab or an arrow moves the focus in the window, a control given the focus (at start,
  // by a click) shows none, as the style's own buttons do.
  Window w;
  auto* row = new Clickable([] {}, &w.window);
  row->setMinimumHeight(30);
  w.layout->addWidget(row);
  w.show();
  row->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(row->hasFocus());
  EXPECT_EQ(framed(row), 0);
}

TEST(Focus, AControlTheKeyboardReachesInAScrollAreaIsScrolledIntoViewWhole) {
  Focus::keepInView();
  Window w;
  TallArea tall(w, "Haut", "Bas");
  auto* const area = tall.area;
  auto* const top = tall.top;
  auto* const bottom = tall.bottom;
  auto* after = new QPushButton("Après", &w.window);
  w.layout->addWidget(after);
  w.show();
  const auto whole = [&](QWidget* b) { return tall.whole(b); };
  // Scrolled to the end, Tab from the button above the area comes to the first control inside.
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  ASSERT_FALSE(whole(top));
  QTest::keyClick(w.first, Qt::Key_Tab);
  ASSERT_TRUE(top->hasFocus());
  EXPECT_TRUE(whole(top));
  // Back from below, to the last one.
  after->setFocus(Qt::TabFocusReason);
  QTest::keyClick(after, Qt::Key_Backtab);
  ASSERT_TRUE(bottom->hasFocus());
  EXPECT_TRUE(whole(bottom));
  // A click on a control half in view leaves the scroll where it is (a drag to select may follow).
  top->setFocus(Qt::TabFocusReason);
  const int half = area->verticalScrollBar()->maximum() - bottom->height() / 2;
  area->verticalScrollBar()->setValue(half);
  ASSERT_FALSE(whole(bottom));
  QTest::mouseClick(bottom, Qt::LeftButton, {}, QPoint(6, 3));
  ASSERT_TRUE(bottom->hasFocus());
  EXPECT_EQ(area->verticalScrollBar()->value(), half);
  // Nor does a focus move the keyboard did not make, after the keyboard was used: the focus
  // given back after a rebuild, or passed on by the program.
  for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::TabFocusReason}) {
    SCOPED_TRACE(int(reason));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_FALSE(whole(top));
    top->setFocus(reason);
    ASSERT_TRUE(top->hasFocus());
    EXPECT_FALSE(whole(top));
    bottom->setFocus(reason);
  }
}

// Controls made in a container after the rest of the window take their place in the layout for
// Tab, before the controls that follow the container, not at the end of the window's chain.
TEST(Focus, TabFollowsTheLayoutOfControlsMadeLater) {
  struct Case {
    const char* what;
    int before;  // the container's controls made with the window
  };
  for (const Case& c : {Case{"one more after those there", 1}, Case{"the first in an empty container", 0}}) {
    SCOPED_TRACE(c.what);
    Window w;
    auto* box = new QWidget(&w.window);
    auto* column = new QVBoxLayout(box);
    const auto add = [&](const QString& name) {
      auto* b = new QPushButton(name, box);
      b->setAccessibleName(name);
      column->addWidget(b);
    };
    QStringList inBox;
    for (int i = 0; i < c.before; ++i) add(inBox.emplace_back(QString("Ligne %1").arg(i + 1)));
    auto* after = new QPushButton("Après", &w.window);
    after->setAccessibleName("Après");
    w.layout->addWidget(box);
    w.layout->addWidget(after);
    w.show();
    add(inBox.emplace_back("Nouvelle ligne"));
    Focus::followLayout(box);
    QCoreApplication::processEvents();
    QStringList stops;
    for (int i = 0; i < 10 && stops.size() <= inBox.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      stops << QApplication::focusWidget()->accessibleName();
    }
    EXPECT_EQ(stops.join(" | ").toStdString(), (inBox << "Après").join(" | ").toStdString());
  }
}

// Home and End are keyboard moves as the arrows are: a list whose rows take them to go to its
// first or last row has that row scrolled into view, with Ctrl as without.
TEST(Focus, AControlHomeOrEndReachesInAScrollAreaIsScrolledIntoView) {
  Focus::keepInView();
  Window w;
  TallArea tall(w, "Premier", "Dernier");
  auto* const area = tall.area;
  auto* const top = tall.top;
  auto* const bottom = tall.bottom;
  // The rows of a list, each a Tab stop, as the dashboard's lists make them.
  for (QPushButton* row : {top, bottom})
    Keys::onPress(row, [=](QKeyEvent* key) {
      if (key->key() == Qt::Key_Home) top->setFocus(Qt::BacktabFocusReason);
      else if (key->key() == Qt::Key_End) bottom->setFocus(Qt::TabFocusReason);
      else return false;
      return true;
    });
  w.show();
  QScrollBar* bar = area->verticalScrollBar();
  const auto whole = [&](QWidget* b) { return tall.whole(b); };
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QPushButton* from;
    QPushButton* to;
    int scrolled;  // where the view starts, the row reached out of it
  } cases[] = {
      {Qt::Key_End, Qt::NoModifier, top, bottom, 0},
      {Qt::Key_Home, Qt::NoModifier, bottom, top, bar->maximum()},
      {Qt::Key_End, Qt::ControlModifier, top, bottom, 0},
      {Qt::Key_Home, Qt::ControlModifier, bottom, top, bar->maximum()},
  };
  ASSERT_GT(bar->maximum(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
    c.from->setFocus(Qt::OtherFocusReason);
    bar->setValue(c.scrolled);
    ASSERT_FALSE(whole(c.to));
    QTest::keyClick(c.from, c.key, c.modifiers);
    ASSERT_TRUE(c.to->hasFocus());
    EXPECT_TRUE(whole(c.to));
  }
}

// A control disabled while it holds the focus (busy) keeps it beside it: the focus goes to no
// other control, so its list does not move, Tab goes on from there, and the control takes it
// back when it is enabled again.
TEST(Focus, AControlDisabledInPlaceKeepsTheFocusForItsReturn) {
  Window w;
  auto* box = new QWidget(&w.window);
  auto* row = new QHBoxLayout(box);
  auto* busy = new QPushButton("Prévenir", box);
  auto* next = new QPushButton("Vérifier", box);
  row->addWidget(busy);
  row->addWidget(next);
  w.layout->addWidget(box);
  w.show();
  busy->setFocus(Qt::TabFocusReason);
  Focus::setEnabledInPlace(busy, false);
  EXPECT_FALSE(busy->isEnabled());
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_TRUE(box->isAncestorOf(QApplication::focusWidget()));
  EXPECT_NE(QApplication::focusWidget(), next);
  Focus::setEnabledInPlace(busy, true);
  EXPECT_TRUE(busy->hasFocus());
  // Disabled again, Tab from where it stands reaches the next control; enabled, it leaves the
  // focus where the user took it.
  Focus::setEnabledInPlace(busy, false);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(next->hasFocus());
  Focus::setEnabledInPlace(busy, true);
  EXPECT_TRUE(next->hasFocus());
  // A control without the focus is only disabled; its parent's state is its parent's.
  Focus::setEnabledInPlace(busy, false);
  EXPECT_TRUE(next->hasFocus());
  box->setEnabled(false);
  Focus::setEnabledInPlace(busy, false);
  box->setEnabled(true);
  EXPECT_FALSE(busy->isEnabled());
}

// Two controls that go busy together, the focus on the second: enabled again in their order,
// the first does not end the second's wait.
TEST(Focus, AControlEnabledBesideOneDisabledInPlaceLeavesItsWaitAlone) {
  Window w;
  auto* box = new QWidget(&w.window);
  auto* row = new QHBoxLayout(box);
  auto* copy = new QPushButton("Copier", box);
  auto* clear = new QPushButton("Effacer", box);
  row->addWidget(copy);
  row->addWidget(clear);
  w.layout->addWidget(box);
  w.show();
  clear->setFocus(Qt::TabFocusReason);
  for (QPushButton* b : {copy, clear}) Focus::setEnabledInPlace(b, false);
  ASSERT_FALSE(clear->hasFocus());
  for (QPushButton* b : {copy, clear}) Focus::setEnabledInPlace(b, true);
  EXPECT_TRUE(clear->hasFocus());
  EXPECT_FALSE(copy->hasFocus());
}

// A control deleted while the focus waits for it is gone for good: one made later in its place,
// at the very address it had, is another control and is not given the focus that waited.
TEST(Focus, AControlMadeWhereAWaitingOneWasDeletedIsNotGivenItsFocus) {
  Window w;
  auto* box = new QWidget(&w.window);
  auto* row = new QHBoxLayout(box);
  // Both controls are made in the same storage, so that the new one has the deleted one's address.
  alignas(QPushButton) unsigned char storage[sizeof(QPushButton)];
  // The control alive in the storage, ended before the storage and the box go, failed test or not.
  struct Placed {
    QPushButton* button = nullptr;
    ~Placed() {
      if (button) button->~QPushButton();
    }
  } placed;
  auto* busy = placed.button = new (storage) QPushButton("Prévenir", box);
  row->addWidget(busy);
  w.layout->addWidget(box);
  w.show();
  busy->setFocus(Qt::TabFocusReason);
  Focus::setEnabledInPlace(busy, false);
  QWidget* waiting = QApplication::focusWidget();
  ASSERT_TRUE(waiting && box->isAncestorOf(waiting));
  busy->~QPushButton();
  placed.button = nullptr;
  auto* again = placed.button = new (storage) QPushButton("Prévenir", box);
  ASSERT_EQ(static_cast<void*>(again), static_cast<void*>(storage));
  row->addWidget(again);
  again->setEnabled(false);  // still busy as it shows
  again->show();
  Focus::setEnabledInPlace(again, true);
  EXPECT_TRUE(again->isEnabled());
  EXPECT_FALSE(again->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), waiting);
}

TEST(Focus, ARowDisabledInPlaceGivesTheFocusBackToTheControlOfItThatHeldIt) {
  Window w;
  auto* box = new QWidget(&w.window);
  auto* column = new QVBoxLayout(box);
  auto* row = new QWidget(box);
  auto* line = new QHBoxLayout(row);
  auto* first = new QPushButton("Point", row);
  auto* held = new QPushButton("Coup d’œil", row);
  line->addWidget(first);
  line->addWidget(held);
  auto* after = new QPushButton("Les trois", box);
  column->addWidget(row);
  column->addWidget(after);
  w.layout->addWidget(box);
  w.show();
  held->setFocus(Qt::TabFocusReason);
  Focus::setEnabledInPlace(row, false);
  EXPECT_FALSE(held->isEnabled());
  QWidget* waiting = QApplication::focusWidget();
  ASSERT_TRUE(waiting);
  EXPECT_TRUE(box->isAncestorOf(waiting));
  EXPECT_FALSE(row->isAncestorOf(waiting));
  Focus::setEnabledInPlace(row, true);
  EXPECT_TRUE(held->hasFocus());
  // Disabled again, Tab from where it waits reaches the control after the row.
  Focus::setEnabledInPlace(row, false);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus());
}

TEST(Focus, ARebuildWhileAnotherWindowIsActiveKeepsTheFocusForTheReturn) {
  Window w;
  auto* box = new QWidget(&w.window);
  auto* column = new QVBoxLayout(box);
  w.layout->addWidget(box);
  auto fill = [&] {
    auto* b = new QPushButton("Voir le run", box);
    b->setObjectName("line");
    column->addWidget(b);
    return b;
  };
  QPushButton* old = fill();
  w.show();
  old->setFocus();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QPushButton* now = nullptr;
  {
    const Focus::Keeper keep(box);
    Layouts::clear(column);
    now = fill();
  }
  QApplication::setActiveWindow(&w.window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == now; }));
}

TEST(Focus, ARebuildGivesTheFocusBackToTheNewChildOfTheSameNameAndRank) {
  // In a plain container, and in a group box (given the focus, it would pass it on).
  for (const bool group : {false, true}) {
    SCOPED_TRACE(group ? "group box" : "widget");
    Window w;
    QWidget* box = group ? new QGroupBox(QStringLiteral("Runs"), &w.window) : new QWidget(&w.window);
    auto* column = new QVBoxLayout(box);
    w.layout->addWidget(box);
    // Two lines alike ("b" twice), told apart by their rank.
    auto fill = [&](const QStringList& titles) {
      QList<QPushButton*> made;
      for (const QString& t : titles) {
        auto* b = new QPushButton(t, box);
        b->setObjectName("line");
        b->setAccessibleName(t == "b2" ? "b" : t);
        column->addWidget(b);
        made << b;
      }
      return made;
    };
    const QList<QPushButton*> old = fill({"a", "b", "b2"});
    w.show();
    old.at(2)->setFocus();
    QList<QPushButton*> now;
    {
      const Focus::Keeper keep(box);
      Layouts::clear(column);
      now = fill({"a", "b", "b2", "c"});
    }
    // It takes the focus as soon as the layout shows it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == now.at(2); }));
    {
      const Focus::Keeper keep(box);
      Layouts::clear(column);
      fill({"a"});
    }
    // Nothing alike any more: the focus waits in the container, not elsewhere in the window,
    // and comes back with the line.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(box->isAncestorOf(QApplication::focusWidget()));
    {
      const Focus::Keeper keep(box);
      Layouts::clear(column);
      now = fill({"a", "b", "b2"});
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == now.at(2); }));
  }
}

// A rebuild that leaves the focused control in place (a header above the lines, a line whose data
// did not change) gives it back to that control, even where a new line of the same name now
// stands at its rank.
TEST(Focus, ARebuildGivesTheFocusBackToTheControlItLeftInPlace) {
  for (const bool header : {true, false}) {
    SCOPED_TRACE(header ? "header" : "line kept");
    Window w;
    auto* box = new QWidget(&w.window);
    auto* column = new QVBoxLayout(box);
    w.layout->addWidget(box);
    auto* refresh = new QPushButton("Actualiser", box);
    refresh->setObjectName("refresh");
    column->addWidget(refresh);
    auto line = [&](int at) {
      auto* b = new QPushButton("Voir le run", box);
      b->setObjectName("line");
      column->insertWidget(at, b);
      b->show();
      return b;
    };
    QPushButton* kept = line(1);
    QPushButton* gone = line(2);
    w.show();
    QWidget* focused = header ? static_cast<QWidget*>(refresh) : kept;
    focused->setFocus(Qt::TabFocusReason);
    {
      const Focus::Keeper keep(box);
      Layouts::retire(gone);
      line(1);
    }
    EXPECT_EQ(QApplication::focusWidget(), focused);
    // No later turn takes it elsewhere.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), focused);
  }
}

}  // namespace
