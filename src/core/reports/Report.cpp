/*
 * Brings hub bugs and forum topics into one `Report`, so that the same code can label, sort and
 * filter both. The two constructors map each source's fields, and `ref.source` together with
 * `type` then decides which statuses apply. Statuses and types stay raw text, and the labels are
 * worked out when asked for. A `ReportRef` names the report and yields its tag and its slug.
 */
#include "core/reports/Report.h"

#include "core/hub/Bugs.h"
#include "core/hub/Community.h"
#include "core/hub/Docs.h"
#include "core/orvo/Models.h"

namespace veldin {

namespace {
const QString kNew = QStringLiteral("new");
const QString kDuplicate = QStringLiteral("duplicate");
const QString kFixed = QStringLiteral("fixed");
const QString kIdea = QStringLiteral("idee");
const QString kQuestion = QStringLiteral("question");

// The short word used in tags and slugs; `rawValue` and `fromRaw` use a different pair, "tracker"
// and "community", so the two must not be mixed.
QString word(ReportRef::Source source) {
  return source == ReportRef::Source::tracker ? QStringLiteral("bug") : QStringLiteral("topic");
}

// Lower ranks come first. A missing or unknown gravity gets 2, between "high" and "low".
int gravityRank(const std::optional<QString>& gravity) {
  if (!gravity) return 2;
  if (*gravity == QLatin1String("critical")) return 0;
  if (*gravity == QLatin1String("high")) return 1;
  if (*gravity == QLatin1String("low")) return 3;
  return 2;
}
}  // namespace

QString ReportRef::rawValue(Source source) {
  return source == Source::tracker ? QStringLiteral("tracker") : QStringLiteral("community");
}

std::optional<ReportRef::Source> ReportRef::fromRaw(const QString& raw) {
  if (raw == QLatin1String("tracker")) return Source::tracker;
  if (raw == QLatin1String("community")) return Source::community;
  return std::nullopt;
}

// Tracker bug 12 gives "qim:bug/12" here and "bug-12" as its slug.
QString ReportRef::tag() const { return QStringLiteral("qim:") + word(source) + u'/' + id; }

QString ReportRef::slug() const { return word(source) + u'-' + id; }

// One to 19 ASCII digits. Comparing with '0' and '9' also turns down the digits of other scripts,
// which `QChar::isDigit` would accept.
bool ReportRef::isValid() const {
  if (id.isEmpty() || id.size() > 19) return false;
  for (const QChar c : id)
    if (c < u'0' || c > u'9') return false;
  return true;
}

size_t qHash(const ReportRef& ref, size_t seed) noexcept {
  return qHashMulti(seed, ReportRef::rawValue(ref.source), ref.id);
}

// A bug becomes either an idea or a bug, so a tracker report made here is never a question.
Report::Report(const Bug& bug)
    : ref{ReportRef::Source::tracker, bug.id},
      title(bug.title),
      status(bug.status),
      gravity(bug.gravity),
      type(bug.isIdea ? kIdea : QStringLiteral("bug")),
      reporter(bug.reporter),
      created(bug.created),
      url(bug.url),
      project(bug.project),
      description(bug.description),
      tessaretURL(bug.tessaretURL()) {}

// Sets no gravity, reporter or description. A topic without a space gets an empty project name.
Report::Report(const CommunityTopic& topic)
    : ref{ReportRef::Source::community, QString::number(topic.id)},
      title(topic.title),
      status(topic.status),
      type(topic.type),
      project(topic.space.value_or(QString())) {
  // An internet date-time with or without its fraction of a second; anything else is left out.
  if (topic.created) created = PeskDate::parse(*topic.created);
  if (topic.url) {
    // Strict mode makes a malformed address invalid instead of repairing it, and the report then
    // goes without a link.
    const QUrl page(*topic.url, QUrl::StrictMode);
    if (page.isValid() && !page.isEmpty()) tessaretURL = page;
  }
}

// Stands in for a report of which only the reference is known; with the status "new" it counts as
// open.
Report Report::placeholder(const ReportRef& ref) {
  Report report;
  report.ref = ref;
  report.status = kNew;
  report.type = QStringLiteral("bug");
  return report;
}

// A status that is not in this set, an unknown one included, counts as not open.
const QSet<QString>& Report::openStatuses() {
  static const QSet<QString> statuses{kNew, QStringLiteral("in_progress"),
                                      QStringLiteral("needs_info"), QStringLiteral("confirmed")};
  return statuses;
}

bool Report::isIdea() const { return type == kIdea; }

bool Report::isSevere() const {
  return gravity && (*gravity == QLatin1String("high") || *gravity == QLatin1String("critical"));
}

bool Report::isOpen() const { return openStatuses().contains(status); }

// The tracker closes with "resolved" where topics use "fixed". A topic whose type is neither idea
// nor question gets the last and longest list.
QStringList Report::statuses() const {
  if (ref.source == ReportRef::Source::tracker)
    return {kNew, QStringLiteral("in_progress"), QStringLiteral("resolved"), QStringLiteral("closed")};
  if (type == kIdea)
    return {kNew, QStringLiteral("confirmed"), QStringLiteral("in_progress"), kFixed,
            QStringLiteral("closed"), kDuplicate, QStringLiteral("declined")};
  if (type == kQuestion)
    return {kNew, QStringLiteral("needs_info"), kFixed, QStringLiteral("closed"), kDuplicate};
  return {kNew, QStringLiteral("needs_info"), QStringLiteral("confirmed"), QStringLiteral("in_progress"),
          kFixed, QStringLiteral("closed"), kDuplicate, QStringLiteral("declined")};
}

QStringList Report::pickableStatuses() const {
  QStringList list = statuses();
  // "duplicate" is offered only when the topic already has it, so that the current status can
  // still be found in the list.
  if (ref.source == ReportRef::Source::community && status != kDuplicate) list.removeAll(kDuplicate);
  return list;
}

// A topic that is a bug or an idea needs a version when it moves to "fixed"; a question does not.
bool Report::needsVersion(const QString& target) const {
  return ref.source == ReportRef::Source::community && target == kFixed && type != kQuestion;
}

QString Report::kindLabel() const {
  if (type == kIdea) return QStringLiteral("Idée");
  if (type == kQuestion) return QStringLiteral("Question");
  return QStringLiteral("Bug");
}

std::optional<QString> Report::gravityLabel() const {
  if (!gravity) return std::nullopt;
  return Bug::gravityLabel(*gravity);
}

QString Report::statusLabel(const QString& status) {
  static const QHash<QString, QString> labels{
      {QStringLiteral("new"), QStringLiteral("Nouveau")},
      {QStringLiteral("in_progress"), QStringLiteral("En cours")},
      {QStringLiteral("resolved"), QStringLiteral("Résolu")},
      {QStringLiteral("closed"), QStringLiteral("Fermé")},
      {QStringLiteral("needs_info"), QStringLiteral("Infos demandées")},
      {QStringLiteral("confirmed"), QStringLiteral("Confirmé")},
      {QStringLiteral("fixed"), QStringLiteral("Corrigé")},
      {QStringLiteral("duplicate"), QStringLiteral("Doublon")},
      {QStringLiteral("declined"), QStringLiteral("Refusé")},
  };
  // An unknown status is shown as it came.
  return labels.value(status, status);
}

// Gravity decides before the date: an undated "high" comes before a "low" of today. Two undated
// reports of one rank give false both ways, as a sort requires of equals.
bool Report::attentionOrder(const Report& a, const Report& b) {
  const int ra = gravityRank(a.gravity);
  const int rb = gravityRank(b.gravity);
  if (ra != rb) return ra < rb;
  // Newest first; an undated report is older than any dated one.
  if (!a.created) return false;
  if (!b.created) return true;
  return *a.created > *b.created;
}

// For a topic, `project` holds its space, so that is the name looked up.
std::optional<qsizetype> Report::projectIndex(const QList<ProjectKeys>& projects) const {
  return DocsLink::projectIndex(project, projects);
}

}  // namespace veldin
