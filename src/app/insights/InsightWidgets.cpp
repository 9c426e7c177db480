#include "app/insights/InsightWidgets.h"

#include "app/widgets/Controls.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Look.h"
#include "app/widgets/Palette.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QToolButton>

namespace veldin::Insight {

QFont font(Style style, bool bold, bool mono) {
  QFont f = mono ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
  const double base = QFont().pointSizeF() > 0 ? QFont().pointSizeF() : 10.0;
  double ratio = 1.0;
  switch (style) {
    case Style::caption: ratio = 0.85; break;
    case Style::caption2: ratio = 0.78; break;
    case Style::callout: ratio = 0.95; break;
    case Style::headline: ratio = 1.0; bold = true; break;
    case Style::title2: ratio = 1.55; break;
  }
  f.setPointSizeF(base * ratio);
  f.setBold(bold);
  return f;
}

QColor red() { return QColor(0xe5, 0x3a, 0x32); }
QColor green() { return QColor(0x2f, 0xa8, 0x4f); }
QColor orange() { return Palette::orange(); }
QColor purple() { return QColor(0xa0, 0x55, 0xd6); }
QColor blue() { return QColor(0x1f, 0x7a, 0xe0); }

QLabel* label(const QString& text, QWidget* parent, Style style, bool selectable) {
  auto* l = new Label(text, parent);
  l->setWordWrap(true);
  l->setFont(Insight::font(style));
  if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return l;
}

QLabel* screenTitle(const QString& text, QWidget* parent) {
  return veldin::screenTitle(text, parent, QStringLiteral("screen.title"));
}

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
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.end();
    QLabel::paintEvent(event);
  }
};
}  // namespace

QLabel* chip(const QString& text, QWidget* parent) {
  auto* l = new Chip(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setFont(styleFont(TextStyle::caption));
  l->setContentsMargins(6, 1, 6, 1);
  return l;
}

QWidget* busy(QWidget* parent, const QString& name) {
  auto* box = new QWidget(parent);
  box->setObjectName(name);
  auto* layout = new QHBoxLayout(box);
  layout->addStretch(1);
  auto* bar = new QProgressBar(box);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumWidth(160);
  bar->setAccessibleName(QStringLiteral("Chargement"));
  layout->addWidget(bar);
  layout->addStretch(1);
  return box;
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
  pages.stack->addWidget(pages.busy);
  pages.stack->addWidget(pages.empty);
  pages.stack->addWidget(pages.list);
  return pages;
}

}  // namespace veldin::Insight
