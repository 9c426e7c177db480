#pragma once
// A list beside a pane (notes, products, cost targets): off the window's edges like the pane,
// its rows with air between them, as a sidebar list has.
#include "app/widgets/Focus.h"
#include "app/widgets/Look.h"

#include <QListView>
#include <QListWidget>
#include <QMargins>
#include <QPainter>
#include <QStyledItemDelegate>

namespace veldin::ListPane {

// The room between the list and the window's edges, and the extra height of each row.
inline constexpr int margin = 12;
inline constexpr int rowSpacing = 8;

// The margins of the list's holder: left, top and bottom; the divider beside it is its right edge.
inline QMargins offEdges() { return {margin, margin, 0, margin}; }

// The rows' delegate: each row is `rowSpacing` taller than its content. A list that draws its
// rows itself derives from it.
class SpacedRows : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(s.height() + rowSpacing);
    return s;
  }
};

// The plate under a chosen row that a list's own delegate draws: the selection's colour at a
// quarter, so that the frame of the row the keyboard is on (the selection's full colour) shows
// on it.
inline void paintChosen(QPainter* painter, const QStyleOptionViewItem& option) {
  if (option.state & QStyle::State_Selected)
    painter->fillRect(option.rect, withAlpha(option.palette.color(QPalette::Highlight), 0.25));
}

// A list whose rows only the user chooses: the focus arriving in it (by Tab, a sheet closing, the
// window activated again) leaves no row under it when none is chosen, and the first Down chooses
// the first row. Until a row is under the keyboard, the focus frame goes around the whole list,
// which holds the keyboard; its rows' delegate frames the row that is.
class ChosenByUser : public QListView {
 public:
  using QListView::QListView;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    const bool chosen = selectionModel() && selectionModel()->hasSelection();
    QListView::focusInEvent(event);
    viewport()->update();
    if (chosen || !selectionModel()) return;
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListView::focusOutEvent(event);
    viewport()->update();
  }
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QListView::currentChanged(current, previous);
    // The list's frame gives way to the row's, and comes back when no row is left under it.
    if (current.isValid() != previous.isValid()) viewport()->update();
  }
  void paintEvent(QPaintEvent* event) override {
    QListView::paintEvent(event);
    if (currentIndex().isValid() || !Focus::shows(this)) return;
    QPainter painter(viewport());
    Focus::paintRing(painter, QRectF(viewport()->rect()), this);
  }
};

// A list in sections: its headers are rows that cannot be chosen, and the arrow keys, Home, End
// and the page keys go from row to row over them (at the first row, Up stays there). The focus
// arriving still puts the current row on the first header, so that it chooses no row by itself.
class SectionedList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    focusing_ = true;
    QListWidget::focusInEvent(event);
    focusing_ = false;
  }

  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const QModelIndex from = currentIndex();
    QModelIndex to = QListWidget::moveCursor(action, modifiers);
    if (focusing_) return to;
    const bool down = action == MoveDown || action == MoveNext || action == MovePageDown || action == MoveHome;
    while (to.isValid() && !(model()->flags(to) & Qt::ItemIsSelectable))
      to = model()->index(to.row() + (down ? 1 : -1), 0);
    return to.isValid() ? to : from;
  }

 private:
  bool focusing_ = false;
};

}  // namespace veldin::ListPane
