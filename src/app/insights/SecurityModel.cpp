#include "app/insights/SecurityModel.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace veldin {

SecurityModel::SecurityModel(Reader read, QObject* parent) : QObject(parent), read_(std::move(read)) {
  if (!read_) read_ = [] { return Kestrom::alerts(Kestrom::folder()); };
}

int SecurityModel::urgent() const {
  int n = 0;
  if (alerts_)
    for (const KestromAlert& alert : *alerts_)
      if (alert.urgent() && !alert.note) ++n;
  return n;
}

QCoro::Task<void> SecurityModel::load() {
  ++loads_;
  QPointer<SecurityModel> self(this);
  const Reader read = read_;
  auto alerts = co_await QtConcurrent::run([read] { return read(); });
  if (!self) co_return;
  if (alerts_ == alerts) co_return;
  alerts_ = std::move(alerts);
  emit alertsChanged();
}

}  // namespace veldin
