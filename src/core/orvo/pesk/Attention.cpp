// Approvals and escalations waiting for the user, their answers, and the attention list.
#include "core/base/Async.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/pesk/Shared.h"

namespace veldin::Pesk {

QCoro::Task<QList<Approval>> pendingApprovals(PeskClient client) {
  return client.sendOptionalMember<QList<Approval>>(
      client.request("api/v1/approvals", {{"status", QStringLiteral("pending")}}),
      QStringLiteral("approvals"));
}

QCoro::Task<QList<Escalation>> pendingEscalations(PeskClient client) {
  return client.sendOptionalMember<QList<Escalation>>(client.request("api/v1/escalations"),
                                                      QStringLiteral("escalations"));
}

QCoro::Task<void> resolveApproval(PeskClient client, QString id, bool approve) {
  HttpRequest request = client.request(
      {"api", "v1", "approvals", id, approve ? QStringLiteral("approve") : QStringLiteral("reject")},
      {}, "POST");
  // A body that does not decode as an Approval fails the call, though the decoded value itself is
  // dropped.
  return client.sendChecked(std::move(request), EmptyAnswer::success,
                            [](const QByteArray& body) { PeskDate::decode<Approval>(body); });
}

QCoro::Task<void> resolveEscalation(PeskClient client, QString id, QString notes) {
  HttpRequest request =
      client.request({"api", "v1", "escalations", id, "resolve"}, {}, "POST");
  // The notes member is written even when the text is empty.
  request.body = json::sortedCompact({{"notes", notes}});
  return client.sendTextMap(std::move(request), EmptyAnswer::success);
}

QCoro::Task<QList<AttentionItem>> attention(PeskClient client, QDateTime now) {
  // 86,400 seconds are 24 hours. The same instant bounds the request for failed runs and goes to
  // the list built at the end, so both use one window.
  const QDateTime since = now.addSecs(-86'400);
  Async::Group group(client.scope);
  // The requests go through a client bound to the group's scope rather than the caller's, which
  // ties them to the group.
  const PeskClient child = client.within(group.scope());
  // All three reads are handed to the group before the first co_await, so none is held back until
  // another has answered.
  auto approvals = group.start(pendingApprovals(child));
  auto escalations = group.start(pendingEscalations(child));
  // Asks for at most 100 runs, of whatever project and without sorting by cost.
  auto failed = group.start(recentRuns(child, 100,
                                       {QStringLiteral("failure"), QStringLiteral("failed"), QStringLiteral("timeout")},
                                       std::nullopt, since, false));
  const QList<Approval> a = co_await group.required(std::move(approvals));
  const QList<Escalation> e = co_await group.required(std::move(escalations));
  const QList<Run> r = co_await group.required(std::move(failed));
  co_return Attention::items(a, e, r, since);
}

}  // namespace veldin::Pesk
