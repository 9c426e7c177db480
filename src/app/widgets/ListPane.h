#pragma once
// A list beside a pane (notes, products, cost targets): off the window's edges like the pane,
// its rows with air between them, as a sidebar list has.
#include <QMargins>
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

}  // namespace veldin::ListPane
