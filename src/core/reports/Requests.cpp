/*
 * Builds one-off agent tasks, keeps their files and launches them. A template sets role, priority
 * and opening text; prompt() joins the instructions, attachment paths and priority; body() wraps
 * that prompt in the JSON that creates the task; launch() sends it and starts the run. Since
 * launch() first looks for a task with the same tag, the tag is written into the body's tags and
 * the slug into the task id. The file helpers work in one folder per slug and refuse a bad slug
 * before writing.
 */
#include "core/reports/Requests.h"

#include "core/base/Text.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/reports/PrivateFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QUuid>

namespace veldin {

// Templates ------------------------------------------------------------------------------------

const QList<RequestTemplate>& RequestTemplate::allCases() {
  // fromRaw() and apply() both walk this list: a case left out would not be read back, and its
  // opening text would be taken for the user's own.
  static const QList<RequestTemplate> all{bug, idea, improvement};
  return all;
}

QString RequestTemplate::rawValue() const {
  switch (value) {
    case bug: return QStringLiteral("bug");
    case idea: return QStringLiteral("idea");
    case improvement: return QStringLiteral("improvement");
  }
  // Reached only when value holds something outside the enum.
  return {};
}

std::optional<RequestTemplate> RequestTemplate::fromRaw(const QString& raw) {
  for (const RequestTemplate& t : allCases())
    if (t.rawValue() == raw) return t;
  return std::nullopt;
}

QString RequestTemplate::label() const {
  switch (value) {
    case bug: return QStringLiteral("Bug");
    case idea: return QStringLiteral("Idée");
    case improvement: return QStringLiteral("Amélioration");
  }
  return {};
}

QString RequestTemplate::role() const {
  return value == idea ? QStringLiteral("architect") : QStringLiteral("dev");
}

QString RequestTemplate::priority(bool severe) const {
  switch (value) {
    // Gravity changes the priority of a bug alone; a severe idea stays low.
    case bug: return severe ? QStringLiteral("high") : QStringLiteral("normal");
    case idea: return QStringLiteral("low");
    case improvement: return QStringLiteral("normal");
  }
  return {};
}

QString RequestTemplate::wants() const {
  switch (value) {
    case bug:
      // apply() recognises an earlier template by comparing with these texts, so after a change of
      // wording, instructions holding the old one count as written by the user.
      return QStringLiteral("Corrige ce bug. Écris d’abord un test qui échoue, puis la correction. "
                            "Garde les autres tests verts.\nCritère de fin : ");
    case idea:
      return QStringLiteral("Propose la façon la plus simple de le faire : ce qui change, les fichiers "
                            "touchés. Pas de code avant que je valide.\nPour qui : ");
    case improvement:
      return QStringLiteral("Améliore ceci sans rien changer d’autre. Garde les tests verts.\n"
                            "Ce qui doit être mieux : ");
  }
  return {};
}

RequestTemplate RequestTemplate::defaultFor(const Report& report) {
  return report.isIdea() ? idea : bug;
}

// Requests -------------------------------------------------------------------------------------

TaskRequest::TaskRequest(QString tag, QString slug, QString title, QString projectID, QString instructions)
    : tag(std::move(tag)),
      slug(std::move(slug)),
      title(std::move(title)),
      projectID(std::move(projectID)),
      instructions(std::move(instructions)) {}

TaskRequest::TaskRequest(const ReportRef& ref, QString title, QString projectID, QString instructions)
    : TaskRequest(ref.tag(), ref.slug(), std::move(title), std::move(projectID), std::move(instructions)) {}

const TaskRequest::Options& TaskRequest::roles() {
  static const Options list{
      {QStringLiteral("dev"), QStringLiteral("Développeur")},
      {QStringLiteral("qa"), QStringLiteral("Testeur")},
      {QStringLiteral("reviewer"), QStringLiteral("Relecteur")},
      {QStringLiteral("security"), QStringLiteral("Sécurité")},
      {QStringLiteral("devops"), QStringLiteral("DevOps")},
      {QStringLiteral("architect"), QStringLiteral("Architecte")},
      {QStringLiteral("writer"), QStringLiteral("Rédacteur")},
      {QStringLiteral("pm"), QStringLiteral("Chef de projet")},
  };
  return list;
}

const TaskRequest::Options& TaskRequest::priorities() {
  static const Options list{
      {QStringLiteral("low"), QStringLiteral("Basse")},
      {QStringLiteral("normal"), QStringLiteral("Normale")},
      {QStringLiteral("high"), QStringLiteral("Haute")},
      {QStringLiteral("urgent"), QStringLiteral("Urgente")},
  };
  return list;
}

const TaskRequest::Options& TaskRequest::workers() {
  static const Options list{
      {QStringLiteral("claude"), QStringLiteral("Claude")},
      {QStringLiteral("vemmet"), QStringLiteral("Vemmet · petit bug, sur ce Mac")},
  };
  return list;
}

QString TaskRequest::vemmetModel() { return QStringLiteral("ollama/vemmet-2-mini:26b-a5b-nvfp4"); }

QString TaskRequest::taskID(const QString& suffix) const {
  // launch() recognises its own tasks by the part before the suffix, so both must change together.
  // Slug "demande-3fa2c1" with suffix "9b04de" gives "veldin-demande-3fa2c1-9b04de".
  return QStringLiteral("veldin-") + slug + u'-' + suffix;
}

QString TaskRequest::prompt() const {
  // An identifier missing from priorities() reads as "Normale" here, while body() still sends the
  // raw identifier in its tag.
  QString label = QStringLiteral("Normale");
  for (const auto& [id, name] : priorities())
    if (id == priority) label = name;
  QString files;
  if (!attachments.isEmpty()) {
    QStringList lines;
    for (const QString& path : attachments) lines.append(QStringLiteral("- ") + path);
    files = QStringLiteral("\n\nPièces jointes (sur ce Mac) :\n") + lines.join(u'\n');
  }
  return instructions.trimmed() + files + QStringLiteral("\n\nPriorité : ") + label.toLower() + u'.';
}

QJsonObject TaskRequest::body(const QString& id) const {
  const QString text = prompt();
  // Only this identifier selects the local worker; any other value takes the claude-code branch.
  const bool local = worker == QLatin1String("vemmet");
  QJsonObject config{{QStringLiteral("prompt"), text}};
  // The same prompt goes to the executor's config and to the agent's input, so it is built once
  // above.
  QJsonObject agent{{QStringLiteral("role"), role}, {QStringLiteral("input"), text}};
  if (local) {
    config.insert(QStringLiteral("opencode_agent"), QStringLiteral("build"));
    agent.insert(QStringLiteral("provider"), QStringLiteral("opencode"));
    agent.insert(QStringLiteral("model"), vemmetModel());
  } else {
    agent.insert(QStringLiteral("provider"), QStringLiteral("claude-code"));
  }
  // The tag serves twice: as the description, and among the tags, where launch() looks for it
  // before creating another task.
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("name"), Text::cutGraphemes(title, 80, QString())},
      {QStringLiteral("description"), tag},
      {QStringLiteral("project_id"), projectID},
      {QStringLiteral("tags"), QJsonArray{QStringLiteral("veldin"), tag, QStringLiteral("priority:") + priority}},
      {QStringLiteral("trigger"), QJsonObject{{QStringLiteral("type"), QStringLiteral("manual")}}},
      {QStringLiteral("executor"),
       QJsonObject{{QStringLiteral("plugin"), local ? QStringLiteral("opencode") : QStringLiteral("claude-code")},
                   {QStringLiteral("config"), config}}},
      {QStringLiteral("agent"), agent},
  };
}

