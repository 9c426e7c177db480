#pragma once
// One value for a user report, whichever site holds it: a hub bug or idea, or a forum topic.
// The report sheet, the agent brief, the writes, the attachments, the agent requests, the pins and
// the dashboard's attention list all work on it. Also the status vocabulary of both sites.
#include "core/base/Text.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace veldin {

struct Bug;
struct CommunityTopic;

struct ReportRef {
  enum class Source { tracker, community };

  Source source = Source::tracker;
  QString id;  // as the site gives it: free text from outside until `isValid` says otherwise

  friend bool operator==(const ReportRef&, const ReportRef&) = default;

  static QString rawValue(Source source);
  static std::optional<Source> fromRaw(const QString& raw);

  // "qim:bug/<id>" or "qim:topic/<id>": the studio reference that pins and agent tasks carry.
  QString tag() const;
  // "bug-<id>" or "topic-<id>": names files, folders, task identifiers and idempotency keys.
  QString slug() const;

  // The identifier is a plain number (1 to 19 ASCII digits). Only such a reference may reach a
  // request path, a file name or a task identifier: the sites send identifiers as free text, and
  // "..", "/" or "?" there would change what a path names.
  bool isValid() const;
};

// Lists key reports by their whole reference (site and identifier): hub bug 17 and forum topic 17
// are two rows.
size_t qHash(const ReportRef& ref, size_t seed = 0) noexcept;

struct Report {
  struct Comment {
    QString author;  // "—" when the site gives none
    QString body;    // never empty or blank
    std::optional<QDateTime> created;
    bool isInternal = false;

    friend bool operator==(const Comment&, const Comment&) = default;
  };

  struct Attachment {
    QString id;
    QString name;  // "fichier" when the site gives none
    std::optional<QString> mime;
    std::optional<qint64> size;
    std::optional<QUrl> url;

    friend bool operator==(const Attachment&, const Attachment&) = default;

    // One attachment object of a detail or of an upload answer (plain or JSON:API form);
    // nothing without a usable "id".
    static std::optional<Attachment> from(const QJsonObject& object);
  };

  ReportRef ref;
  QString title;
  QString status;
  std::optional<QString> gravity;  // hub reports only
  QString type;                    // "bug", "idee", "question", or the forum's word
  std::optional<QString> reporter;
  std::optional<QDateTime> created;
  std::optional<QUrl> url;  // the page the report was made on (hub reports)
  QString project;          // hub product, or forum space alias; may be empty
  std::optional<QString> description;
  std::optional<QString> steps;
  std::optional<QString> browser;
  std::optional<QByteArray> screenshot;
  std::optional<QUrl> screenshotLink;
  QStringList console;
  QStringList trail;
  QList<Comment> comments;
  QList<Attachment> attachments;
  std::optional<QString> assignee;
  std::optional<QUrl> tessaretURL;
  bool detailed = false;

  Report() = default;
  // A hub bug or idea as listed.
  explicit Report(const Bug& bug);
  // A forum topic as listed.
  explicit Report(const CommunityTopic& topic);
  // An empty report shown while the detail of a report known only by its reference loads.
  static Report placeholder(const ReportRef& ref);

  friend bool operator==(const Report&, const Report&) = default;

  // "new", "in_progress", "needs_info", "confirmed".
  static const QSet<QString>& openStatuses();

  const ReportRef& id() const { return ref; }
  bool isIdea() const;
  bool isSevere() const;
  bool isOpen() const;
  // The statuses this report may take, in display order.
  QStringList statuses() const;
  // `statuses` less "duplicate", unless the report already is one.
  QStringList pickableStatuses() const;
  // Moving a forum bug or idea to "fixed" needs the version that fixes it.
  bool needsVersion(const QString& target) const;

  QString kindLabel() const;
  std::optional<QString> gravityLabel() const;
  QString statusLabel() const { return statusLabel(status); }
  // The French label of a status of either site; an unknown status as it is.
  static QString statusLabel(const QString& status);

  // `a` asks for attention before `b`: graver first, then newer first; undated last. A strict
  // weak ordering for a stable sort.
  static bool attentionOrder(const Report& a, const Report& b);

  // The fix loop (core/hub/FixLoop). The public note of a fix: "Corrigé dans <version>.".
  static QString fixedNote(const QString& version);
  // "resolved" where the report can take it, else "fixed".
  QString resolvedStatus() const;
  // A comment carries the fixed note of exactly this version (2.3.1's note is not 2.3's).
  bool isFixed(const QString& version) const;

  // The Orvo project of the report's product: by hub product over the whole list, then by name;
  // folded comparisons. Nothing for an empty product. (`projectIn`, as the field is `project`.)
  std::optional<qsizetype> projectIndex(const QList<ProjectKeys>& projects) const;

  // --- Detail and brief (ReportDetail.cpp) ---------------------------------------------------

  // The reading rules of detail answers, each on one JSON value that may be missing.
  // A non-blank text as sent, or a number's or boolean's decimal text.
  static std::optional<QString> str(const QJsonValue& value);
  // Seconds or milliseconds since 1970 (a finite number in the dates' range), an internet
  // date-time, the hub's database form, or a number written as text.
  static std::optional<QDateTime> date(const QJsonValue& value);
  // A text address whose scheme is http or https.
  static std::optional<QUrl> webURL(const QJsonValue& value);
  // The bytes of a "data:image/…;base64," text.
  static std::optional<QByteArray> image(const QJsonValue& value);
  // One console or trail entry as a line: stamp, text, " — " and where; nothing without text.
  static std::optional<QString> line(const QJsonValue& entry);

  // The report completed with the detail answer of its site; the receiver is unchanged. Throws
  // a DecodingError when the body is not JSON or lacks the site's object.
  Report withTrackerDetail(const QByteArray& data) const;
  Report withTopicDetail(const QByteArray& data) const;

  // Writes the inline screenshot as "<bug|topic>-<id>.<png|jpg|webp>" in `folder` (made the
  // user's alone) and gives the file's path; nothing without a screenshot. Throws FileError,
  // also for a reference that is not valid.
  std::optional<QString> saveScreenshot(const QString& folder) const;

  // The plain-text brief an agent receives for this report; ends with "Ce que je veux :\n".
  // Everything that comes from the site is quoted as text that is not an instruction.
  QString brief(const std::optional<QString>& screenshot) const;
  // Every line of a text from outside as its own line prefixed "> " (">" when empty), whatever
  // line breaks it holds: nothing in it can make a line that reads as one of the brief's own.
  static QStringList quoted(const QString& text);
  template <typename Project>
  std::optional<Project> projectIn(const QList<Project>& projects) const {
    const auto i = projectIndex(ProjectKeys::of(projects));
    if (!i) return std::nullopt;
    return projects.at(*i);
  }
};

}  // namespace veldin
