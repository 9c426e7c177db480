#pragma once
// What waits for the user: approvals and escalations as Orvo sends them, and the attention list
// made of them and of the recent failed runs.
#include "core/base/Json.h"
#include "core/orvo/models/Enums.h"
#include "core/orvo/models/Runs.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace veldin {

// A yes-or-no question a run asks before it goes on.
struct Approval {
  QString id{};
  QString runID{};
  std::optional<QString> projectID{};
  QString title{};
  QString description{};
  QString createdAt{};  // as Orvo sent it; read as a date only for the attention list

  friend bool operator==(const Approval&, const Approval&) = default;
  static Approval decode(const JsonValue& v);
};

// A question an agent wrote as a Markdown document.
struct Escalation {
  QString id{};
  QString projectID{};
  std::optional<QString> projectName{};
  QString document{};
  QDateTime createdAt{};

  friend bool operator==(const Escalation&, const Escalation&) = default;
  static Escalation decode(const JsonValue& v);

  // The text of the first "# " heading, trimmed of spaces and tabs; "Escalade" without one.
  QString title() const;
  // The document from its first line that is not a comment opening, a "# " heading or blank.
  QString brief() const;
};

struct AttentionItem {
  // The text value is the label the screens and the check mode show.
  enum class Kind { approval, escalation, failedRun };

  QString id{};  // "a:", "e:" or "r:" followed by the source record's identifier
  Kind kind = Kind::approval;
  QString title{};
  QString detail{};
  std::optional<QDateTime> date{};  // absent only for an approval whose date does not read
  QString body{};  // the longer text of the selected item; may be set again

  friend bool operator==(const AttentionItem&, const AttentionItem&) = default;

  // The identifier of the approval, escalation or run the item stands for.
  QString sourceID() const { return id.mid(2); }
};

QString rawValue(AttentionItem::Kind kind);
template <>
std::optional<AttentionItem::Kind> fromRaw<AttentionItem::Kind>(const QString& text);

namespace Attention {
// Approvals in their order, then escalations newest first, then the failed runs that started at
// or after `since`, in their order. Nothing is merged or removed.
QList<AttentionItem> items(const QList<Approval>& approvals, const QList<Escalation>& escalations,
                           const QList<Run>& runs, const QDateTime& since);
// The item to select once `after` has left `list`: the one taking its place, else the new last.
std::optional<QString> next(const QString& after, const QList<AttentionItem>& list);
// Command-Return triggers the primary action of the selected kind; plain Return nothing.
std::optional<AttentionItem::Kind> onReturn(AttentionItem::Kind kind, bool command);
}  // namespace Attention

}  // namespace veldin