void TaskRequest::apply(const RequestTemplate& chosen, bool severe) {
  role = chosen.role();
  priority = chosen.priority(severe);
  const QString marker = QStringLiteral("Ce que je veux :\n");
  // The last occurrence counts because text quoted earlier in the instructions may contain the
  // same line.
  const qsizetype at = instructions.lastIndexOf(marker);
  // Without the marker, it is added with the opening text, so a later call finds it and can swap
  // templates.
  if (at < 0) {
    instructions += u'\n' + marker + chosen.wants();
    return;
  }
  const qsizetype restStart = at + marker.size();
  const QString rest = instructions.mid(restStart).trimmed();
  // The text after the marker is replaced only when it is blank or exactly one template's opening.
  // Going from bug to idea swaps an untouched "Critère de fin : "; once the user has completed it,
  // the text stays and only role and priority change. Both sides are trimmed because the openings
  // end with a space.
  bool replace = rest.isEmpty();
  for (const RequestTemplate& t : RequestTemplate::allCases())
    if (rest == t.wants().trimmed()) replace = true;
  if (replace) instructions = instructions.left(restStart) + chosen.wants();
}

// Files ----------------------------------------------------------------------------------------

namespace RequestFiles {

namespace {
bool plainFolderName(const QString& slug) {
  // The dots need their own test since a plain name may contain them: "." would mean the base
  // folder itself and ".." its parent. An empty slug would also land in the base folder.
  return !slug.isEmpty() && slug != QLatin1String(".") && slug != QLatin1String("..") &&
         Text::isPlainName(slug);
}
}  // namespace

QString folder(const QString& slug, const QString& base) {
  if (!plainFolderName(slug))
    throw FileError(QStringLiteral("Nom de demande invalide : aucun fichier n’est enregistré."));
  return QDir(base).filePath(slug);
}

QString folder(const ReportRef& ref, const QString& base) {
  // The reference is checked before its slug is used, so the error speaks of the report's
  // identifier rather than of a folder name.
  if (!ref.isValid())
    throw FileError(QStringLiteral("Identifiant de signalement invalide : aucun fichier n’est enregistré."));
  return folder(ref.slug(), base);
}

QString save(const QByteArray& data, const QString& name, const QString& slug, const QString& base) {
  // folder() throws while the arguments are being worked out, so a bad slug stops the call before
  // anything is written.
  return PrivateFiles::writeNew(folder(slug, base), PrivateFiles::safeName(name), data);
}

QString save(const QByteArray& data, const QString& name, const ReportRef& ref, const QString& base) {
  return PrivateFiles::writeNew(folder(ref, base), PrivateFiles::safeName(name), data);
}

QString add(const QString& path, const QString& slug, const QString& base) {
  // The folder is worked out first so that a bad slug fails before the dropped file is read.
  const QString target = folder(slug, base);
  return PrivateFiles::writeNew(target, PrivateFiles::safeName(path), PrivateFiles::read(path, maxSize));
}

QString pastedName(const QDateTime& date) {
  // The C locale keeps the digits the same whatever the user's settings. Two pastes within one
  // second get the same name, which writeNew() settles by numbering the second.
  return QStringLiteral("collage-") +
         QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd-HH-mm-ss")) +
         QStringLiteral(".png");
}

}  // namespace RequestFiles

