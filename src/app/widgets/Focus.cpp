#include "app/widgets/Focus.h"

#include "app/widgets/Icons.h"
#include "app/widgets/Look.h"
#include "kit/Appearance.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace veldin::Focus {

void paintRing(QPainter& painter, const QRectF& rect, const QWidget* widget, double radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(widget->palette().color(QPalette::Active, QPalette::Highlight), 2));
  painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
  painter.restore();
}

bool shows(const QWidget* widget) {
  return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool shows(const QStyleOption& option) {
  return option.state.testFlag(QStyle::State_HasFocus) && option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

void paintRingIfFocused(QWidget* widget) {
  if (!shows(widget)) return;
  QPainter painter(widget);
  paintRing(painter, QRectF(widget->rect()), widget);
}

namespace {

// Lets the widget paint, then draws the frame over it.
class Ring final : public QObject {
 public:
  Ring(QWidget* widget, QWidget* surface) : QObject(widget), widget_(widget), surface_(surface) {
    widget->installEventFilter(this);
    if (surface != widget) surface->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == widget_ && (type == QEvent::FocusIn || type == QEvent::FocusOut)) surface_->update();
    if (watched != surface_ || type != QEvent::Paint || painting_) return false;
    painting_ = true;
    QCoreApplication::sendEvent(surface_, event);
    painting_ = false;
    if (shows(widget_)) {
      QPainter painter(surface_);
      paintRing(painter, QRectF(surface_->rect()), widget_);
    }
    return true;
  }

 private:
  QWidget* widget_;
  QWidget* surface_;
  bool painting_ = false;
};

}  // namespace

void frame(QWidget* widget) {
  auto* area = qobject_cast<QAbstractScrollArea*>(widget);
  new Ring(widget, area ? area->viewport() : widget);
}

void textStop(QLabel* label) {
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setFocusPolicy(Qt::StrongFocus);
  label->setContentsMargins(6, 4, 6, 4);  // room for the frame around the text
  frame(label);
}

namespace {

// Scrolls the control the keyboard gives the focus to into view. Only a focus move the user
// makes by keyboard counts: one made while a press of Tab, Backtab or an arrow is delivered (the
// keys the library moves the focus with), or of Home or End (with which a list goes to its first
// or last row, Ctrl held or not), or by a shortcut. The focus passed on by a control
// disabled or hidden while it held it (a button that waits for its answer), or given back after
// a rebuild, scrolls nothing: the list stays where the user left it.
class KeepInView final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        homeOrEnd_ = key == Qt::Key_Home || key == Qt::Key_End;
        moving_ = homeOrEnd_ || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Left ||
                  key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
        // Over once the press has been delivered.
        if (moving_) QMetaObject::invokeMethod(this, [this] { moving_ = homeOrEnd_ = false; }, Qt::QueuedConnection);
        break;
      }
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        moving_ = homeOrEnd_ = false;
        break;
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) break;
        // Qt frames the control an arrow moves the focus to (as a Tab does), not one that Home or
        // End moves it to: the same keyboard move, the same frame.
        if (homeOrEnd_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
          widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        if (moving_ || reason == Qt::ShortcutFocusReason) bringIntoView(widget);
        break;
      }
      default: break;
    }
    return false;
  }

 private:
  static void bringIntoView(QWidget* now) {
    // Not for a click: a drag to select may follow it.
    if (!shows(now) || QGuiApplication::mouseButtons() != Qt::NoButton) return;
    for (QWidget* w = now->parentWidget(); w; w = w->parentWidget()) {
      auto* area = qobject_cast<QScrollArea*>(w);
      if (!area || !area->widget() || !area->widget()->isAncestorOf(now)) continue;
      const QRect r(now->mapTo(area->widget(), QPoint(0, 0)), now->size());
      const QSize view = area->viewport()->size();
      const int x = r.center().x();
      const int xMargin = std::min(r.width() / 2 + 4, view.width() / 2);
      // Taller than the view: its top.
      if (r.height() + 8 > view.height()) area->ensureVisible(x, r.top(), xMargin, std::min(50, view.height() / 2));
      else area->ensureVisible(x, r.center().y(), xMargin, r.height() / 2 + 4);
    }
  }

  bool moving_ = false;
  bool homeOrEnd_ = false;  // the press under way is one of these
};

}  // namespace

