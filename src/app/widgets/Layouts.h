#pragma once
// Screens rebuild parts of their pages from the data they show; their bars and rows of controls
// are made here, so that each gets its room between controls.
#include <QLayout>
#include <QMargins>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QWidget;

namespace veldin::Layouts {

// The room between two controls of a row: a bar's buttons, a label and its control.
inline constexpr int controlGap = 8;

// Empties a layout, nested layouts included: its widgets leave the window at once (nothing finds
// the old rows beside the new ones) and are deleted once control is back in the event loop (a
// button may be the one whose click asked for this).
void clear(QLayout* layout);

// Takes a replaced widget out of its window at once (a search by name no longer finds it) and
// deletes it once control is back in the event loop, for the same reason.
void retire(QWidget* widget);

// Shows `content` in the scroll area in place of what it held, which is retired: the control
// with the keyboard focus hands it to its match in the new content, and the view stays where the
// user scrolled it (or goes to the top when `keepScroll` is false).
void swapContent(QScrollArea* area, QWidget* content, bool keepScroll = true);

// A row of controls with its own spacing. A nested layout left to itself takes its parent's
// spacing, and a parent set to 0 would put the controls edge to edge.
QHBoxLayout* row(int spacing = controlGap);
// A screen's header or a sheet's button bar: a row with its margins.
QHBoxLayout* bar(const QMargins& margins, int spacing = controlGap);
// A label and its control side by side; the label names the control (its buddy).
QHBoxLayout* labelled(QLabel* label, QWidget* control);

// A row of a list: its texts on the left, its controls against the right edge. Where the row is
// too narrow for both whole side by side, the controls go on a line of their own under the texts,
// still against the right edge, and the texts take the whole width: the row never asks for more
// than the wider of the two, and its height follows its width.
class ReflowRow final : public QLayout {
 public:
  // `spacing` between texts and controls side by side; `lineGap` above the controls' own line.
  ReflowRow(QWidget* parent, QLayout* texts, QLayout* controls, int spacing, int lineGap);
  ~ReflowRow() override;
  ReflowRow(const ReflowRow&) = delete;
  ReflowRow& operator=(const ReflowRow&) = delete;

  // Whether a row this wide shows its controls beside the texts.
  bool sideBySide(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  QList<QLayoutItem*> parts() const;
  // With both parts: the texts' rectangle and the controls' in `inner` (the row less its margins).
  std::pair<QRect, QRect> place(const QRect& inner) const;

  QLayoutItem* texts_ = nullptr;
  QLayoutItem* controls_ = nullptr;
  int lineGap_;
};

}  // namespace veldin::Layouts
