#include "core/PeskEndpoints.h"
#include "core/pesk/Shared.h"

namespace veldin::Pesk {

QString dateText(const QDateTime& date) { return date.toUTC().toString(Qt::ISODate); }

namespace detail {

QCoro::Task<void> sendWrite(PeskClient client, HttpRequest request,
                            std::function<void(const QByteArray&)> check) {
  const QByteArray body = co_await client.fetch(std::move(request));
  if (body.trimmed().isEmpty()) co_return;
  check(body);
}

}  // namespace detail

}  // namespace veldin::Pesk
