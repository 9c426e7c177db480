#pragma once
// The model of the AI-costs screen, made empty; the screen fills it when it is shown.
#include <QObject>

namespace veldin {

class CostsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CostsModel)
 public:
  explicit CostsModel(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace veldin
