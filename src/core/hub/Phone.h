#pragma once
// What the phone companion sends to the hub: a bug or an idea typed on the phone about one of
// the studio's products. The desktop application does not call it.
#include "core/base/Http.h"
#include "core/hub/Tessaret.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace veldin {

struct PhoneReport {
  QString title{};
  QString text{};
  QString product{};  // one of Roadmap::phoneProducts()
  bool isIdea = false;

  // The title holds something besides white space and line ends.
  bool canSend() const;
  // Subject, description, url, category, severity and device, all texts.
  QJsonObject body() const;

  friend bool operator==(const PhoneReport&, const PhoneReport&) = default;
};

namespace TessaretAPI {
// Files the report on the hub's tracker; the same body always carries the same idempotency key.
QCoro::Task<WriteAnswer> create(PhoneReport report, QString token, SendFunction send = urlSession());
}  // namespace TessaretAPI

}  // namespace veldin