void keepInView() {
  constexpr auto kInstalled = "focus.keepInView";
  if (qApp->property(kInstalled).toBool()) return;
  qApp->setProperty(kInstalled, true);
  qApp->installEventFilter(new KeepInView(qApp));
}

void Style::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                        const QWidget* widget) const {
  // A horizontal toolbar is the same down each of its columns (a shade from top to bottom, its
  // lines across): drawn once in a narrow strip and repeated. Its lines drawn across the window
  // take a span a pixel, and so many spans are shared out among threads at every paint.
  constexpr int kStrip = 8;
  const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
  if (element == CE_ToolBar && bar && bar->state.testFlag(State_Horizontal) && option->rect.width() > 4 * kStrip &&
      !option->rect.isEmpty()) {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap strip(QSize(kStrip, option->rect.height()) * ratio);
    strip.setDevicePixelRatio(ratio);
    strip.fill(Qt::transparent);
    {
      // Drawn wider than the strip, so that its lines' ends fall outside it.
      QStyleOptionToolBar narrow(*bar);
      narrow.rect = QRect(-kStrip, 0, 3 * kStrip, option->rect.height());
      QPainter stripPainter(&strip);
      QProxyStyle::drawControl(element, &narrow, &stripPainter, widget);
    }
    // The last columns as the style draws them, its lines ending there a device pixel short of the
    // edge at some pixel ratios; the strip goes over the start of them (its shade is opaque).
    QStyleOptionToolBar end(*bar);
    end.rect = QRect(option->rect.right() - 2 * kStrip + 1, option->rect.top(), 2 * kStrip, option->rect.height());
    QProxyStyle::drawControl(element, &end, painter, widget);
    painter->drawTiledPixmap(option->rect.adjusted(0, 0, -kStrip, 0), strip);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element != CE_PushButton || !widget) return;
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (button && button->features.testFlag(QStyleOptionButton::Flat) && shows(*option))
    paintRing(*painter, QRectF(option->rect), widget);
}

namespace {

// The panel of a checked push or tool button that stands for a choice (a segment of a picker, a
// template), in the button colour taken a quarter of the way towards the highlight that marks a
// chosen row: the platform style only darkens it a shade, lost on the dark page. A quarter is
// plain in both looks and keeps the panel pale enough for the button's text. A flat or
// auto-raised button (a toolbar's, a header row's, a fold) shows a panel only when checked, a
// disabled one is not to be chosen: the platform's look stays theirs.
bool chosen(const QStyleOption* option, const QWidget* widget) {
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  if (!button || !button->isCheckable() || !option->state.testFlag(QStyle::State_On) ||
      !option->state.testFlag(QStyle::State_Enabled) || option->state.testFlag(QStyle::State_AutoRaise))
    return false;
  if (const auto* push = qobject_cast<const QPushButton*>(widget)) return !push->isFlat();
  return qobject_cast<const QToolButton*>(widget) != nullptr;
}

QColor chosenFill(const QPalette& palette) {
  const QColor button = palette.color(QPalette::Button);
  const QColor mark = palette.color(QPalette::Highlight);
  const auto quarter = [](int from, int to) { return from + (to - from) / 4; };
  return QColor(quarter(button.red(), mark.red()), quarter(button.green(), mark.green()),
                quarter(button.blue(), mark.blue()));
}

}  // namespace

void Style::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                          const QWidget* widget) const {
  if (element == PE_PanelButtonCommand && chosen(option, widget)) {
    // The platform's panel (frame, bevel, focus outline, pressed shade) over the chosen colour,
    // from a copy of the option as it came: a push button's, or the plain one a tool button's
    // panel is drawn with.
    const auto drawIn = [&](auto copy) {
      copy.palette.setColor(QPalette::Button, chosenFill(option->palette));
      QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    };
    if (const auto* push = qstyleoption_cast<const QStyleOptionButton*>(option)) drawIn(*push);
    else if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) drawIn(*tool);
    else drawIn(*option);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(Look::forDark(qim::isDark(option->palette)).tertiary, 1));
  painter->drawRect(QRect(option->rect).adjusted(0, 0, -1, -1));
  painter->restore();
}

