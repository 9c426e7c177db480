// Orvo's notification settings and test notifications.
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/pesk/Shared.h"

namespace veldin::Pesk {

QCoro::Task<NotifySettings> notifySettings(PeskClient client) {
  return client.send<NotifySettings>(client.request("api/v1/notify/settings"));
}

QCoro::Task<NotifySettings> updateNotifySettings(PeskClient client, NotifySettingsUpdate update) {
  HttpRequest request = client.request("api/v1/notify/settings", {}, "PUT");
  request.body = json::sortedCompact(update.toJson());
  return client.send<NotifySettings>(std::move(request));
}

namespace {
HttpRequest testRequest(const PeskClient& client, std::optional<NotifyLevel> level) {
  HttpRequest request = client.request("api/v1/notify/test", {}, "POST");
  // Without a level there is no body at all: Orvo then sends one test per level.
  if (level) request.body = json::sortedCompact({{"level", rawValue(*level)}});
  return request;
}
}  // namespace

QCoro::Task<void> sendNotifyTest(PeskClient client, std::optional<NotifyLevel> level) {
  // The levels Orvo says it sent must read, although nothing else is done with them.
  co_await client.sendMember<QList<NotifyLevel>>(testRequest(client, level), QStringLiteral("sent"));
}

}  // namespace veldin::Pesk
