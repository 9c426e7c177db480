/*
 * Empties and refills parts of a page without deleting a widget that may still be handling an
 * event, and builds the rows that hold controls. Clearing a layout and swapping a scroll area's
 * content both hand the old widgets to the same deferred deletion. The reflowing row keeps two
 * items, texts and controls; one placement function serves both its height calculation and its
 * actual geometry, so the height it asks for matches what it lays out.
 */
#include "app/widgets/Layouts.h"

#include "app/widgets/Focus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace veldin::Layouts {

void retire(QWidget* widget) {
  // An area that held nothing gives null from takeWidget(), and there is nothing to do.
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

void swapContent(QScrollArea* area, QWidget* content, bool keepScroll) {
  // Lives until the function returns: it is built while the old content is still in the area and
  // destroyed once the new content is in place and scrolled.
  const Focus::Keeper keep(area);
  // Read before the old widget is taken out, since the bar's range and value follow the content.
  const int scrolled = keepScroll ? area->verticalScrollBar()->value() : 0;
  // A control of the old content may be what asked for this: it goes on a later turn.
  retire(area->takeWidget());
  area->setWidget(content);
  // The bar clamps the value to its range, so shorter content ends up at its own bottom.
  area->verticalScrollBar()->setValue(scrolled);
}

void clear(QLayout* layout) {
  // Counted first: a form layout warns when asked for an item it does not have.
  while (layout->count() > 0) {
    QLayoutItem* item = layout->takeAt(0);
    if (!item) break;
    if (QWidget* w = item->widget()) retire(w);
    // A nested layout is its own item.
    if (QLayout* l = item->layout()) clear(l);
    // For a widget this deletes only the wrapping item; for a nested layout it deletes the layout
    // itself, which the recursive call has just emptied.
    delete item;
  }
}

QHBoxLayout* row(int spacing) {
  // Made without a parent: the caller has to add it to a layout or set it on a widget.
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  // Never 0: controls that touch read as one.
  layout->setSpacing(std::max(1, spacing));
  return layout;
}

QHBoxLayout* bar(const QMargins& margins, int spacing) {
  QHBoxLayout* layout = row(spacing);
  layout->setContentsMargins(margins);
  return layout;
}

QHBoxLayout* labelled(QLabel* label, QWidget* control) {
  QHBoxLayout* layout = row();
  label->setBuddy(control);
  layout->addWidget(label);
  layout->addWidget(control);
  return layout;
}

namespace {

// An item's height at `width`, for the texts whose lines wrap as for those that do not.
int heightAt(const QLayoutItem* item, int width) {
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

}  // namespace

ReflowRow::ReflowRow(QWidget* parent, QLayout* texts, QLayout* controls, int spacing, int lineGap)
    : QLayout(parent), lineGap_(lineGap) {
  setSpacing(spacing);
  // The order gives the roles: addItem() fills the texts' place first, then the controls'.
  addItem(texts);
  addItem(controls);
}

// The items belong to this layout. Index 0 is enough for both, as the controls move down to it
// once the texts are taken.
ReflowRow::~ReflowRow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void ReflowRow::addItem(QLayoutItem* item) {
  // Makes the nested layout a child of this one, so that its widgets get the same parent widget.
  if (QLayout* l = item->layout()) addChildLayout(l);
  if (!texts_) texts_ = item;
  else if (!controls_) controls_ = item;
  else {
    qWarning("ReflowRow holds texts and controls only");
    // Ownership came with the call, so an item that finds no place is deleted here.
    delete item;
    return;
  }
  invalidate();
}

QList<QLayoutItem*> ReflowRow::parts() const {
  QList<QLayoutItem*> out;
  for (QLayoutItem* item : {texts_, controls_})
    if (item) out << item;
  return out;
}

int ReflowRow::count() const { return int(parts().size()); }

QLayoutItem* ReflowRow::itemAt(int index) const {
  const QList<QLayoutItem*> all = parts();
  return index >= 0 && index < all.size() ? all[index] : nullptr;
}

QLayoutItem* ReflowRow::takeAt(int index) {
  QLayoutItem* item = itemAt(index);
  if (!item) return nullptr;
  (item == texts_ ? texts_ : controls_) = nullptr;
  // The caller owns the item from here on; still a child, a layout would also be deleted along
  // with this one.
  if (QLayout* l = item->layout(); l && l->parent() == this) l->setParent(nullptr);
  invalidate();
  return item;
}

bool ReflowRow::sideBySide(int width) const {
  if (!texts_ || !controls_) return true;
  const QMargins m = contentsMargins();
  // With texts 200 wide, a spacing of 12, controls 90 wide and margins of 10 on each side, 322 is
  // the narrowest width that fits; at 321 the controls drop below.
  return texts_->sizeHint().width() + spacing() + controls_->sizeHint().width() <= width - m.left() - m.right();
}

QSize ReflowRow::sizeHint() const {
  const QMargins m = contentsMargins();
  QSize size;
  for (QLayoutItem* item : parts()) {
    const QSize s = item->sizeHint();
    size = {size.width() + (size.width() > 0 ? spacing() : 0) + s.width(), std::max(size.height(), s.height())};
  }
  return size.grownBy(m);
}

QSize ReflowRow::minimumSize() const {
  // Stacked, the row needs only the wider of the texts and the controls.
  QSize size(0, 0);
  for (QLayoutItem* item : parts()) size = size.expandedTo(item->minimumSize());
  return size.grownBy(contentsMargins());
}

std::pair<QRect, QRect> ReflowRow::place(const QRect& inner) const {
  // Controls wider than the row are cut to its width, so they do not stick out past its left edge.
  const QSize controls = controls_->sizeHint().boundedTo(QSize(inner.width(), QWIDGETSIZE_MAX));
  const QMargins m = contentsMargins();
  // sideBySide() takes the margins off again, so they are added back to the inner width.
  if (sideBySide(inner.width() + m.left() + m.right())) {
    // Both centred on the row's height, the controls against its right edge.
    const int textsWidth = inner.width() - controls.width() - spacing();
    const int textsHeight = heightAt(texts_, textsWidth);
    // heightForWidth() passes a height of 0 and gets the natural height; setGeometry() passes the
    // real one, and the parts are centred in it. Texts 40 high and controls 24 high in 60 start at
    // 10 and 18.
    const int height = std::max(inner.height(), std::max(textsHeight, controls.height()));
    return {QRect(inner.left(), inner.top() + (height - textsHeight) / 2, textsWidth, textsHeight),
            QRect(inner.right() + 1 - controls.width(), inner.top() + (height - controls.height()) / 2,
                  controls.width(), controls.height())};
  }
  const int textsHeight = heightAt(texts_, inner.width());
  return {QRect(inner.left(), inner.top(), inner.width(), textsHeight),
          QRect(inner.right() + 1 - controls.width(), inner.top() + textsHeight + lineGap_, controls.width(),
                controls.height())};
}

int ReflowRow::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  if (!texts_ || !controls_) {
    const QLayoutItem* only = texts_ ? texts_ : controls_;
    return (only ? heightAt(only, width - m.left() - m.right()) : 0) + m.top() + m.bottom();
  }
  const QRect inner(0, 0, width - m.left() - m.right(), 0);
  const auto [texts, controls] = place(inner);
  // QRect::bottom() is the last row inside, hence the 1. Stacked texts of 40, a gap of 6 and
  // controls of 24 end at 69, which gives 70 before the margins.
  return std::max(texts.bottom(), controls.bottom()) + 1 + m.top() + m.bottom();
}

void ReflowRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  if (!texts_ || !controls_) {
    for (QLayoutItem* item : parts()) item->setGeometry(rect.marginsRemoved(contentsMargins()));
    return;
  }
  const auto [texts, controls] = place(rect.marginsRemoved(contentsMargins()));
  texts_->setGeometry(texts);
  controls_->setGeometry(controls);
}

}  // namespace veldin::Layouts