QSize Style::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                              const QWidget* widget) const {
  QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (type == CT_PushButton && button && !button->text.isEmpty() && !button->features.testFlag(QStyleOptionButton::Flat))
    s.setWidth(std::max(s.width(), size.width() + 2 * textPadding));
  return s;
}

QIcon Style::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const {
  if (standardIcon == SP_ToolBarHorizontalExtensionButton) return Icons::icon(QStringLiteral("chevron.right.2"));
  return QProxyStyle::standardIcon(standardIcon, option, widget);
}

namespace {

// Where the focus waits to go back, on a container whose rebuild could not give it back yet.
constexpr auto kPending = "focus.pending";
constexpr auto kPark = "focus.park";

void setPending(QWidget* container, const std::optional<Keeper::Place>& place) {
  container->setProperty(kPending, place ? QVariant(QVariantList{place->name, place->accessible, place->rank,
                                                                 place->nameRank})
                                         : QVariant());
}

std::optional<Keeper::Place> pending(const QWidget* container) {
  const QVariantList v = container->property(kPending).toList();
  if (v.size() != 4) return std::nullopt;
  return Keeper::Place{v[0].toString(), v[1].toString(), v[2].toLongLong(), v[3].toLongLong()};
}

// What holds the focus meanwhile: a bare child of the container, not the container itself (a
// group box given the focus passes it on to its first control, or to the next one in the window).
QWidget* park(QWidget* container, bool make) {
  auto* p = container->findChild<QWidget*>(QLatin1String(kPark), Qt::FindDirectChildrenOnly);
  if (p || !make) return p;
  p = new QWidget(container);
  p->setObjectName(QLatin1String(kPark));
  p->setFocusPolicy(Qt::NoFocus);
  p->setGeometry(0, 0, 0, 0);
  p->show();
  return p;
}

// The window's focus, also while another window is active: a rebuild then keeps it as well.
QWidget* focusIn(const QWidget* widget) { return widget->window()->focusWidget(); }

bool parked(QWidget* container) {
  const QWidget* p = park(container, false);
  return p && focusIn(container) == p;
}

// The control whose focus waits in its container while it is disabled.
constexpr auto kHeld = "focus.held";

}  // namespace

void setEnabledInPlace(QWidget* control, bool enabled) {
  QWidget* container = control->parentWidget();
  // Its own state, whatever its parent's.
  if (!container || enabled != control->testAttribute(Qt::WA_Disabled)) {
    control->setEnabled(enabled);
    return;
  }
  if (!enabled) {
    QWidget* focused = focusIn(control);
    // The control itself, or one of a row of controls disabled together.
    if (focused && (focused == control || control->isAncestorOf(focused))) {
      QWidget* p = park(container, true);
      // Tab goes on from where the control stands (Qt orders only widgets that take the focus).
      p->setFocusPolicy(Qt::TabFocus);
      QWidget::setTabOrder(focused, p);
      p->setFocusPolicy(Qt::NoFocus);
      container->setProperty(kHeld, QVariant::fromValue(QPointer<QWidget>(focused)));
      p->setFocus(Qt::OtherFocusReason);
    }
    control->setEnabled(false);
    return;
  }
  control->setEnabled(true);
  // Null once what held the focus has gone: a control made since at the same address is another.
  const auto held = container->property(kHeld).value<QPointer<QWidget>>();
  QWidget* back = held && (held == control || control->isAncestorOf(held)) ? held.data() : nullptr;
  // Another control of the container enabled first leaves its wait alone.
  if (!back) return;
  container->setProperty(kHeld, QVariant());
  if (parked(container) && back->isVisible() && back->isEnabled()) back->setFocus(Qt::OtherFocusReason);
}

namespace {

// The controls Tab stops on under `layout`, in the order it shows them.
void stopsIn(const QLayout* layout, QList<QWidget*>& out) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* w = item->widget()) {
      if (w->focusPolicy() & Qt::TabFocus) out.append(w);
      if (w->layout()) stopsIn(w->layout(), out);
    } else if (const QLayout* nested = item->layout()) {
      stopsIn(nested, out);
    }
  }
}

}  // namespace

