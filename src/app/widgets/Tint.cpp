/*
 * Keeps a widget's colourings and runs them again when its look may have changed. Each coloured
 * widget owns one follower, an event filter holding functions by key; set and follow store a
 * function there, which runs at once and again on a palette or parent change. The look comes from
 * the parent when there is one.
 */
#include "app/widgets/Tint.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace veldin::Tint {

namespace {

const QString kText = QStringLiteral("text");

// Watches one widget and re-runs its colourings when the look around it changes.
class Follower final : public QObject {
 public:
  // The widget is the follower's parent, so both go together and widget_ stays valid.
  explicit Follower(QWidget* widget) : QObject(widget), widget_(widget) { widget->installEventFilter(this); }

  void put(const QString& key, std::function<void(const Look&)> apply) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    // A known key is replaced in place; a new text colouring goes to the front so that it runs
    // before the others.
    if (it != entries_.end()) it->second = std::move(apply);
    else if (key == kText) entries_.insert(entries_.begin(), {key, std::move(apply)});
    else entries_.push_back({key, std::move(apply)});
    run();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Setting a palette inside a colouring sends PaletteChange back here; running_ stops that from
    // starting another run.
    if (watched == widget_ && !running_ &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
      run();
    // The event is only observed and still reaches the widget.
    return false;
  }

 private:
  void run() {
    running_ = true;
    const Look look = lookOf(widget_);
    // A copy: an entry may replace the entries while it runs.
    const auto entries = entries_;
    for (const auto& e : entries) e.second(look);
    running_ = false;
  }

  QWidget* widget_;
  std::vector<std::pair<QString, std::function<void(const Look&)>>> entries_;
  bool running_ = false;
};

Follower* followerOf(QWidget* widget) {
  // Not findChild: without its own meta-object it would take any child for the follower.
  for (QObject* child : widget->children())
    if (auto* f = dynamic_cast<Follower*>(child)) return f;
  return new Follower(widget);
}

void setText(QWidget* widget, const QColor& colour) {
  QPalette p = widget->palette();
  bool same = true;
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    if (p.color(role) != colour) same = false;
  // Skips setPalette when all three roles already have the colour, which spares a needless palette
  // change.
  if (same) return;
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, colour);
  widget->setPalette(p);
}

}  // namespace

Look lookOf(const QWidget* widget) {
  return Look::of(widget && widget->parentWidget() ? widget->parentWidget() : widget);
}

void set(QWidget* widget, Pick pick) {
  if (!widget || !pick) return;
  followerOf(widget)->put(kText, [widget, pick = std::move(pick)](const Look& look) { setText(widget, pick(look)); });
}

void set(QWidget* widget, const QColor& colour) { set(widget, fixed(colour)); }

void follow(QWidget* widget, std::function<void(const Look&)> apply, const QString& key) {
  if (!widget || !apply) return;
  followerOf(widget)->put(key, std::move(apply));
}

}  // namespace veldin::Tint
