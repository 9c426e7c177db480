#pragma once
// The stand-in of a screen not built yet: its icon and its title, centred.
#include <QWidget>

namespace veldin {

class Placeholder final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(Placeholder)
 public:
  Placeholder(const QString& title, const QString& iconName, QWidget* parent = nullptr);
};

}  // namespace veldin
