#pragma once
// Orvo's state-change stream: one long-lived answer in the server-sent-events format, each event
// carrying the revision of Orvo's state after a change. PeskClient::updates() follows it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace veldin {

// One dispatched event.
struct SSEEvent {
  std::optional<QString> id;
  QString data;

  friend bool operator==(const SSEEvent&, const SSEEvent&) = default;
};

// Turns the lines of a stream (without their line ends) into events.
class SSEParser {
 public:
  // The event this line completes, if any.
  std::optional<SSEEvent> feed(const QString& line);
  // The identifier of the last dispatched event that carried an "id" field.
  std::optional<QString> lastEventID() const { return lastEventID_; }

 private:
  std::optional<QString> id_;
  QStringList data_;
  std::optional<QString> lastEventID_;
};

// One state change: Orvo's revision after it.
struct StateChange {
  quint64 revision = 0;

  friend bool operator==(const StateChange&, const StateChange&) = default;
  // The data of one event: a JSON object whose "revision" is a whole number from 0 to 2^64 − 1.
  // Read from the text, since a JSON document holds numbers as doubles past 2^63. Throws a
  // DecodingError otherwise.
  static StateChange decode(const QByteArray& json);
};

}  // namespace veldin
