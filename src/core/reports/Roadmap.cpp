#include "core/reports/Roadmap.h"

#include "core/orvo/Automations.h"

#include <QJsonValue>

namespace veldin {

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
  if (lane) o.insert("lane", *lane);
  // A cycle that reads as a whole number travels as a JSON number.
  if (const auto number = CronText::wholeNumber(cycle))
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
  return id.mid(tessaretPrefix.size());
}

namespace Roadmap {

QMap<QString, QString> missionBody(const RoadmapCard& card) {
  QString description = card.marker() + QStringLiteral(" · cycle ") + card.cycle;
  if (card.why) description += QStringLiteral("\n\n") + *card.why;
  return {{QStringLiteral("title"), card.title}, {QStringLiteral("description"), description}};
}

}  // namespace Roadmap

}  // namespace veldin
