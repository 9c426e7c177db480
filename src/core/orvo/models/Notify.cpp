/*
 * Turns Orvo's notification settings from JSON into records and back. Reading runs from
 * NotifySettings::decode down through the nested decode functions to JsonDecode<NotifyLevel>,
 * which checks the level's text. Sending starts from a NotifySettingsUpdate copied out of the
 * settings that were read, whose toJson writes just what that smaller record holds.
 */
#include "core/orvo/models/Notify.h"

#include <QJsonArray>

namespace veldin {

namespace {
// The JSON form of each level, used for both reading and writing. A level without a row here would
// be written as an empty text, because rawText falls back to an empty QString.
constexpr RawText<NotifyLevel> levelValues[] = {
    {NotifyLevel::silent, "silent"},
    {NotifyLevel::normal, "normal"},
    {NotifyLevel::urgent, "urgent"},
};

constexpr RawText<NotifyLevel> levelLabels[] = {
    {NotifyLevel::silent, "Point"},
    {NotifyLevel::normal, "Coup d’œil"},
    {NotifyLevel::urgent, "Interruption"},
};
}  // namespace

QString rawValue(NotifyLevel level) { return rawText(levelValues, level); }

QString label(NotifyLevel level) { return rawText(levelLabels, level); }

template <>
std::optional<NotifyLevel> fromRaw<NotifyLevel>(const QString& raw) {
  return fromRawText(levelValues, raw);
}

const QList<NotifyLevel>& NotifyLevels::allCases() {
  static const QList<NotifyLevel> all = {NotifyLevel::silent, NotifyLevel::normal,
                                         NotifyLevel::urgent};
  return all;
}

NotifyLevel JsonDecode<NotifyLevel>::decode(const JsonValue& value) {
  const QString raw = value.as<QString>();
  const auto level = fromRaw<NotifyLevel>(raw);
  // The match is exact, so "Urgent" fails where "urgent" passes. The dereference below is valid
  // only if fail() does not return.
  if (!level)
    value.fail(DecodingError::Kind::dataCorrupted,
               QStringLiteral("Cannot initialize NotifyLevel from invalid String value ") + raw);
  return *level;
}

NotifyChannels NotifyChannels::decode(const JsonValue& v) {
  // Members are filled by position: two swapped bools would still compile and switch channels.
  return {v.get<bool>("ntfy"), v.get<bool>("macos"), v.get<bool>("google_chat")};
}

QJsonObject NotifyChannels::toJson() const {
  return {{"ntfy", ntfy}, {"macos", macos}, {"google_chat", googleChat}};
}

NotifyEvent NotifyEvent::decode(const JsonValue& v) {
  return {v.get<QString>("type"), v.get<QString>("ev"), v.get<QString>("label"),
          v.get<bool>("send"), v.get<NotifyLevel>("level")};
}

QJsonObject NotifyEvent::toJson() const {
  return {{"type", type}, {"ev", ev}, {"label", label}, {"send", send}, {"level", rawValue(level)}};
}

NotifySettings::Ntfy NotifySettings::Ntfy::decode(const JsonValue& v) {
  return {v.get<QString>("server"), v.get<QString>("topic"), v.get<bool>("token_set")};
}

NotifySettings::GoogleChat NotifySettings::GoogleChat::decode(const JsonValue& v) {
  return {v.get<bool>("configured"), v.get<QString>("webhook")};
}

NotifySettings NotifySettings::decode(const JsonValue& v) {
  return {v.get<Ntfy>("ntfy"), v.get<NotifyChannels>("channels"), v.get<GoogleChat>("google_chat"),
          v.get<QList<NotifyEvent>>("events")};
}

NotifySettingsUpdate::NotifySettingsUpdate(const NotifySettings& settings,
                                           std::optional<QString> token)
    : ntfy{settings.ntfy.server, settings.ntfy.topic, std::move(token)},
      channels(settings.channels) {
  // The event's ev and label are left behind; type stays because it identifies the rule.
  for (const NotifyEvent& event : settings.events)
    events.append({event.type, event.send, event.level});
}

QJsonObject NotifySettingsUpdate::toJson() const {
  QJsonObject server{{"server", ntfy.server}, {"topic", ntfy.topic}};
  // Presence is tested, not content: a token that is present but empty is still written.
  if (ntfy.token) server.insert("token", *ntfy.token);
  QJsonArray rules;
  for (const Rule& rule : events)
    rules.append(
        QJsonObject{{"type", rule.type}, {"send", rule.send}, {"level", rawValue(rule.level)}});
  return {{"ntfy", server}, {"channels", channels.toJson()}, {"events", rules}};
}

}  // namespace veldin
