/*
 * Audits the family apps one by one: it reads each app's Swift manifest and resolved package list
 * from the sites folder, then asks git how far the kit's main branch has moved since the app's
 * last commit. Control runs from `read` through `folder`, `resolved` and `qimKit`, and git is
 * reached through the `GitRunner` passed in, which `systemGit` or `gitAt` builds. Unreadable or
 * odd input leaves fields empty instead of raising an error; `gitMissing` alone records that the
 * first git probe gave nothing.
 */
#include "core/insights/Dependencies.h"

#include "core/base/Files.h"
#include "core/orvo/Paths.h"
#include "core/base/Async.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace veldin {

std::optional<QString> AppDependencies::updaterVersion() const {
  const auto it = packages.constFind(Dependencies::updaterPackage);
  if (it == packages.constEnd()) return std::nullopt;
  return *it;
}

std::optional<QString> AppDependencies::warning() const {
  // An unknown count and a count of 0 both give no warning, so a missing git answer is not shown
  // as a lag here; `Audit::problem` speaks for that case.
  if (!usesQimKit || !qimKitBehind || *qimKitBehind < 1) return std::nullopt;
  // The three values go in with one `arg` call, so a "%1" inside the app's name is not substituted
  // again. A count of 1 gives "1 commit", 3 gives "3 commits".
  return QStringLiteral("QimKit a avancé de %1 commit%2 depuis : rebâtis et teste %3.")
      .arg(QString::number(*qimKitBehind), *qimKitBehind == 1 ? QString() : QStringLiteral("s"),
           name);
}

