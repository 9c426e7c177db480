#pragma once
// Roadmap cards: one hub bug or idea on a product's board, with its JSON form, and the body of
// the Orvo mission made for a card.
#include "core/base/Json.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace veldin {

struct RoadmapCard {
  QString id{};
  QString title{};
  QString tool{};
  std::optional<QString> lane{};
  QString cycle{};
  std::optional<QString> why{};
  std::optional<QString> updatedBy{};
  std::optional<QString> updatedAt{};

  // The prefix of the identifier of a card made from a hub bug or idea.
  static inline const QString tessaretPrefix = QStringLiteral("qim:bug/");

  friend bool operator==(const RoadmapCard&, const RoadmapCard&) = default;

  // "cycle" may be a whole number, read as its decimal text.
  static RoadmapCard decode(const JsonValue& v);
  // Absent fields are left out; a cycle that reads as a decimal integer is written as a number.
  QJsonObject toJson() const;

  // "roadmap:" + id: written at the start of the card's Orvo mission, by which it is found again.
  QString marker() const;
  // The hub bug's identifier of a card made from one.
  std::optional<QString> tessaretID() const;
};

namespace Roadmap {
// The `updatedBy` value this application writes.
inline const QString veldin = QStringLiteral("veldin");

// The body of the Orvo mission made for a card: "title" and "description", which starts with
// the card's marker.
QMap<QString, QString> missionBody(const RoadmapCard& card);
}  // namespace Roadmap

}  // namespace veldin
