// Cost reports, timings, the user's own time, and running renders.
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/pesk/Shared.h"

#include <cmath>
#include <stdexcept>

namespace veldin::Pesk {

QCoro::Task<CostReport> costs(PeskClient client, QString month, std::optional<QString> family) {
  PeskClient::Query query{{"month", month}};
  if (family) query.append({"family", *family});
  return client.send<CostReport>(client.request("api/v1/costs/by-project", query));
}

QCoro::Task<QList<Timing>> timings(PeskClient client, qint64 limit) {
  return client.sendOptionalMember<QList<Timing>>(
      client.request("api/v1/timings", {{"limit", QString::number(limit)}}),
      QStringLiteral("timings"));
}

namespace {
// Built outside the coroutine: GCC 12 cannot keep a braced list of string literals in a
// coroutine frame.
HttpRequest timeRequest(const PeskClient& client, const ProjectTime& span) {
  const double ms = std::round(span.seconds * 1000);  // halves away from zero
  // 2^63: the first value a signed 64-bit integer cannot hold.
  if (!std::isfinite(ms) || std::fabs(ms) >= 9223372036854775808.0)
    throw std::domain_error("durée impossible à envoyer");
  HttpRequest request = client.request("api/v1/timings", {}, "POST");
  request.body = json::sortedCompact({{"kind", Timing::human},
                                      {"label", QStringLiteral("veldin")},
                                      {"source", QStringLiteral("veldin")},
                                      {"ok", true},
                                      {"project_id", span.projectID},
                                      {"ms", qint64(ms)},
                                      {"started_at", dateText(span.start)}});
  return request;
}
}  // namespace

QCoro::Task<void> recordTime(PeskClient client, ProjectTime span) {
  HttpRequest request = timeRequest(client, span);
  // A recorded span answered without a body is recorded all the same: sending it again would
  // count it twice.
  co_await client.sendChecked(std::move(request), EmptyAnswer::success, [](const QByteArray& body) {
    JsonValue::parse(body).get<qint64>("id");
  });
}

QCoro::Task<std::optional<QList<Render>>> runningRenders(PeskClient client) {
  return detail::unlessUnknownEndpoint(client.sendOptionalMember<QList<Render>>(
      client.request("api/v1/renders", {{"status", QStringLiteral("running")}}),
      QStringLiteral("renders")));
}

}  // namespace veldin::Pesk
