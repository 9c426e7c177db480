/*
 * Builds the labels, sections, fonts and tooltips that share one plain look. The font helpers read
 * the size the widget has when called, so a later change of its font does not rescale them, while
 * the caption colour goes through Tint and follows the look.
 */
#include "app/widgets/OrvoStyle.h"

#include "app/widgets/Label.h"
#include "app/widgets/Palette.h"
#include "app/widgets/Tint.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace veldin::OrvoStyle {

QColor red() { return QColor(215, 48, 39); }
QColor orange() { return Palette::orange(); }
QColor green() { return QColor(46, 150, 72); }

QLabel* label(const QString& text, QWidget* parent, const QString& name) {
  auto* l = new Label(text, parent);
  if (!name.isEmpty()) {
    l->setObjectName(name);
    l->setAccessibleName(name);
  }
  return l;
}

QLabel* captionLabel(const QString& text, QWidget* parent, const QString& name) {
  auto* l = label(text, parent, name);
  l->setWordWrap(true);
  // Computed from the label once it has its parent. The factor applies to the current size, so a
  // second pass would shrink the text again: 10 points, then 8.5, then 7.2.
  l->setFont(caption(l));
  Tint::set(l, Tint::secondary);
  return l;
}

QGroupBox* section(const QString& title, QWidget* parent, const QString& name) {
  auto* box = new QGroupBox(title, parent);
  if (!name.isEmpty()) box->setObjectName(name);
  box->setAccessibleName(title);
  return box;
}



QFont caption(const QWidget* widget) {
  QFont f = widget->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  return f;
}

QFont callout(const QWidget* widget) {
  QFont f = widget->font();
  f.setPointSizeF(f.pointSizeF() * 0.93);
  return f;
}

QFont mono(const QWidget* widget, double scale) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Only the size comes from the widget; family, weight and slant are those of the system's fixed
  // font.
  f.setPointSizeF(widget->font().pointSizeF() * scale);
  return f;
}

QString plainTip(const QString& text) {
  // An empty text stays empty, since the wrapped paragraph would count as a tooltip to show.
  if (text.isEmpty()) return {};
  // Qt renders a tooltip that looks like rich text as HTML: escape it and keep the line ends.
  return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace veldin::OrvoStyle
