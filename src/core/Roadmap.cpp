/*
 * Converts roadmap cards from and to JSON and builds the title and description of a mission from
 * one. The cycle is held as text whichever way it arrived, and goes out as a number when that text
 * is a whole one. The marker made from the card's id opens the description.
 */
#include "core/Roadmap.h"

#include <QJsonValue>

namespace veldin {

namespace {

// An optional sign and ASCII digits within the signed 64-bit range.
std::optional<qint64> decimalInteger(const QString& text) {
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  // Refuses an empty text and a lone sign.
  if (i == text.size()) return std::nullopt;
  for (qsizetype j = i; j < text.size(); ++j)
    if (text[j] < u'0' || text[j] > u'9') return std::nullopt;
  bool ok = false;
  // toLongLong accepts the sign but not surrounding spaces, which the loop above already refused.
  const qint64 value = text.toLongLong(&ok, 10);
  // Digits beyond the 64-bit range fail here, and toJson then writes the cycle as text.
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

RoadmapCard RoadmapCard::decode(const JsonValue& v) {
  RoadmapCard c;
  c.id = v.get<QString>("id");
  c.title = v.get<QString>("title");
  c.tool = v.get<QString>("tool");
  c.lane = v.opt<QString>("lane");
  if (v.has("cycle") && v.member("cycle").raw().isDouble())
    c.cycle = QString::number(v.get<qint64>("cycle"));
  else
    c.cycle = v.get<QString>("cycle");
  c.why = v.opt<QString>("why");
  c.updatedBy = v.opt<QString>("updated_by");
  c.updatedAt = v.opt<QString>("updated_at");
  return c;
}

QJsonObject RoadmapCard::toJson() const {
  QJsonObject o;
  o.insert("id", id);
  o.insert("title", title);
  o.insert("tool", tool);
  // Optional fields without a value are left out, not written as null.
  if (lane) o.insert("lane", *lane);
  // The text decides, not the type it was read from: "12" is written as 12, "12b" as a string.
  if (const auto number = decimalInteger(cycle))
    o.insert("cycle", QJsonValue(*number));
  else
    o.insert("cycle", cycle);
  if (why) o.insert("why", *why);
  if (updatedBy) o.insert("updated_by", *updatedBy);
  if (updatedAt) o.insert("updated_at", *updatedAt);
  return o;
}

QString RoadmapCard::marker() const { return QStringLiteral("roadmap:") + id; }

std::optional<QString> RoadmapCard::tessaretID() const {
  if (!id.startsWith(tessaretPrefix)) return std::nullopt;
  // An id that is the prefix alone gives an empty string, not nullopt.
  return id.mid(tessaretPrefix.size());
}

namespace Roadmap {

QMap<QString, QString> missionBody(const RoadmapCard& card) {
  QString description = card.marker() + QStringLiteral(" · cycle ") + card.cycle;
  // With id a, cycle 3 and no why, the description is "roadmap:a · cycle 3"; a why follows after a
  // blank line.
  if (card.why) description += QStringLiteral("\n\n") + *card.why;
  return {{QStringLiteral("title"), card.title}, {QStringLiteral("description"), description}};
}

}  // namespace Roadmap

}  // namespace veldin
