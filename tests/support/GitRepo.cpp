/*
 * Creates a throwaway git repository and adds empty commits at chosen dates by running the git
 * program. Everything goes through git(), which shields each call from the machine's own git
 * settings.
 */
#include "support/GitRepo.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace veldin::test {

GitRepo::GitRepo(QString folder) : folder_(std::move(folder)) {
  QDir().mkpath(folder_);
  git(folder_, {"init", "-q", "-b", "main"});
}

// Sets both dates, since git keeps them apart and would fill a missing one from the clock. Returns
// the new hash, or an empty string on failure.
QString GitRepo::commit(const QString& date, const QString& message) {
  const QStringList env = {"GIT_COMMITTER_DATE=" + date, "GIT_AUTHOR_DATE=" + date};
  if (!git(folder_, {"commit", "-q", "--allow-empty", "-m", message}, env)) return {};
  return git(folder_, {"rev-parse", "HEAD"}).value_or(QString()).trimmed();
}

std::optional<QString> GitRepo::git(const QString& folder, const QStringList& args,
                                    const QStringList& environment) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An inherited GIT_DIR, for one, would send commands to another repository. The caller's entries
  // go in afterwards, so they survive.
  for (const QString& name : env.keys())
    if (name.startsWith("GIT_")) env.remove(name);
  env.insert("GIT_CONFIG_NOSYSTEM", "1");
  env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
  for (const QString& entry : environment) {
    // Splits at the first '=', so values may contain more.
    const qsizetype eq = entry.indexOf('=');
    env.insert(entry.left(eq), entry.mid(eq + 1));
  }
  QProcess process;
  process.setProcessEnvironment(env);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProgram("git");
  process.setArguments(QStringList{"-c", "user.name=Test", "-c", "user.email=test@example.org",
                                   "-c", "commit.gpgsign=false", "-C", folder} +
                       args);
  process.start();
  // Also covers git failing to start or exceeding 30 seconds.
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace veldin::test
