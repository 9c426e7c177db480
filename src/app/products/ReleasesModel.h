#pragma once
// The model of the releases screen, made empty; the screen fills it when it is shown.
#include <QObject>

namespace veldin {

class ReleasesModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReleasesModel)
 public:
  explicit ReleasesModel(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace veldin
