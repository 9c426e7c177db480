#pragma once
// The hub's bugs and ideas as listed: the lenient reader of the list answer, the French labels,
// the grouping per product (tied to the Orvo project that builds it) and the bugs screen's filter.
#include "core/hub/Tessaret.h"
#include "core/base/Text.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace veldin {

// Hub rows are read key by key with a fixed fallback for every field, so that one odd member
// never fails a whole list. These are the rules of one member.
namespace HubJson {
// A JSON text holding something other than blanks (taken whole), or the decimal text of a number
// (a boolean counts as 1 or 0); nothing for anything else.
std::optional<QString> text(const QJsonObject& object, const QString& key);
// The same rule for one value (missing, null, objects and arrays give nothing).
std::optional<QString> text(const QJsonValue& value);
// A row identifier: a JSON text as it is, the decimal text of a number (or boolean); else "".
QString identifier(const QJsonValue& value);
// JSON true or false, or the numbers 1 and 0; false for anything else.
bool flag(const QJsonValue& value);
// The hub's dates: an internet date-time with or without a fraction of a second, else the
// database form. Nothing when no form reads.
std::optional<QDateTime> date(const QString& text);
}  // namespace HubJson

struct Bug {
  QString id;
  QString title;
  QString status;   // "new", "in_progress", "resolved", "closed", or as sent
  QString gravity;  // "critical", "high", "medium", "low", or as sent
  std::optional<QString> reporter;
  std::optional<QDateTime> created;
  bool hasScreenshot = false;
  bool isIdea = false;
  std::optional<QUrl> url;  // http or https only
  QString project;          // the hub product's slug; empty when none
  std::optional<QString> description;
  std::optional<QDateTime> updated;

  friend bool operator==(const Bug&, const Bug&) = default;

  // The bug's page in the hub's back office.
  QUrl tessaretURL() const;

  bool isOpen() const;
  bool isSevere() const;
  QString statusLabel() const;
  QString gravityLabel() const { return gravityLabel(gravity); }
  // The French label of any gravity; "moyenne" for a value it does not know.
  static QString gravityLabel(const QString& gravity);
  // The order in which pickers and menus offer the gravities.
  static const QStringList& gravities();

  // Reads a list answer (JSON:API, rows under "data"). Fails with a DecodingError when the body
  // is not JSON or has another shape; rows without a usable identifier are skipped.
  static QList<Bug> list(const QByteArray& body);
  static QList<Bug> list(const JsonValue& document);
  // One row of the list, or nothing when it has no usable identifier.
  static std::optional<Bug> row(const QJsonValue& row);
  // The hub's database form "yyyy-MM-dd HH:mm:ss", in UTC.
  static std::optional<QDateTime> sqlDate(const QString& text);
};

struct BugGroup {
  QString id;     // the `project` text its bugs share, possibly empty
  QString title;  // the project's name, "Sites clients · <product>" or "Sans projet"
  std::optional<QString> projectID;
  QList<Bug> bugs;  // newest first

  friend bool operator==(const BugGroup&, const BugGroup&) = default;

  // Sorts the bugs newest first and groups them per product: groups tied to a project first,
  // then client sites, then the bugs without product; by title within each rank.
  static QList<BugGroup> group(const QList<Bug>& bugs, const QList<ProjectKeys>& projects);
  template <typename Project>
  static QList<BugGroup> group(const QList<Bug>& bugs, const QList<Project>& projects) {
    return group(bugs, ProjectKeys::of(projects));
  }
};

struct BugFilter {
  bool openOnly = true;
  std::optional<QString> gravity;
  std::optional<QString> project;
  QString search;

  friend bool operator==(const BugFilter&, const BugFilter&) = default;

  // Open (when asked), of the gravity and product asked, and holding the search text in its
  // title, reporter, product or address, ignoring case and diacritics.
  bool keep(const Bug& bug) const;
};

namespace TessaretAPI {
// The hub's bugs and ideas: open ones (every status with `all`), of one product when given; one
// answer of at most 100 rows. 401 and 403 are signed out; anything else that is not a readable
// 200 is unavailable.
QCoro::Task<Answer<QList<Bug>>> bugs(bool all, std::optional<QString> project, QString token,
                                     SendFunction send = urlSession());
}  // namespace TessaretAPI

}  // namespace veldin
