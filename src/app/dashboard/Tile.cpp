/*
 * Paints the board's cards and fills them. Card draws a rounded frame and hands out its layout;
 * Panel sets a title above one such card, and Tile is itself a card, filled from its Face. A tile
 * is built once and has no way to change its Face, so a new figure needs a new tile. A Face with
 * an action turns the whole tile into a button, for the mouse and the keyboard alike.
 */
#include "app/dashboard/Tile.h"

#include "app/dashboard/BoardParts.h"
#include "app/widgets/Clickable.h"
#include "app/widgets/Focus.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Look.h"
#include "kit/AppIdentity.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veldin {

// Orange and secondary come from the given look, the others from Look itself. The switch has no
// default, so a compiler that checks enum switches can point out a tint that was added and not
// handled; `none` is drawn as secondary.
QColor tintColor(BoardParts::Tint tint, const Look& look) {
  switch (tint) {
    case BoardParts::Tint::ok: return Look::ok();
    case BoardParts::Tint::ko: return Look::ko();
    case BoardParts::Tint::orange: return look.orange;
    case BoardParts::Tint::accent: return Look::accent();
    case BoardParts::Tint::none:
    case BoardParts::Tint::secondary: break;
  }
  return look.secondary;
}

Card::Card(QWidget* parent) : QFrame(parent), body_(new QVBoxLayout(this)) {
  body_->setContentsMargins(16, 16, 16, 16);
  body_->setSpacing(4);
}

// Replaces QFrame's own painting. The look is read at each paint, so none is stored that could
// grow stale.
void Card::paintEvent(QPaintEvent*) {
  const Look look = Look::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Half a pixel in on each side, so that the outline, 1 wide, lies fully inside the widget. On a
  // card 200 wide the path runs from 0.5 to 199.5 and its line covers 0 to 1 and 199 to 200.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  p.fillPath(path, look.card);
  p.setPen(QPen(withAlpha(look.secondary, 0.2), 1));
  p.drawPath(path);
  // A tile with an action is a Tab stop: the keyboard focus shows on its outline.
  if (Focus::shows(this)) Focus::paintRing(p, QRectF(rect()), this, 12);
}

Panel::Panel(const QString& title, QWidget* content, QWidget* parent, int bleed) : QWidget(parent), content_(content) {
  setObjectName(QStringLiteral("panel"));
  setAccessibleName(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  title_ = Label::make(title, this,
                       {.text = TextStyle::title3, .weight = QFont::Bold, .name = QStringLiteral("panel.title")});
  layout->addWidget(title_);
  auto* card = new Card(this);
  // Only the sides give way: from Card's 16, a bleed of 6 leaves 10 left and right, and 16 above
  // and below. A bleed over 16 would turn the side margins negative.
  const QMargins m = card->body()->contentsMargins();
  card->body()->setContentsMargins(m.left() - bleed, m.top(), m.right() - bleed, m.bottom());
  card->body()->addWidget(content);
  layout->addWidget(card);
}

QString Panel::title() const { return title_->text(); }

QColor Tile::tint() { return qim::AppIdentity::veldin().accent; }

// The parameter is moved from in the initialiser list, so the body reads `face_` only.
Tile::Tile(Face face, QWidget* parent) : Card(parent), face_(std::move(face)) {
  setObjectName(QStringLiteral("tile"));
  setAccessibleName(face_.title);
  // The 32 matches the card's margins, 16 above and 16 below, which leaves at least 92 for the
  // content.
  setMinimumHeight(92 + 32);
  const QColor tint = face_.status.value_or(Tile::tint());

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->setContentsMargins(0, 0, 0, 2);
  auto* badge = new QLabel(this);
  badge->setObjectName(QStringLiteral("tile.badge"));
  badge->setFixedSize(28, 28);
  badge->setAlignment(Qt::AlignCenter);
  Icons::set(badge, BoardParts::icon(face_.title), 16, Tint::fixed(tint));
  // The name must carry the alpha: the plain form of name() drops it, and the badge would be
  // filled with the full tint, the same colour as its symbol.
  badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 7px; }")
                           .arg(withAlpha(tint, 0.14).name(QColor::HexArgb)));
  header->addWidget(badge);
  // A narrow tile ends its title with "…" (the whole title in its tooltip), never mid-word.
  auto* title = new ElidedLabel(face_.title, this);
  title->setObjectName(QStringLiteral("tile.title"));
  title->setFont(styleFont(TextStyle::callout));
  Tint::set(title, Tint::secondary);
  // The title takes the row's free room itself (a stretch beside it would share the room and
  // cut it early); the dot stays at the end.
  header->addWidget(title, 1);
  if (face_.status) {
    auto* dot = new QLabel(this);
    dot->setObjectName(QStringLiteral("tile.dot"));
    dot->setFixedSize(7, 7);
    dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 3px; }").arg(face_.status->name()));
    header->addWidget(dot);
  }
  body()->addLayout(header);

  body()->addWidget(Label::make(
      face_.value, this, {.text = TextStyle::figure, .weight = QFont::DemiBold, .name = QStringLiteral("tile.value")}));

  if (face_.trend) {
    const BoardParts::TrendLine t = BoardParts::trendLine(*face_.trend, face_.unit, face_.goodWhenUp);
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    auto* arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("tile.trend.icon"));
    // A function of the look rather than a fixed colour, shared by arrow and text so that they
    // match. It copies the tint, because `t` ends with this block.
    const Tint::Pick colour = [c = t.colour](const Look& l) { return tintColor(c, l); };
    Icons::set(arrow, t.symbol, 12, colour);
    auto* text =
        Label::make(t.text, this, {.text = TextStyle::caption, .tint = colour, .name = QStringLiteral("tile.trend")});
    row->addWidget(arrow);
    row->addWidget(text);
    row->addStretch(1);
    body()->addLayout(row);
  }
  if (face_.note) {
    auto* note = Label::make(
        *face_.note, this,
        {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("tile.note"), .wrap = true});
    // Room for two lines: a line spacing of 15 gives 32. A longer note is cut there and does not
    // make the tile taller.
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
    body()->addWidget(note);
  }
  // Takes the spare height, so the content stays at the top of a tile that is stretched.
  body()->addStretch(1);
  // Without an action the tile takes no focus, so Tab passes over it.
  if (face_.action) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }
}

// The click counts on release, and only with the pointer still over the tile: sliding off before
// letting go cancels it.
void Tile::mouseReleaseEvent(QMouseEvent* event) {
  if (face_.action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    face_.action();
    return;
  }
  Card::mouseReleaseEvent(event);
}

// Other keys go on to the base class, which leaves them to the parent widgets.
void Tile::keyPressEvent(QKeyEvent* event) {
  if (face_.action && isClickKey(event)) {
    face_.action();
    return;
  }
  Card::keyPressEvent(event);
}

}  // namespace veldin
