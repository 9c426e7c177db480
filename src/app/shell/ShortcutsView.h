#pragma once
// The shortcuts window's content: one row per line of the shortcuts table, keys then text.
#include <QWidget>

namespace veldin {

class ShortcutsView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ShortcutsView)
 public:
  explicit ShortcutsView(QWidget* parent = nullptr);
};

}  // namespace veldin
