#pragma once
// Debug messages: the record of one message the studio's apps send to the local receiver, how a
// request body becomes such records, how new records change the kept list, and the list's
// filter, Markdown export and file.
//
// Message texts come from any local process: they are outside text, shown only as plain text,
// and every field is cut so that the kept list stays bounded whatever is sent.
#include "core/base/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>

namespace veldin {

struct DebugMessage {
  QString id{};
  QString project{};
  QString kind{};
  std::optional<QString> label{};
  QString text{};
  std::optional<QString> origin{};
  std::optional<QString> color{};
  QDateTime receivedAt{};

  // Kind "exception" or "error", or colour "red" (exact, case-sensitive).
  bool isError() const;

  // The kept log's record: dates as "2025-03-02T14:05:09Z", absent options not written.
  static DebugMessage decode(const JsonValue& value);
  QJsonObject encoded() const;

  friend bool operator==(const DebugMessage&, const DebugMessage&) = default;
};

namespace DebugWire {

inline constexpr quint16 port = 23517;
inline constexpr qsizetype maxBody = 2'000'000;
// Longest text, and longest other field, in user-perceived characters; longer ones end in "…".
inline constexpr qsizetype textLimit = 4'000;
inline constexpr qsizetype fieldLimit = 256;

// The messages of one request body, in the order of its payloads; empty when the body does not
// qualify. Paths beginning with "/api/v1/events" carry one event, others a batch.
QList<DebugMessage> messages(const QString& path, const QByteArray& body, const QDateTime& now);
// A value as text: texts as they are, arrays and objects as compact JSON with sorted keys and
// slashes unescaped, other values as their plain text.
QString compact(const QJsonValue& value);
// The project name: "Sans projet" for none or empty.
QString name(const std::optional<QString>& project);
// The readable text of a batch payload's content.
QString preview(const QJsonObject& content);

}  // namespace DebugWire

// What the debug console shows.
struct DebugFilter {
  std::optional<QString> level{};
  std::optional<QString> project{};
  QString text{};

  bool keep(const DebugMessage& message) const;

  friend bool operator==(const DebugFilter&, const DebugFilter&) = default;
};

// A failure to write the kept log, with its French line.
class DebugLogError : public std::runtime_error {
 public:
  explicit DebugLogError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

namespace DebugLog {

inline constexpr qsizetype cap = 1000;
// Kinds that change an earlier message of the same identifier instead of adding one.
const QSet<QString>& updates();

// The list (newest first) after the incoming messages, applied in arrival order.
QList<DebugMessage> apply(const QList<DebugMessage>& incoming, QList<DebugMessage> list);

// One block per message: a bold kind, project, label, origin and time header, then the text in
// a fence longer than any run of the fence's character inside it.
QString markdown(const QList<DebugMessage>& messages);

// The kept messages that decode, in file order; nothing when the file is missing or unreadable.
// A file that is not a JSON array is moved aside to "<file>.bad", so the next save keeps it.
QList<DebugMessage> load(const QString& path);
// Writes the first `cap` messages as a compact JSON array, atomically, creating the folder
// (owner-only, like the file: messages may hold secrets). Throws DebugLogError.
void save(const QList<DebugMessage>& messages, const QString& path);

}  // namespace DebugLog

}  // namespace veldin
