#include "app/widgets/Tint.h"

#include <QEvent>
#include <QLabel>

namespace veldin::Tint {

namespace {

class Tinter final : public QObject {
 public:
  Tinter(QLabel* label, Pick pick) : QObject(label), label_(label), pick_(std::move(pick)) {
    label->installEventFilter(this);
    apply();
  }
  void setPick(Pick pick) {
    pick_ = std::move(pick);
    apply();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
      apply();
    return false;
  }

 private:
  void apply() {
    const QWidget* from = label_->parentWidget() ? label_->parentWidget() : label_;
    const QColor color = pick_(Look::of(from));
    if (label_->palette().color(QPalette::WindowText) == color) return;
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, color);
    label_->setPalette(p);
  }
  QLabel* label_;
  Pick pick_;
};

}  // namespace

void set(QLabel* label, Pick pick) {
  // Not findChild: without its own meta-object it would take any child (a selectable label
  // has a text control) for the tinter.
  for (QObject* child : label->children()) {
    if (auto* existing = dynamic_cast<Tinter*>(child)) {
      existing->setPick(std::move(pick));
      return;
    }
  }
  new Tinter(label, std::move(pick));
}

}  // namespace veldin::Tint
