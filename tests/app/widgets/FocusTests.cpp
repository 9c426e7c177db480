// The keyboard focus frame of the controls the style leaves bare, and the focus kept across a
// rebuild of a container's children.
#include "app/widgets/Clickable.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Layouts.h"
#include "app/Framed.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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

}  // namespace