void followLayout(QWidget* container) {
  if (!container->layout()) return;
  QList<QWidget*> stops;
  stopsIn(container->layout(), stops);
  const Qt::FocusPolicy policy = container->focusPolicy();
  container->setFocusPolicy(Qt::TabFocus);  // Qt orders only widgets that take the focus
  QWidget* previous = container;
  for (QWidget* stop : stops) {
    // In order when the next stop after the previous one is this one, widgets that take no Tab
    // passed over. Any other control between them puts it out of order, one outside the
    // container too: a part made after the rest of the window sits after all of it.
    QWidget* next = previous->nextInFocusChain();
    while (next != stop && next != container && !(next->focusPolicy() & Qt::TabFocus))
      next = next->nextInFocusChain();
    if (next != stop) QWidget::setTabOrder(previous, stop);
    previous = stop;
  }
  container->setFocusPolicy(policy);
}

Keeper::Keeper(QWidget* container) : container_(container) {
  QWidget* focused = focusIn(container);
  const bool waiting = parked(container);
  bool nested = false;
  if (waiting) {
    place_ = pending(container);
  } else {
    setPending(container, std::nullopt);  // the focus has moved on
    // Nothing to keep when the focus is elsewhere, or on the container itself (a list that is
    // the Tab stop of its lines).
    if (!focused || focused == container || !container->isAncestorOf(focused)) return;
    if (focused->objectName() == QLatin1String(kPark)) {
      // The focus waits in a part rebuilt inside this one: aim where that part aims.
      place_ = pending(focused->parentWidget());
      if (!place_) return;
      place_->rank = place_->nameRank = 0;
      nested = true;
    } else {
      place_ = Place{focused->objectName(), focused->accessibleName()};
      kept_ = focused;
    }
  }
  bool passed = false;
  for (const QWidget* w : container->findChildren<QWidget*>()) {
    before_.insert(w);
    if (!waiting && w == focused) passed = true;
    if (passed || waiting || nested || w->objectName() != place_->name) continue;
    ++place_->nameRank;
    if (w->accessibleName() == place_->accessible) ++place_->rank;
  }
  if (place_) park(container, true)->setFocus(Qt::OtherFocusReason);
}

Keeper::~Keeper() {
  if (!container_) return;
  if (!place_ || !parked(container_)) {
    setPending(container_, std::nullopt);
    return;
  }
  // The control that had the focus, when the rebuild left it in place (a header, a row whose
  // data did not change), takes it back: no new child stands for it.
  if (kept_ && container_->isAncestorOf(kept_) && kept_->isVisibleTo(kept_->window()) && kept_->isEnabled()) {
    kept_->setFocus(Qt::OtherFocusReason);
    setPending(container_, focusIn(kept_) == kept_ ? std::nullopt : place_);
    return;
  }
  // The new child of that rank with both names, else by its object name alone.
  QWidget* byBoth = nullptr;
  QWidget* byName = nullptr;
  qsizetype both = 0;
  qsizetype named = 0;
  for (QWidget* w : container_->findChildren<QWidget*>()) {
    if (before_.contains(w) || w->objectName() != place_->name || w->focusPolicy() == Qt::NoFocus) continue;
    if (w->accessibleName() == place_->accessible && both++ == place_->rank) byBoth = w;
    if (named++ == place_->nameRank) byName = w;
  }
  QWidget* match = byBoth ? byBoth : byName;
  if (match && match->isEnabled()) {
    match->setFocus(Qt::OtherFocusReason);
    if (focusIn(match) != match) {
      // Not shown yet: it takes the focus once the layout has shown it, if the focus still
      // waits here (also in a window that is not the active one).
      QPointer<QWidget> container = container_;
      QPointer<QWidget> later = match;
      QMetaObject::invokeMethod(match, [container, later] {
        if (!container || !later || !parked(container) || !later->isVisible() || !later->isEnabled()) return;
        later->setFocus(Qt::OtherFocusReason);
        if (focusIn(later) == later) setPending(container, std::nullopt);
      }, Qt::QueuedConnection);
    }
  }
  // Not taken at once (disabled, or waiting for the layout to show it): the next rebuild aims
  // at the same place.
  setPending(container_, match && focusIn(match) == match ? std::nullopt : place_);
}

}  // namespace veldin::Focus
