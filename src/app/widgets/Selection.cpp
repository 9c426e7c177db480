#include "app/widgets/Selection.h"

#include "app/widgets/Icons.h"
#include "app/widgets/Tint.h"

#include <QLabel>
#include <QListWidget>

namespace veldin::Selection {

namespace {

// How much of the selection's text colour a secondary text keeps over the selection: lighter
// than the main text, still well apart from the blue.
constexpr double kSecondaryShare = 0.8;

// What a marked label shows, kept on it as a property.
enum class Kind { primary, secondary, symbol };

constexpr auto kKind = "selection.kind";
constexpr auto kSelected = "selection.selected";  // the label's row is selected
constexpr auto kSymbol = "selection.symbol";
constexpr auto kSize = "selection.size";

QColor mix(const QColor& top, const QColor& under, double share) {
  auto blend = [share](double a, double b) { return a * share + b * (1 - share); };
  return QColor::fromRgbF(float(blend(top.redF(), under.redF())), float(blend(top.greenF(), under.greenF())),
                          float(blend(top.blueF(), under.blueF())));
}

// Colours the label for its kind and for whether its row is selected, now and at each change of look.
void apply(QLabel* label) {
  const auto kind = Kind(label->property(kKind).toInt());
  auto pick = [label, kind](const Look& look) {
    const bool selected = label->property(kSelected).toBool();
    return kind == Kind::primary ? Selection::primary(label->palette(), look, selected)
                                 : Selection::secondary(label->palette(), look, selected);
  };
  if (kind == Kind::symbol)
    Icons::set(label, label->property(kSymbol).toString(), label->property(kSize).toInt(), pick);
  else
    Tint::set(label, pick);
}

void mark(QLabel* label, Kind kind) {
  if (!label) return;
  label->setProperty(kKind, int(kind));
  apply(label);
}

}  // namespace

QColor primary(const QPalette& palette, const Look& look, bool selected) {
  return selected ? palette.color(QPalette::HighlightedText) : look.primary;
}

QColor secondary(const QPalette& palette, const Look& look, bool selected) {
  if (!selected) return look.secondary;
  return mix(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight), kSecondaryShare);
}

void primary(QLabel* label) { mark(label, Kind::primary); }

void secondary(QLabel* label) { mark(label, Kind::secondary); }

void secondarySymbol(QLabel* label, const QString& name, int size) {
  if (!label) return;
  label->setProperty(kSymbol, name);
  label->setProperty(kSize, size);
  mark(label, Kind::symbol);
}

void follow(QListWidget* list) {
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] {
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      QWidget* row = list->itemWidget(item);
      if (!row) continue;
      const bool selected = item->isSelected();
      for (QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->property(kKind).isValid() || label->property(kSelected).toBool() == selected) continue;
        label->setProperty(kSelected, selected);
        apply(label);
      }
    }
  });
}

}  // namespace veldin::Selection
