// Release states, the releases list, check and publish jobs.
#include "core/orvo/PeskEndpoints.h"
#include "core/base/Text.h"
#include "core/insights/Timeline.h"
#include "core/orvo/pesk/Shared.h"

namespace veldin::Pesk {

namespace {
// Built outside the coroutine: GCC 12 cannot keep a braced list of string literals in a
// coroutine frame.
HttpRequest releaseRequest(const PeskClient& client, const QString& projectID) {
  return client.request({"api", "v1", "projects", projectID, "release"});
}
}  // namespace

QCoro::Task<std::optional<ReleaseInfo>> release(PeskClient client, QString projectID) {
  try {
    co_return co_await client.sendMember<ReleaseInfo>(releaseRequest(client, projectID),
                                                      QStringLiteral("release"));
  } catch (const PeskError& error) {
    // The project has no release recipe: no release state, and no failure.
    if (!(error.isHttp(404) && error.text() == QLatin1String("no release recipe"))) throw;
  }
  co_return std::nullopt;
}

QCoro::Task<ReleasesState> releases(PeskClient client) {
  const QList<Project> all = co_await projects(client);
  QList<ReleaseItem> rows;
  QSet<QString> products;
  for (const Project& p : all) {
    if (!p.hubProduct || p.hubProduct->isEmpty()) continue;
    // One after another, in Orvo's order: the first release read that fails decides.
    const auto info = co_await detail::unlessUnknownEndpoint(release(client, p.id));
    if (!info) co_return ReleasesState::peskTooOld();
    rows.append({p.id, *info ? (*info)->name : p.name, *p.hubProduct, *info});
    products.insert(p.hubProduct->toLower());
  }
  for (const Timeline::App& app : Timeline::apps())
    if (!products.contains(app.product)) rows.append({QString(), app.name, app.product, std::nullopt});
  Text::sortLikeFileBrowser(rows, [](const ReleaseItem& row) { return row.name; });
  co_return ReleasesState::products(std::move(rows));
}

QCoro::Task<ReleaseJob> checkRelease(PeskClient client, QString projectID) {
  return client.sendMember<ReleaseJob>(
      client.request({"api", "v1", "projects", projectID, "release", "check"}, {}, "POST"),
      QStringLiteral("job"));
}

QCoro::Task<ReleaseJob> publishRelease(PeskClient client, QString projectID) {
  return client.sendMember<ReleaseJob>(
      client.request({"api", "v1", "projects", projectID, "release"}, {}, "POST"),
      QStringLiteral("job"));
}

QCoro::Task<ReleaseJob> job(PeskClient client, QString jobID) {
  return client.sendMember<ReleaseJob>(client.request({"api", "v1", "jobs", jobID}),
                                       QStringLiteral("job"));
}

}  // namespace veldin::Pesk
