/*
 * Paints one line of text as a glyph path filled with the calm gradient, then with the alert
 * gradient over it at `opacity_`. `setAttention` moves that opacity through `fade_`, whose every
 * new value asks for a repaint.
 */
#include "app/widgets/Greeting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace veldin {

namespace {

const QColor calm[] = {QColor(229, 149, 80), QColor(221, 112, 73), QColor(215, 77, 67)};
const QColor alert[] = {QColor(232, 96, 60), QColor(222, 78, 60), QColor(212, 59, 59)};

QLinearGradient gradient(const QColor (&colours)[3], const QRectF& r) {
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, colours[0]);
  g.setColorAt(0.5, colours[1]);
  g.setColorAt(1, colours[2]);
  return g;
}

}  // namespace

// The opacity starts at its final value, so a greeting made with attention shows the alert colours
// at once, without a fade.
Greeting::Greeting(QString text, bool attention, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), attention_(attention), opacity_(attention ? 1 : 0),
      fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("greeting"));
  setAccessibleName(text_);
  setAccessibleDescription(attention_ ? QStringLiteral("Quelque chose demande ton attention") : QString());
  fade_->setDuration(600);
  fade_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    opacity_ = v.toDouble();
    update();
  });
}

void Greeting::setText(QString text) {
  if (text_ == text) return;
  text_ = std::move(text);
  setAccessibleName(text_);
  // The size hint is measured from the text, so the layout has to ask for it again.
  updateGeometry();
  update();
}

void Greeting::setAttention(bool attention) {
  if (attention_ == attention) return;
  attention_ = attention;
  setAccessibleDescription(attention_ ? QStringLiteral("Quelque chose demande ton attention") : QString());
  fade_->stop();
  // Starting from the opacity on screen avoids a jump when a fade is reversed: turned back at 0.4,
  // it runs from 0.4 to 0.
  fade_->setStartValue(opacity_);
  fade_->setEndValue(attention_ ? 1.0 : 0.0);
  fade_->start();
}

QFont Greeting::lineFont() const {
  QFont f = font();
  // 60 × 96 / 72 = 80 at 96 dots per inch.
  f.setPixelSize(80);  // 60 points
  f.setBold(true);
  return f;
}

QSize Greeting::sizeHint() const {
  const QFontMetrics m(lineFont());
  return {m.horizontalAdvance(text_) + 4, m.height()};
}

void Greeting::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont f = lineFont();
  QPainterPath path;
  // `addText` places the baseline, hence the ascent as y.
  path.addText(QPointF(0, QFontMetrics(f).ascent()), f, text_);
  // The gradients span the glyphs' bounds, not the widget's, so a wider widget leaves the colours
  // unchanged.
  const QRectF r = path.boundingRect();
  p.fillPath(path, gradient(calm, r));
  if (opacity_ > 0) {
    p.setOpacity(opacity_);
    p.fillPath(path, gradient(alert, r));
  }
}

}  // namespace veldin
