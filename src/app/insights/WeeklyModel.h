#pragma once
// The weekly report's model: the week of the last report opened ("weekly.lastSeen").
#include "core/base/Defaults.h"

#include <QObject>
#include <QString>

#include <optional>

namespace veldin {

class WeeklyModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(WeeklyModel)
 public:
  static constexpr auto lastSeenKey = "weekly.lastSeen";

  explicit WeeklyModel(Defaults defaults, QObject* parent = nullptr)
      : QObject(parent), defaults_(std::move(defaults)),
        lastSeen_(defaults_.string(QString::fromLatin1(lastSeenKey))) {}

  const std::optional<QString>& lastSeen() const { return lastSeen_; }
  void setLastSeen(const QString& week) {
    if (lastSeen_ == week) return;
    lastSeen_ = week;
    defaults_.setString(QString::fromLatin1(lastSeenKey), week);
    emit lastSeenChanged();
  }

 signals:
  void lastSeenChanged();

 private:
  Defaults defaults_;
  std::optional<QString> lastSeen_;
};

}  // namespace veldin
