#pragma once
// The security screen's model: the security watch's alerts, read off the main thread.
#include "core/insights/SecurityWatch.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veldin {

class SecurityModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SecurityModel)
 public:
  // Reads the alerts; called off the main thread. Kestrom's folder by default.
  using Reader = std::function<std::optional<QList<KestromAlert>>()>;

  explicit SecurityModel(Reader read = {}, QObject* parent = nullptr);

  QCoro::Task<void> load();
  const std::optional<QList<KestromAlert>>& alerts() const { return alerts_; }
  // Urgent alerts that carry no acknowledgement note.
  int urgent() const;
  int loads() const { return loads_; }

 signals:
  void alertsChanged();

 private:
  Reader read_;
  std::optional<QList<KestromAlert>> alerts_;
  int loads_ = 0;
};

}  // namespace veldin
