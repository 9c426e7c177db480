/*
 * Builds the small widgets that insight screens share, each created under the parent given and
 * returned for the caller to wire up. The state pages come as one stack with its busy, empty and
 * list pages, and the caller switches between them.
 */
#include "app/insights/InsightWidgets.h"

#include "app/widgets/Controls.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Look.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QToolButton>

namespace veldin::Insight {

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setAccessibleName(text);
  Icons::set(b, icon);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return b;
}


namespace {
class Chip final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(palette().color(QPalette::WindowText), 0.14));
    // The half-pixel inset keeps the smoothed edge inside the widget; a radius of half the height
    // makes the ends round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Ended before the label paints its text: two painters cannot be active on one widget.
    p.end();
    QLabel::paintEvent(event);
  }
};
}  // namespace

QLabel* chip(const QString& text, QWidget* parent) {
  auto* l = new Chip(parent);
  // Otherwise QLabel would guess the format and could render a text containing tags as rich text.
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setFont(styleFont(TextStyle::caption));
  l->setContentsMargins(6, 1, 6, 1);
  return l;
}

StatePages statePages(QWidget* parent, const QString& prefix, const QString& listName) {
  StatePages pages;
  pages.stack = new QStackedWidget(parent);
  pages.busy = busyPage(pages.stack, prefix + QStringLiteral(".busy"));
  pages.empty = new EmptyState(pages.stack);
  pages.empty->setObjectName(prefix + QStringLiteral(".empty"));
  pages.list = new QScrollArea(pages.stack);
  pages.list->setObjectName(prefix + QStringLiteral(".list"));
  pages.list->setAccessibleName(listName);
  pages.list->setWidgetResizable(true);
  pages.list->setFrameShape(QFrame::NoFrame);
  // The first page added becomes the current one, so the stack starts on busy.
  pages.stack->addWidget(pages.busy);
  pages.stack->addWidget(pages.empty);
  pages.stack->addWidget(pages.list);
  return pages;
}

}  // namespace veldin::Insight