// Launch ---------------------------------------------------------------------------------------

LaunchError::LaunchError(QString message) : message_(std::move(message)), what_(message_.toStdString()) {}

namespace Pesk {

namespace {

// Requests are built outside the coroutine: g++ 12 cannot keep a literal in a co_await operand.
HttpRequest taskList(const PeskClient& client) { return client.request(QStringLiteral("api/v1/tasks")); }
HttpRequest taskDetailRequest(const PeskClient& client, const QString& id) {
  return client.request(QStringList{QStringLiteral("api"), QStringLiteral("v1"), QStringLiteral("tasks"), id});
}
HttpRequest creation(const PeskClient& client, const QJsonObject& body) {
  HttpRequest r = client.request(QStringLiteral("api/v1/tasks"), {}, "POST");
  r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  return r;
}

}  // namespace

// Both parameters are taken by value because the coroutine suspends at each request, and
// references to the caller's objects might not outlive that. The name check covers the slug and
// what follows the first slash of the tag, "81" in "qim:bug/81", and runs before any request is
// sent.
QCoro::Task<Launched> launch(PeskClient client, TaskRequest request) {
  // The slug names the task: only a plain name may (a report's identifier is the site's text).
  if (request.slug.isEmpty() || !Text::isPlainName(request.slug) || !Text::isPlainName(request.tag.section(u'/', 1)))
    throw LaunchError(QStringLiteral("Demande invalide : rien n’est envoyé à Orvo."));
  // One report, one task: a task already carrying the tag is not doubled.
  const QList<TaskSummary> rows =
      co_await client.sendOptionalMember<QList<TaskSummary>>(taskList(client), QStringLiteral("tasks"));
  // The closing hyphen keeps slugs apart: "veldin-bug-8-" is not the start of
  // "veldin-bug-81-9b04de".
  const QString ours = QStringLiteral("veldin-") + request.slug + u'-';
  for (const TaskSummary& row : rows) {
    if (!row.tags.value_or(QStringList()).contains(request.tag)) continue;
    if (row.id.startsWith(ours)) {
      // Whether the task ever ran is read from its detail, so a second request is made for a row
      // with our tag and prefix.
      const ScheduledTask task = co_await client.send<ScheduledTask>(taskDetailRequest(client, row.id));
      if (!task.lastRun) {
        // Created by an earlier launch whose start failed: start it now.
        const QString runID = co_await runTask(client, row.id, false);
        co_return Launched{row.id, runID};
      }
    }
    // Reached when the tagged task has already run or its id lacks our prefix; nothing has been
    // created at this point.
    throw LaunchError(QStringLiteral("%1 est déjà confié à un agent : tâche %2.").arg(request.tag, row.id));
  }

  const QString suffix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toLower();
  const QString id = request.taskID(suffix);
  const QString created =
      co_await client.sendMember<QString>(creation(client, request.body(id)), QStringLiteral("id"));
  // The run uses the id the server answered with. If this start throws, the created task remains
  // with its tag, and the next launch of the same request finds it above and starts it.
  const QString runID = co_await runTask(client, created, false);
  co_return Launched{created, runID};
}

}  // namespace Pesk

}  // namespace veldin
