#pragma once
// Agent requests: a one-off Orvo task that a coding agent runs at once on a report or on a
// request another family app sent. The request record with the form's option lists, the three
// templates that set role, priority and an opening text, the per-request folder of files kept on
// this Mac, the Orvo task body, and the launch.
#include "core/orvo/PeskClient.h"
#include "core/reports/Report.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>

namespace veldin {

struct RequestTemplate {
  enum Case { bug, idea, improvement };
  Case value = bug;

  RequestTemplate(Case c = bug) : value(c) {}  // NOLINT: a case reads as its template
  friend bool operator==(const RequestTemplate&, const RequestTemplate&) = default;

  static const QList<RequestTemplate>& allCases();
  QString rawValue() const;
  static std::optional<RequestTemplate> fromRaw(const QString& raw);

  QString label() const;
  QString role() const;
  QString priority(bool severe) const;
  // The opening text: two lines, the second ending with a space for the user to complete.
  QString wants() const;

  // The priority for a report: severe when its gravity is high or critical.
  QString priority(const Report& report) const { return priority(report.isSevere()); }
  // `idea` for an idea, `bug` for everything else.
  static RequestTemplate defaultFor(const Report& report);
};

struct TaskRequest {
  using Options = QList<QPair<QString, QString>>;  // identifier, French label

  QString tag;
  QString slug;
  QString title;
  QString projectID;
  QString instructions;
  QString role = QStringLiteral("dev");
  QString priority = QStringLiteral("normal");
  QString worker = QStringLiteral("claude");
  QStringList attachments;  // paths of files on this Mac the agent may read

  TaskRequest(QString tag, QString slug, QString title, QString projectID, QString instructions);
  // The request for a report: its reference's tag and slug.
  TaskRequest(const ReportRef& ref, QString title, QString projectID, QString instructions);

  friend bool operator==(const TaskRequest&, const TaskRequest&) = default;

  static const Options& roles();
  static const Options& priorities();
  static const Options& workers();
  // The local worker's model tag.
  static QString vemmetModel();

  // "veldin-<slug>-<suffix>".
  QString taskID(const QString& suffix) const;
  // What the agent reads: the trimmed instructions, the files, then the priority.
  QString prompt() const;
  // The object that creates the Orvo task.
  QJsonObject body(const QString& id) const;

  // Role and priority follow the template; its opening text replaces an earlier template's (or
  // nothing) after the last "Ce que je veux :" line, and never what the user wrote there.
  void apply(const RequestTemplate& chosen, bool severe);
  void apply(const RequestTemplate& chosen, const Report& report) { apply(chosen, report.isSevere()); }
};

// The folder of each request's files, below a base folder the caller gives: made the user's
// alone; each file written atomically, readable by the user only, never over another one.
namespace RequestFiles {

// The most a file given to a request may weigh when read from disk.
inline constexpr qint64 maxSize = 52'428'800;  // 50 MiB

// `base`/`slug`. Throws FileError for a slug that is not one plain folder name (letters, digits,
// ".", "-", "_"), or a reference whose identifier is not a number.
QString folder(const QString& slug, const QString& base);
QString folder(const ReportRef& ref, const QString& base);

// Writes the bytes in the request's folder under the cleaned name (last path component, ":" as
// "-", control characters dropped, "fichier" for nothing), or "<stem>-2.<ext>", "-3"… when
// taken. Gives the file's path; throws FileError.
QString save(const QByteArray& data, const QString& name, const QString& slug, const QString& base);
QString save(const QByteArray& data, const QString& name, const ReportRef& ref, const QString& base);
// Copies a file the user dropped into the request's folder: at most `maxSize` bytes, else a
// FileError with its French sentence.
QString add(const QString& path, const QString& slug, const QString& base);

// "collage-yyyy-MM-dd-HH-mm-ss.png" in local time.
QString pastedName(const QDateTime& date);

}  // namespace RequestFiles

// A launch that would hand a report to a second agent task.
class LaunchError : public std::exception {
 public:
  explicit LaunchError(QString message);
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  std::string what_;
};

struct Launched {
  QString taskID;
  QString runID;
  friend bool operator==(const Launched&, const Launched&) = default;
};

namespace Pesk {
// Creates the request's task ("veldin-<slug>-<six hex digits>") and starts its run. When a task
// of ours already carries the request's tag: one that never ran (its start failed) is started
// instead of making another; one that ran throws LaunchError. Throws what the client throws.
QCoro::Task<Launched> launch(PeskClient client, TaskRequest request);
}  // namespace Pesk

}  // namespace veldin
