#include "kit/Appearance.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace qim {

Appearance Appearance::light() {
  return Appearance{false, QColor(0x80, 0x80, 0x85), QColor(Qt::white), false};
}

Appearance Appearance::darkAppearance() {
  return Appearance{true, QColor(0x98, 0x98, 0x9D), QColor(0x1E, 0x1E, 0x1E), false};
}

Appearance Appearance::forDark(bool dark) { return dark ? darkAppearance() : light(); }

QColor Appearance::primary() const { return dark ? QColor(0xEB, 0xEB, 0xF0) : QColor(0x1D, 0x1D, 0x1F); }

QColor Appearance::window() const { return dark ? QColor(0x2B, 0x2B, 0x2D) : QColor(0xEC, 0xEC, 0xEE); }

QPalette Appearance::palette() const {
  QPalette p;
  const QColor text = primary();
  // Every group, the disabled one included: a role it lacked would take Qt's light default
  // (a disabled button drawn light on the dark page).
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, window());
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Base, textBackground);
    p.setColor(group, QPalette::AlternateBase, dark ? QColor(0x26, 0x26, 0x28) : QColor(0xF5, 0xF5, 0xF7));
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::Button, dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xFA, 0xFA, 0xFA));
    p.setColor(group, QPalette::BrightText, dark ? QColor(Qt::white) : QColor(Qt::black));
    p.setColor(group, QPalette::PlaceholderText, secondary);
    p.setColor(group, QPalette::ToolTipBase, textBackground);
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::Light, dark ? QColor(0x48, 0x48, 0x4A) : QColor(Qt::white));
    p.setColor(group, QPalette::Midlight, dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xE0, 0xE0, 0xE2));
    p.setColor(group, QPalette::Mid, dark ? QColor(0x2E, 0x2E, 0x30) : QColor(0xC0, 0xC0, 0xC4));
    p.setColor(group, QPalette::Dark, dark ? QColor(0x1A, 0x1A, 0x1C) : QColor(0x9A, 0x9A, 0x9E));
    p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, dark ? 160 : 90));
    p.setColor(group, QPalette::Highlight, QColor(0x2F, 0x6F, 0xE0));
    p.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(group, QPalette::Link, dark ? QColor(0x5A, 0x9C, 0xFF) : QColor(0x1A, 0x5F, 0xD0));
  }
  p.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
  p.setColor(QPalette::Disabled, QPalette::Text, secondary);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
  return p;
}

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

QFont scaledFont(const QFont& base, double ratio, QFont::Weight weight) {
  QFont font = base;
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * ratio);
  else
    font.setPixelSize(std::max(1, int(font.pixelSize() * ratio)));
  font.setWeight(weight);
  return font;
}

QFont::Weight semiboldWeight(const QFont& font) {
  static QHash<QString, QFont::Weight> byFamily;
  // The family the font is drawn with, not the name it asks for (often an alias).
  const QString family = QFontInfo(font).family();
  if (auto it = byFamily.constFind(family); it != byFamily.constEnd()) return *it;
  // DemiBold is drawn with the bold face when the family has one and no face as near to DemiBold
  // (a face at Medium is as near: which of the two is taken is not ours to know). An italic face
  // counts too: seldom without its upright one, and it only keeps DemiBold.
  bool bold = false, nearer = false;
  for (const QString& style : QFontDatabase::styles(family)) {
    const int weight = QFontDatabase::weight(family, style);
    bold = bold || weight == QFont::Bold;
    nearer = nearer || (weight >= QFont::Medium && weight < QFont::Bold);
  }
  const QFont::Weight weight = bold && !nearer ? QFont::Bold : QFont::DemiBold;
  byFamily.insert(family, weight);
  return weight;
}

void applyAppearance(QWidget* root, const Appearance& appearance) {
  if (!root) return;
  root->setPalette(appearance.palette());
  if (auto* themed = dynamic_cast<Themed*>(root)) themed->setAppearance(appearance);
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* themed = dynamic_cast<Themed*>(child)) themed->setAppearance(appearance);
}

namespace {

class WindowDresser final : public QObject {
 public:
  explicit WindowDresser(QWidget* root) : QObject(root), root_(root) { qApp->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    // A window given a palette on purpose (a snapshot's frame, a tooltip) keeps it.
    if (!window->isWindow() || window == root_ || window->testAttribute(Qt::WA_SetPalette)) return false;
    const QWidget* owner = window->parentWidget() ? window->parentWidget() : root_.data();
    if (!owner) return false;
    applyAppearance(window, Appearance::forDark(isDark(owner->palette())));
    return false;
  }

 private:
  QPointer<QWidget> root_;
};

}  // namespace

void dressNewWindows(QWidget* root) {
  if (root && qApp) new WindowDresser(root);
}

}  // namespace qim
