#pragma once
// Where Tab and Shift+Tab take the keyboard focus from a multi-line text field of a form, in
// its window made active; and whether either wrote in the field (a field that keeps the keys
// traps the keyboard: a tab lands in the text and the focus stays).
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

namespace veldin::test {

struct TabMoves {
  QWidget* forward = nullptr;  // after Tab
  QWidget* back = nullptr;     // after Shift+Tab
  bool wrote = false;
};

inline TabMoves tabFrom(QPlainTextEdit* field) {
  QWidget* window = field->window();
  window->show();
  QApplication::setActiveWindow(window);
  if (!QTest::qWaitForWindowActive(window)) return {};
  TabMoves moves;
  const QString before = field->toPlainText();
  field->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(field, Qt::Key_Tab);
  moves.forward = QApplication::focusWidget();
  field->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
  moves.back = QApplication::focusWidget();
  moves.wrote = field->toPlainText() != before;
  return moves;
}

}  // namespace veldin::test
