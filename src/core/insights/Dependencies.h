#pragma once
// The dependency audit of the family apps: the packages each app resolves, whether it links the
// studio's kit, and how many commits the kit's main branch gained since the app's last commit.
// Reading runs git and blocks: callers run it off the GUI thread (`readInBackground`).
#include "core/insights/AppHealth.h"

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace veldin {

struct AppDependencies {
  QString product;  // the hub product slug and the app's folder in the sites folder
  QString name;
  QMap<QString, QString> packages;  // lower-case identity → version, branch or short revision
  bool usesQimKit = false;
  std::optional<QString> qimKit;     // the kit commit the app was built against, 7 characters
  std::optional<int> qimKitBehind;  // commits on the kit's main branch since that commit

  friend bool operator==(const AppDependencies&, const AppDependencies&) = default;

  QString id() const { return product; }
  // The version of the self-update framework the app resolves.
  std::optional<QString> updaterVersion() const;
  // "QimKit a avancé de N commit(s) depuis : rebâtis et teste <name>." when the kit moved on.
  std::optional<QString> warning() const;
};

namespace Dependencies {

// Runs git in a folder (a local path) with the arguments; git's standard output, or nothing when
// git did not start, failed or took too long. Callable from any thread.
using GitRunner = std::function<std::optional<QString>(QString folder, QStringList args)>;

// The lower-case identity under which the studio's Package.resolved files list the self-update
// framework.
inline const QString updaterPackage = QStringLiteral("sparkle");
// The same package as the health screen names it (its dependency column and caption).
inline const QString updaterName = QStringLiteral("Sparkle");

// Each git call's limit; past it the process is killed and the call gives nothing.
inline constexpr std::chrono::milliseconds gitTimeout{10000};

// What one reading found: a row per app, and whether git could not be started at all (without
// it the kit fields are all missing, which is not "nothing to report").
struct Audit {
  QList<AppDependencies> rows;
  bool gitMissing = false;

  friend bool operator==(const Audit&, const Audit&) = default;
  // "Impossible de lancer git : …" when git could not be started; nothing otherwise.
  std::optional<QString> problem() const;
};

// The sites folder (`Paths::sites`) as a plain path without a trailing slash.
QString sites();
// The product's folder in the sites folder. Only one plain path segment names a folder: an empty
// slug, ".", ".." or a slug holding "/" or a NUL gives nothing.
std::optional<QString> folder(const QString& product, const QString& sites);
// Whether the product's folder holds a "Package.swift": the health rows' test of an app. A slug
// that names no folder is no app.
bool isApp(const QString& product, const QString& sites);
// The packages of one Package.resolved file (formats 1 to 3).
QMap<QString, QString> resolved(const QByteArray& data);
// The manifest mentions "qim-kit" (exact; a comment counts).
bool usesQimKit(const QString& manifest);

struct KitPosition {
  QString commit;  // 7 characters
  int behind = 0;

  friend bool operator==(const KitPosition&, const KitPosition&) = default;
};
// The newest kit commit on "main" made no later than the app's last commit, and how many
// commits "main" holds after it. Nothing when any git call fails or answers something unsafe.
std::optional<KitPosition> qimKit(const QString& app, const QString& kit, const GitRunner& git);

// One row per app, in order. Blocks while git runs.
Audit read(const QList<AppHealth>& apps, const QString& sites, const GitRunner& git);
// `read` on a pool thread.
QFuture<Audit> readInBackground(QList<AppHealth> apps, QString sites, GitRunner git);

// A runner of the git executable at `executable`: "-C <folder>", no shell, no inherited GIT_*
// variables, no repository search above the folder, error output discarded.
GitRunner gitAt(QString executable, std::chrono::milliseconds timeout = gitTimeout);
// The system's git: "/usr/bin/git", else the git found on PATH.
GitRunner systemGit();

}  // namespace Dependencies

}  // namespace veldin
