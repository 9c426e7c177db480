/*
 * Supports the path from an agent's fix to its release: it picks the branch and commit out of a
 * run's summary, marks reports as fixed in a version, finds them again, announces the release and
 * records it on the hub. The fixed note ties the steps together: marking a report posts it as a
 * comment, and the later search looks for that same text, so a change of wording would hide
 * reports already marked. The network calls run one after another, and each function decides which
 * failures stop it.
 */
#include "core/hub/FixLoop.h"

#include "core/base/Text.h"
#include "core/hub/Bugs.h"
#include "core/hub/TessaretEndpoints.h"
#include "core/reports/ReportWrites.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace veldin {

// What the agent's run names -------------------------------------------------------------------

namespace {

// Capture group 1 of the first match, or nothing.
std::optional<QString> firstCapture(const QRegularExpression& pattern, const QString& text) {
  if (!pattern.isValid()) return std::nullopt;
  const auto m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1);
}

// Unicode properties make accented letters count as word characters: "\b" then does not hold after
// "branch" in "branché", and a bare name such as "fix/été" is captured whole.
QRegularExpression unicodePattern(const char* pattern) {
  return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace

std::optional<QString> RunSummary::workBranch() const {
  // A branch given by the run itself wins; the summary text is searched when there is none.
  if (branch) return branch;
  if (!assistantSummary) return std::nullopt;
  // "branche : `fix/login`", then a bare "branch feature/x-2" that holds a slash.
  static const QRegularExpression quoted = unicodePattern(R"((?i)\bbranche?\b\s*:?\s*`([^`\s]+)`)");
  // The slash is required because no backticks mark the name: "branch ready" must not yield
  // "ready". The quoted form accepts a name without one, such as `main`.
  static const QRegularExpression bare = unicodePattern(R"((?i)\bbranche?\b\s*:?\s+([\w.-]+/[\w./-]+))");
  // The quoted form is tried over the whole summary first, so it wins even over a bare name that
  // comes earlier.
  if (auto name = firstCapture(quoted, *assistantSummary)) return name;
  return firstCapture(bare, *assistantSummary);
}

std::optional<QString> RunSummary::workCommit() const {
  if (commit) return commit;
  if (!assistantSummary) return std::nullopt;
  // Takes 7 to 40 hexadecimal digits in either case, returned as written: "Commit: `a1b2c3d`"
  // gives "a1b2c3d". The closing "\b" rejects a longer run instead of cutting it at 40.
  static const QRegularExpression hash = unicodePattern(R"((?i)\bcommit\b\s*:?\s*`?([0-9a-f]{7,40})\b)");
  return firstCapture(hash, *assistantSummary);
}

// Fixed notes and versions ---------------------------------------------------------------------

QString Report::fixedNote(const QString& version) {
  return QStringLiteral("Corrigé dans ") + version + u'.';
}

QString Report::resolvedStatus() const {
  return statuses().contains(QStringLiteral("resolved")) ? QStringLiteral("resolved") : QStringLiteral("fixed");
}

bool Report::isFixed(const QString& version) const {
  const QString note = fixedNote(version);
  for (const Comment& comment : comments) {
    const QString& body = comment.body;
    // The search goes on after a rejected match, since one comment can name 2.3.1 first and 2.3
    // later.
    for (qsizetype at = body.indexOf(note); at >= 0; at = body.indexOf(note, at + 1)) {
      // The note of 2.3.1 holds "Corrigé dans 2.3." too: the version must end where the note does.
      const qsizetype end = at + note.size();
      // For 2.3, the match in "Corrigé dans 2.3.1." is followed by "1" and rejected; in "Corrigé
      // dans 2.3. Merci" a space follows and it counts.
      if (end == body.size() || !body.at(end).isNumber()) return true;
    }
  }
  return false;
}

// Without a bump, the current version ships while nothing has been released; after that it is the
// next one. With version 1.4, released 1.4 and next 1.5, the result is 1.5.
QString ReleaseInfo::shipVersion() const {
  if (bumped) return version;
  return released.isEmpty() ? version : next;
}

namespace TessaretAPI {

namespace {

struct ReleaseHistory {
  QSet<QString> keys;
  static ReleaseHistory decode(const JsonValue& v) {
    ReleaseHistory out;
    for (const JsonValue& entry : v.get<QList<JsonValue>>(QStringLiteral("data"))) {
      const JsonValue attributes = entry.get<JsonValue>(QStringLiteral("attributes"));
      out.keys.insert(releaseKey(attributes.get<QString>(QStringLiteral("hub_product")),
                                 attributes.get<QString>(QStringLiteral("version"))));
    }
    return out;
  }
  // Used both to build the set and to query it, so the two sides stay comparable. Nothing is
  // folded: a difference of case makes another key.
  static QString releaseKey(const QString& product, const QString& version) {
    return product + u'@' + version;
  }
};

// Carries a failure over to another value type. Call it once isOk() has failed, as any kind but
// signed out, success included, becomes unavailable.
template <typename T, typename U>
Answer<T> notOk(const Answer<U>& answer) {
  return answer.kind == Answer<U>::Kind::signedOut ? Answer<T>::signedOut() : Answer<T>::unavailable();
}

}  // namespace

QCoro::Task<WriteAnswer> markResolved(Report report, QString version, QString token, SendFunction send) {
  const QString note = Report::fixedNote(version);
  // The note goes first, and the status is left alone if it fails: a resolved report without its
  // note would be missed by fixedBugs, which needs both.
  const WriteAnswer posted = co_await reply(report.ref, note, false, token, send);
  if (posted != WriteAnswer::done()) co_return posted;
  // "resolved" names the action whatever status the site is given.
  const QString key = actionKey(QStringLiteral("resolved"), report.ref.slug(), version);
  co_return co_await update(report.ref, report.resolvedStatus(), std::nullopt, version, key, token,
                            std::move(send));
}

QCoro::Task<Answer<QList<Report>>> fixedBugs(QString product, QString version, QString token,
                                             SendFunction send) {
  const QString key = Text::fold(product);
  const auto passes = [&key](const Bug& bug) {
    return bug.status == QLatin1String("resolved") && Text::fold(bug.project) == key;
  };
  // The hub's filter keeps the list within its row limit, but it compares the product its own way
  // (accents kept): when nothing it lets through passes, the whole list is folded instead.
  auto listed = co_await bugs(true, product, token, send);
  if (!listed.isOk()) co_return notOk<QList<Report>>(listed);
  // An empty filtered list also counts as none passing, and so leads to the second read.
  if (std::none_of(listed.value->begin(), listed.value->end(), passes)) {
    listed = co_await bugs(true, std::nullopt, token, send);
    if (!listed.isOk()) co_return notOk<QList<Report>>(listed);
  }
  QList<Report> found;
  for (const Bug& bug : *listed.value) {
    if (!passes(bug)) continue;
    // isFixed reads the comments, so the detailed report is the one tested and returned. A report
    // whose detail cannot be read is left out without failing the answer.
    const auto detailed = co_await detail(Report(bug), token, send);
    if (detailed.isOk() && detailed.value->isFixed(version)) found.append(*detailed.value);
  }
  co_return Answer<QList<Report>>::ok(found);
}

QString announcement(const QString& name, const QString& version) {
  return name + u' ' + version +
         QStringLiteral(" est publiée : la correction arrive avec la mise à jour automatique.");
}

// A failed reply does not stop the others. The reports it concerns come back in their original
// order, so the caller can pass them in again.
QCoro::Task<QList<Report>> announce(QList<Report> reports, QString name, QString version, QString token,
                                    SendFunction send) {
  const QString text = announcement(name, version);
  QList<Report> missed;
  for (const Report& report : reports) {
    const WriteAnswer answer = co_await reply(report.ref, text, false, token, send);
    if (answer != WriteAnswer::done()) missed.append(report);
  }
  co_return missed;
}

QCoro::Task<Answer<QSet<QString>>> recordedReleases(QString token, SendFunction send) {
  const QMap<QString, QString> query{{QStringLiteral("limit"), QStringLiteral("500")}};
  const auto answer =
      co_await get<ReleaseHistory>(request(Endpoints::releases(), query, token), std::move(send));
  co_return answer.map([](const ReleaseHistory& history) { return history.keys; });
}

QCoro::Task<WriteAnswer> recordRelease(QString product, QString version, std::optional<QString> notes,
                                       QString token, SendFunction send) {
  QJsonObject body{{QStringLiteral("hub_product"), product}, {QStringLiteral("version"), version}};
  if (notes && !notes->isEmpty()) body.insert(QStringLiteral("notes"), *notes);
  // The notes are not part of the key, so a repeat for the same product and version builds it from
  // the same values even if the notes have changed.
  const QString key = actionKey(QStringLiteral("release"), product, version);
  co_return co_await write(Endpoints::releases(), QByteArray("POST"), body, key, token, std::move(send));
}

QCoro::Task<Answer<QStringList>> recordMissingReleases(QList<ReleaseInfo> releases, ReleaseNotes notes,
                                                       QString token, SendFunction send) {
  const auto recorded = co_await recordedReleases(token, send);
  // Without the history nothing is written, since every release would look missing.
  if (!recorded.isOk()) co_return notOk<QStringList>(recorded);
  QStringList missing;
  for (const ReleaseInfo& release : releases) {
    if (release.product.isEmpty() || release.released.isEmpty()) continue;
    // The set is not updated by the writes below, so a release listed twice is sent twice, with
    // the same key inputs.
    if (recorded.value->contains(ReleaseHistory::releaseKey(release.product, release.released))) continue;
    const auto written =
        co_await recordRelease(release.product, release.released, notes(release.product, release.released),
                               token, send);
    // Being signed out ends the loop at once and drops the list of missing releases; those already
    // written stay recorded. Other failures are collected by name and version, and the loop goes
    // on.
    if (written.kind == WriteAnswer::Kind::signedOut) co_return Answer<QStringList>::signedOut();
    if (written != WriteAnswer::done()) missing.append(release.name + u' ' + release.released);
  }
  co_return Answer<QStringList>::ok(missing);
}

}  // namespace TessaretAPI

}  // namespace veldin
