// Projects, families, project details, the two project writes and missions made from roadmap
// cards.
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/pesk/Shared.h"

namespace veldin::Pesk {

QCoro::Task<QList<Project>> projects(PeskClient client) {
  HttpRequest request = client.request("api/v1/projects");
  // Orvo counts the callers of every endpoint by this header but the project list, which the
  // studio's other tools read too.
  request.headers.removeIf(
      [](const auto& h) { return h.first.compare("X-App-Source", Qt::CaseInsensitive) == 0; });
  return client.sendOptionalMember<QList<Project>>(std::move(request), QStringLiteral("projects"));
}

QCoro::Task<QList<Family>> families(PeskClient client) {
  return client.sendOptionalMember<QList<Family>>(client.request("api/v1/families"),
                                                  QStringLiteral("families"));
}

QCoro::Task<ProjectDetail> project(PeskClient client, QString projectID) {
  return client.send<ProjectDetail>(client.request({"api", "v1", "projects", projectID}));
}

QCoro::Task<void> setFamily(PeskClient client, QString projectID, std::optional<QString> family) {
  HttpRequest request = client.request({"api", "v1", "projects", projectID}, {}, "PATCH");
  // Null is written out: it asks Orvo to clear the family.
  request.body = json::sortedCompact(
      {{"family", family ? QJsonValue(*family) : QJsonValue(QJsonValue::Null)}});
  return client.sendIgnored(std::move(request), EmptyAnswer::success);
}

QCoro::Task<void> link(PeskClient client, QString projectID, ProjectLink link) {
  HttpRequest request = client.request({"api", "v1", "projects", projectID}, {}, "PATCH");
  const auto [key, value] = link.field();
  request.body = json::sortedCompact({{key, value}});
  return client.sendIgnored(std::move(request), EmptyAnswer::success);
}

QCoro::Task<QString> createMission(PeskClient client, QString projectID, RoadmapCard card) {
  HttpRequest request =
      client.request({"api", "v1", "projects", projectID, "missions"}, {}, "POST");
  QJsonObject body;
  const auto members = Roadmap::missionBody(card);
  for (auto it = members.begin(); it != members.end(); ++it) body.insert(it.key(), it.value());
  request.body = json::sortedCompact(body);
  return client.sendMember<QString>(std::move(request), QStringLiteral("id"));
}

}  // namespace veldin::Pesk
