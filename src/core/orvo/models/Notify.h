#pragma once
// Orvo's notification settings: the channels (ntfy, banners on the Mac, Google Chat), the events
// with their levels, as read; and the part of them that is sent back.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/base/Json.h"
#include "core/orvo/models/Enums.h"

namespace veldin {

enum class NotifyLevel { silent, normal, urgent };

QString rawValue(NotifyLevel level);
// "Point", "Coup d’œil", "Interruption".
QString label(NotifyLevel level);
// The level for its raw value; nothing for any other text.
template <>
std::optional<NotifyLevel> fromRaw<NotifyLevel>(const QString& raw);

namespace NotifyLevels {
// silent, normal, urgent.
const QList<NotifyLevel>& allCases();
}  // namespace NotifyLevels

// A level is read from its raw value; any other text fails with dataCorrupted.
template <>
struct JsonDecode<NotifyLevel> {
  static QString typeName() { return QStringLiteral("NotifyLevel"); }
  static NotifyLevel decode(const JsonValue& value);
};

struct NotifyChannels {
  bool ntfy = false;
  bool macos = false;
  bool googleChat = false;

  friend bool operator==(const NotifyChannels&, const NotifyChannels&) = default;
  static NotifyChannels decode(const JsonValue& v);
  QJsonObject toJson() const;
};

struct NotifyEvent {
  QString type;  // the event's identity
  QString ev;
  QString label;
  bool send = false;
  NotifyLevel level = NotifyLevel::normal;

  QString id() const { return type; }

  friend bool operator==(const NotifyEvent&, const NotifyEvent&) = default;
  static NotifyEvent decode(const JsonValue& v);
  QJsonObject toJson() const;
};

// As read. Every key is required: a missing key or a null fails the whole answer.
struct NotifySettings {
  struct Ntfy {
    QString server;
    QString topic;
    bool tokenSet = false;  // whether Orvo holds a token; the token itself is never read

    friend bool operator==(const Ntfy&, const Ntfy&) = default;
    static Ntfy decode(const JsonValue& v);
  };
  struct GoogleChat {
    bool configured = false;
    QString webhook;

    friend bool operator==(const GoogleChat&, const GoogleChat&) = default;
    static GoogleChat decode(const JsonValue& v);
  };

  Ntfy ntfy;
  NotifyChannels channels;
  GoogleChat googleChat;
  QList<NotifyEvent> events;

  friend bool operator==(const NotifySettings&, const NotifySettings&) = default;
  static NotifySettings decode(const JsonValue& v);
};

// As sent back: what the settings screen can change, and a new ntfy token when one was typed.
struct NotifySettingsUpdate {
  struct Ntfy {
    QString server;
    QString topic;
    std::optional<QString> token;  // absent: the key is left out and Orvo keeps its token
    friend bool operator==(const Ntfy&, const Ntfy&) = default;
  };
  struct Rule {
    QString type;
    bool send = false;
    NotifyLevel level = NotifyLevel::normal;
    friend bool operator==(const Rule&, const Rule&) = default;
  };

  Ntfy ntfy;
  NotifyChannels channels;
  QList<Rule> events;

  NotifySettingsUpdate() = default;
  NotifySettingsUpdate(const NotifySettings& settings, std::optional<QString> token);

  friend bool operator==(const NotifySettingsUpdate&, const NotifySettingsUpdate&) = default;
  QJsonObject toJson() const;
};

}  // namespace veldin
