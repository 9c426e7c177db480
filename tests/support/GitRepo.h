#pragma once
// Throw-away git repositories for tests: made with "init -b main", with commits dated through
// GIT_COMMITTER_DATE, so that what a reader of the history finds is fixed by the test.
#include <QString>
#include <QStringList>

#include <optional>

namespace veldin::test {

class GitRepo {
 public:
  // Makes `folder` (and its parents) and a repository in it on the branch "main".
  explicit GitRepo(QString folder);

  const QString& folder() const { return folder_; }
  // Records an empty commit authored and committed at `date` (ISO 8601 with offset); its full
  // hash, or an empty text when git failed.
  QString commit(const QString& date, const QString& message = QStringLiteral("change"));

  // Runs git in `folder` with a clean environment (no inherited GIT_* and no system or user
  // configuration); standard output, or nothing on failure.
  static std::optional<QString> git(const QString& folder, const QStringList& args,
                                    const QStringList& environment = {});

 private:
  QString folder_;
};

}  // namespace veldin::test
