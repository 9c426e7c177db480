#pragma once
// The model of the apps-health screen, made empty; the screen fills it when it is shown.
#include <QObject>

namespace veldin {

class HealthModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HealthModel)
 public:
  explicit HealthModel(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace veldin