namespace Dependencies {

namespace {

QString trimmedOutput(const std::optional<QString>& output) {
  return output ? output->trimmed() : QString();
}

// What git prints goes back into git's arguments only in the shapes expected of it.
bool isCommitterDate(const QString& text) {
  // Checks the shape alone, as in "2025-01-02T09:30:00+01:00"; a month 13 would pass. "$" also
  // accepts a final line feed, so the text must come in trimmed.
  const QRegularExpression iso(QStringLiteral(
      "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2})$"));
  return iso.match(text).hasMatch();
}

bool isFullHash(const QString& text) {
  // 40 digits are a SHA-1 name, 64 a SHA-256 one. Text of this shape cannot start with "-", so git
  // cannot take it for an option.
  const QRegularExpression hex(QStringLiteral("^([0-9a-f]{40}|[0-9a-f]{64})$"));
  return hex.match(text).hasMatch();
}

QString fileText(const QString& path) {
  const auto data = Files::read(path);
  return data ? QString::fromUtf8(*data) : QString();
}

// Stops at one character so that the root "/" stays a path instead of becoming empty.
QString plainPath(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

std::optional<QString> Audit::problem() const {
  if (!gitMissing) return std::nullopt;
  return QStringLiteral("Impossible de lancer git : l’écart avec QimKit n’a pas pu être lu.");
}

QString sites() { return plainPath(Paths::sites().toLocalFile()); }

std::optional<QString> folder(const QString& product, const QString& sites) {
  if (product.isEmpty() || product == QLatin1String(".") || product == QLatin1String("..") ||
      product.contains(u'/') || product.contains(QChar(0)))
    return std::nullopt;
  const QString base = plainPath(sites);
  // A base that still ends in "/" after `plainPath` is the root itself: "/" and "app" give "/app",
  // not "//app".
  return base.endsWith(u'/') ? base + product : base + u'/' + product;
}

bool isApp(const QString& product, const QString& sites) {
  const auto dir = folder(product, sites);
  return dir && QFileInfo(*dir + QStringLiteral("/Package.swift")).isFile();
}

QMap<QString, QString> resolved(const QByteArray& data) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
  const QJsonObject top = doc.object();
  QJsonValue pins;
  // The pins sit either at the top level or under "object". A top-level "pins" wins even when it
  // is not an array, and the result is then empty.
  if (top.contains(QLatin1String("pins")))
    pins = top.value(QLatin1String("pins"));
  else if (top.value(QLatin1String("object")).isObject())
    pins = top.value(QLatin1String("object")).toObject().value(QLatin1String("pins"));
  if (!pins.isArray()) return {};
  // One pin that is not an object voids the whole list, before anything is collected. Below, a pin
  // that merely lacks a usable name or state is skipped alone.
  for (const QJsonValue& pin : pins.toArray())
    if (!pin.isObject()) return {};

  QMap<QString, QString> out;
  for (const QJsonValue& value : pins.toArray()) {
    const QJsonObject pin = value.toObject();
    // The presence of "identity" decides, not its type: if it is there but is not a text,
    // "package" is not tried and the pin is skipped.
    const QJsonValue nameValue = pin.contains(QLatin1String("identity"))
                                     ? pin.value(QLatin1String("identity"))
                                     : pin.value(QLatin1String("package"));
    const QString name = nameValue.isString() ? nameValue.toString().toLower() : QString();
    if (name.isEmpty()) continue;
    const QJsonObject state = pin.value(QLatin1String("state")).toObject();
    QString version;
    if (const QJsonValue v = state.value(QLatin1String("version")); v.isString())
      version = v.toString();
    else if (const QJsonValue b = state.value(QLatin1String("branch")); b.isString())
      version = b.toString();
    else if (const QJsonValue r = state.value(QLatin1String("revision")); r.isString())
      version = r.toString().left(7);
    else
      continue;
    // When two pins fold to the same lower-case name, the later one replaces the earlier.
    out.insert(name, version);
  }
  return out;
}

bool usesQimKit(const QString& manifest) { return manifest.contains(QLatin1String("qim-kit")); }

// Three git calls, each fed by the one before: the app's last commit date, the newest kit commit
// up to that date, then the number of commits after it. Each answer is checked before it is used,
// and the first bad one ends the chain.
std::optional<KitPosition> qimKit(const QString& app, const QString& kit, const GitRunner& git) {
  const QString date =
      trimmedOutput(git(app, {QStringLiteral("log"), QStringLiteral("-1"),
                              QStringLiteral("--format=%cI"), QStringLiteral("HEAD")}));
  if (!isCommitterDate(date)) return std::nullopt;
  const QString hash = trimmedOutput(git(kit, {QStringLiteral("rev-list"), QStringLiteral("-1"),
                                               QStringLiteral("--before=") + date,
                                               QStringLiteral("main")}));
  // When main has no commit as old as the date, git succeeds with empty output, which is refused
  // here.
  if (!isFullHash(hash)) return std::nullopt;
  const QString count = trimmedOutput(git(
      kit, {QStringLiteral("rev-list"), QStringLiteral("--count"), hash + QStringLiteral("..main")}));
  // Nine digits at most keep `toInt` within range: 999999999 is below the int limit of 2147483647.
  const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
  if (!digits.match(count).hasMatch()) return std::nullopt;
  return KitPosition{hash.left(7), count.toInt()};
}

Audit read(const QList<AppHealth>& apps, const QString& sites, const GitRunner& git) {
  Audit audit;
  // This fixed name passes the checks in `folder`, so `*kit` below always holds a value.
  const auto kit = folder(QStringLiteral("qim-kit"), sites);
  // Three states: not asked, git answered, git gave nothing. A failed probe is remembered too, so
  // later apps do not each wait for it again.
  std::optional<bool> gitStarts;  // asked once, when the first app needs git
  for (const AppHealth& app : apps) {
    AppDependencies row;
    row.product = app.product;
    row.name = app.name;
    // A slug that is not one plain folder name reads nothing and runs no git.
    if (const auto dir = folder(app.product, sites)) {
      const QString manifest = fileText(*dir + QStringLiteral("/Package.swift"));
      if (const auto data = Files::read(*dir + QStringLiteral("/Package.resolved")))
        row.packages = resolved(*data);
      row.usesQimKit = usesQimKit(manifest);
      if (row.usesQimKit) {
        if (!gitStarts) gitStarts = git(*dir, {QStringLiteral("--version")}).has_value();
        if (*gitStarts) {
          if (const auto position = qimKit(*dir, *kit, git)) {
            row.qimKit = position->commit;
            row.qimKitBehind = position->behind;
          }
        }
      }
    }
    // Appended even when the slug was refused or nothing could be read, so rows match `apps` one
    // for one and in order.
    audit.rows.append(std::move(row));
  }
  // An empty optional does not equal false, so an audit in which no app needed git does not report
  // it missing.
  audit.gitMissing = gitStarts == false;
  return audit;
}

QFuture<Audit> readInBackground(QList<AppHealth> apps, QString sites, GitRunner git) {
  // The lambda owns the lists and the runner, so the caller may drop its own while the pool thread
  // works.
  return QtConcurrent::run(Async::backgroundPool(), [apps = std::move(apps), sites = std::move(sites),
                            git = std::move(git)] { return read(apps, sites, git); });
}

GitRunner gitAt(QString executable, std::chrono::milliseconds timeout) {
  return [executable = std::move(executable), timeout](QString folder,
                                                       QStringList args) -> std::optional<QString> {
    // An inherited GIT_DIR or GIT_WORK_TREE would win over "-C", and without a ceiling a
    // folder inside another repository would be read as that repository.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
      if (name.startsWith(QLatin1String("GIT_"))) env.remove(name);
    const QFileInfo info(folder);
    // `canonicalFilePath` is empty for a path that does not exist, hence the fallback. Otherwise
    // symbolic links are resolved, so the ceiling below is the parent of the real folder.
    const QString real = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath()
                                                            : info.canonicalFilePath();
    // For "/a/sites/app" the ceiling is "/a/sites": git may look in the app's folder but does not
    // climb to its parent.
    env.insert(QStringLiteral("GIT_CEILING_DIRECTORIES"), QFileInfo(real).absolutePath());

    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(executable);
    // Options placed before the subcommand apply to git itself, so `args` must come last. Turning
    // fsmonitor off keeps a repository's own setting from launching a monitor program.
    process.setArguments(QStringList{QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false"),
                                     QStringLiteral("-C"), real} +
                         args);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(timeout.count()))) {
      process.kill();
      process.waitForFinished(-1);
      return std::nullopt;
    }
    if (!process.waitForFinished(int(timeout.count()))) {
      // After the kill, the wait has no limit, so the process has ended before `QProcess` is
      // destroyed.
      process.kill();
      process.waitForFinished(-1);
      return std::nullopt;
    }
    // A run that succeeds but prints nothing still returns an empty text, which callers can tell
    // from a failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
      return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
  };
}

GitRunner systemGit() {
  const QString fixed = QStringLiteral("/usr/bin/git");
  if (QFileInfo(fixed).isExecutable()) return gitAt(fixed);
  const QString found = QStandardPaths::findExecutable(QStringLiteral("git"));
  // With no git found, the fixed path is kept: the runner then fails to start and `read` sets
  // `gitMissing`.
  return gitAt(found.isEmpty() ? fixed : found);
}

}  // namespace Dependencies

}  // namespace veldin
