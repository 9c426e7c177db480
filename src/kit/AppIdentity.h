#pragma once
// The identity of a family app (name, accent colour, background texture), the texture view that
// draws the faint pattern, and the backdrop that puts texture, background and accent strip
// behind any content.
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include "kit/Appearance.h"
#include "kit/Raw.h"

#include <optional>

class QPainter;

namespace qim {

struct AppIdentity {
  // Declaration order is the order of allTextures().
  enum class Texture { notch, notebook, blueprint, filmStrip, dots, ledger, bubbles, morph };

  QString name;
  QColor accent;
  Texture texture = Texture::notch;

  static const AppIdentity& tobrin();
  static const AppIdentity& wesk();
  static const AppIdentity& veldin();
  static const AppIdentity& ulmara();
  static const AppIdentity& dorvik();
  static const AppIdentity& pellory();
  static const AppIdentity& zarni();
  static const AppIdentity& brommel();
  // The eight, Tobrin to Brommel (Dorvik's ledger comes before Pellory's dots).
  static const QList<AppIdentity>& all();
  static const QList<Texture>& allTextures();
};

QString rawValue(AppIdentity::Texture texture);
template <>
std::optional<AppIdentity::Texture> fromRaw<AppIdentity::Texture>(const QString& text);

// One shape of a texture element, kept as geometry so that it can be checked without pixels.
struct TextureShape {
  enum class Kind { line, circle, roundedRect, polyline };
  Kind kind = Kind::line;
  QList<QPointF> points;  // line: its two ends; polyline: its points
  QRectF rect;            // circle: its bounds; roundedRect: the rectangle
  double radius = 0;      // circle: radius; roundedRect: corner size
};

// One element of a texture: every shape in one path, stroked or filled once, so that shapes of
// one element never darken each other where they overlap.
struct TextureElement {
  enum class Paint { faint, mid, accent };
  QList<TextureShape> shapes;
  Paint paint = Paint::faint;
  std::optional<double> strokeWidth;  // none: filled

  // Non-zero winding (QPainterPath's default is odd-even), rounded corners through addRoundedRect.
  QPainterPath path() const;
};

// The elements of a texture over an area of `size` points, origin at the top-left, in order.
QList<TextureElement> elements(AppIdentity::Texture texture, QSizeF size);
// faint: secondary at 0.26; mid: secondary at 0.4; accent: the identity's accent at 0.32.
QColor paintColor(TextureElement::Paint paint, const AppIdentity& identity, const Appearance& appearance);

// Fills the space it is given with an identity's texture; nothing at all when transparency is
// reduced.
class AppTexture : public QWidget, public Themed {
  Q_OBJECT
 public:
  explicit AppTexture(AppIdentity identity, Appearance appearance = Appearance::light(),
                      QWidget* parent = nullptr);

  const AppIdentity& identity() const { return identity_; }
  const Appearance& appearance() const { return appearance_; }
  void setAppearance(const Appearance& appearance) override;

  static void draw(const AppIdentity& identity, QPainter& painter, QSizeF size,
                   const Appearance& appearance = Appearance::light());

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIdentity identity_;
  Appearance appearance_;
};

// Content on an identity's backdrop: the background colour, the texture over it (not when
// transparency is reduced) and, in front of the content, an 8-point strip of the accent along
// the top edge. Without a background colour of its own it takes the appearance's text background.
class AppBackdrop : public QWidget, public Themed {
  Q_OBJECT
 public:
  explicit AppBackdrop(AppIdentity identity, std::optional<QColor> background = std::nullopt,
                       Appearance appearance = Appearance::light(), QWidget* parent = nullptr);

  // Puts `content` on the backdrop (the backdrop takes it); replaces any earlier content.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  QWidget* strip() const { return strip_; }
  // The colour filled behind the texture.
  QColor background() const { return background_.value_or(appearance_.textBackground); }
  const AppIdentity& identity() const { return identity_; }
  void setAppearance(const Appearance& appearance) override;

  static constexpr int stripHeight = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  AppIdentity identity_;
  std::optional<QColor> background_;
  Appearance appearance_;
  QWidget* content_ = nullptr;
  QWidget* strip_ = nullptr;
};

}  // namespace qim
