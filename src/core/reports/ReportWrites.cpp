/*
 * Turns operations on one report into HTTP requests for the hub or the forum, chosen by the
 * reference's source. Each operation that sends a report's identifier checks it first, then builds
 * a path and, for writes, a JSON body and a key. Reading passes the answer to the report's own
 * merge functions, while changes go through the shared `write`. Taking a report in charge chains
 * two writes, the note through `reply` and then the status. Parameters are taken by value because
 * these are coroutines: their frames keep the copies while a request is pending.
 */
#include "core/reports/ReportWrites.h"

#include "core/hub/Forvale.h"
#include "core/hub/TessaretEndpoints.h"

#include <QJsonObject>

namespace veldin::TessaretAPI {

namespace {

bool isTracker(const ReportRef& ref) { return ref.source == ReportRef::Source::tracker; }

}  // namespace

QString invalidRef() {
  return QStringLiteral("Identifiant de signalement invalide : rien n’est envoyé.");
}

// Puts the identifier in the path as it is, so callers check `isValid` before they use this.
Path reportPath(const ReportRef& ref) {
  return isTracker(ref) ? Endpoints::bug(ref.id) : Endpoints::topic(ref.id);
}

QCoro::Task<Answer<Report>> detail(Report report, QString token, SendFunction send) {
  if (!report.ref.isValid()) co_return Answer<Report>::unavailable();
  HttpRequest r = request(reportPath(report.ref), {}, token);
  const bool forum = Forvale::isCommunity(r);
  // Without a key the forum request is given up before anything is sent.
  if (forum && !Forvale::readKey()) co_return Answer<Report>::unavailable();
  const auto result = co_await transport::answerTo(std::move(r), std::move(send));
  if (!result) co_return Answer<Report>::unavailable();
  // Noted before the checks below, so Forvale also learns of answers that end up unavailable here.
  if (forum) Forvale::noteReadAnswer(*result);
  if (!result->isHttp) co_return Answer<Report>::unavailable();
  if (result->status == 200) {
    // The merge throws when the body is not JSON or lacks the site's object. Catching it here
    // gives the caller an Answer instead of an exception from the awaited task.
    try {
      co_return Answer<Report>::ok(isTracker(report.ref) ? report.withTrackerDetail(result->body)
                                                         : report.withTopicDetail(result->body));
    } catch (...) {
      co_return Answer<Report>::unavailable();
    }
  }
  // Only a hub 401 signs out here: a 403 on one report is that report, not the session.
  if (!forum && result->status == 401) co_return Answer<Report>::signedOut();
  co_return Answer<Report>::unavailable();
}

QCoro::Task<WriteAnswer> reply(ReportRef ref, QString body, bool internal, QString token,
                               SendFunction send) {
  if (!ref.isValid()) co_return WriteAnswer::refused(invalidRef());
  // Visibility is part of the key, so the same text sent once as a note and once as a public
  // answer is not keyed as one action.
  const QString key = actionKey(QStringLiteral("reply"), ref.slug(),
                                internal ? QStringLiteral("internal") : QStringLiteral("public"), body);
  QJsonObject json{{QStringLiteral("body"), body}};
  // The sites mark an internal note differently. The hub has one address for both kinds and an
  // "internal" member in the body; the forum has a separate address for notes and no such member.
  Path path = Endpoints::topicReplies(ref.id);
  if (isTracker(ref)) {
    path = Endpoints::bugComments(ref.id);
    if (internal) json.insert(QStringLiteral("internal"), true);
  } else if (internal) {
    path = Endpoints::topicNotes(ref.id);
  }
  co_return co_await write(path, QByteArray("POST"), json, key, token, std::move(send));
}

QCoro::Task<WriteAnswer> update(ReportRef ref, std::optional<QString> status,
                                std::optional<QString> gravity, std::optional<QString> version,
                                QString key, QString token, SendFunction send) {
  // Fields the site does not take are dropped silently: a version goes only to the forum and only
  // with "fixed", a gravity only to the hub.
  QJsonObject json;
  if (status) {
    json.insert(QStringLiteral("status"), *status);
    if (version && *status == QLatin1String("fixed") && !isTracker(ref) && !version->isEmpty())
      json.insert(QStringLiteral("version"), *version);
  }
  if (gravity && isTracker(ref)) json.insert(QStringLiteral("gravity"), *gravity);
  // Reached, for example, when only a gravity is given for a forum topic. It stands before the
  // reference check, so an empty change is `done` even for an invalid identifier.
  if (json.isEmpty()) co_return WriteAnswer::done();
  if (!ref.isValid()) co_return WriteAnswer::refused(invalidRef());
  co_return co_await write(reportPath(ref), QByteArray("PATCH"), json, key, token, std::move(send));
}

QCoro::Task<WriteAnswer> takeInCharge(Report report, QString task, QString token, SendFunction send) {
  if (!report.ref.isValid()) co_return WriteAnswer::refused(invalidRef());
  // (Texts are made before each co_await: g++ 12 cannot build a literal inside its operand.)
  const QString text = QStringLiteral("Pris en charge : ") + task;
  // The token and the sender are copied here because the status write below needs them again; only
  // that last use moves the sender.
  const WriteAnswer note = co_await reply(report.ref, text, true, token, send);
  const QString inProgress = QStringLiteral("in_progress");
  // The status is sent whatever the note's answer was. It is skipped when the report already has
  // it or when its site does not offer it.
  if (report.status != inProgress && report.statuses().contains(inProgress)) {
    // Only the note's outcome is reported: the status follows when the site takes it.
    const QJsonObject json{{QStringLiteral("status"), inProgress}};
    const QString key = actionKey(QStringLiteral("take"), report.ref.slug(), task);
    co_await write(reportPath(report.ref), QByteArray("PATCH"), json, key, token, std::move(send));
  }
  co_return note;
}

QCoro::Task<Answer<QList<CommunityTopic>>> newIdeas(QString token, SendFunction send) {
  QMap<QString, QString> query;
  query.insert(QStringLiteral("type"), QStringLiteral("idee"));
  query.insert(QStringLiteral("status"), QStringLiteral("open"));
  query.insert(QStringLiteral("limit"), QStringLiteral("100"));
  const auto answer =
      co_await get<CommunityTopicList>(request(Endpoints::topics(), query, token), std::move(send));
  co_return answer.map([](const CommunityTopicList& list) {
    QList<CommunityTopic> ideas;
    for (const CommunityTopic& t : list.topics)
      if (t.type == QLatin1String("idee") && t.status == QLatin1String("new")) ideas.append(t);
    return ideas;
  });
}

}  // namespace veldin::TessaretAPI
