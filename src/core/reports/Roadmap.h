#pragma once
// Roadmaps drawn from the hub's bugs and ideas: the four lanes of a product's board, one card per
// bug or idea with its JSON form, the month label that dates a card, moves, deliveries read from
// a changelog, and each card's state against Orvo (its project, its mission, its release checks).
//
// Everything here is a pure function: the hub bugs, the Orvo records, the changelog texts and
// the current time are passed in. The only setting read is the hub's host name, under which the
// hub files its own bugs.
#include "core/base/Json.h"
#include "core/hub/Bugs.h"
#include "core/orvo/Models.h"
#include "core/orvo/models/Enums.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <array>
#include <functional>
#include <optional>

namespace veldin {

namespace Roadmap {
// The board's columns, in this order.
enum class Lane { now, next, later, done };
inline constexpr std::array<Lane, 4> allLanes{Lane::now, Lane::next, Lane::later, Lane::done};
// "Maintenant", "Ensuite", "Plus tard", "Livré".
QString label(Lane lane);
}  // namespace Roadmap

// "now", "next", "later", "done".
QString rawValue(Roadmap::Lane lane);
template <>
std::optional<Roadmap::Lane> fromRaw<Roadmap::Lane>(const QString& text);
size_t qHash(Roadmap::Lane lane, size_t seed = 0);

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

  // The card of one hub bug or idea of the product `tool`.
  static RoadmapCard fromBug(const Bug& bug, const QString& tool);

  // "cycle" may be a whole number, read as its decimal text.
  static RoadmapCard decode(const JsonValue& v);
  // Absent fields are left out; a cycle that reads as a decimal integer is written as a number.
  QJsonObject toJson() const;

  // The lane named by `lane`; `now` when it is absent or names no lane.
  Roadmap::Lane laneKey() const;
  // Last moved by this application.
  bool byVeldin() const;
  // "Modifiée par Veldin le 3 mars 2026", "Modifiée par le lead": the date in `zone`, left out
  // when `updatedAt` does not read.
  QString changedLabel(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
  // The cycle's number characters read as one decimal number; 0 when they do not read.
  qint64 cycleNumber() const;
  // The order of the title's month label, when it has one.
  std::optional<int> monthOrder() const;
  // Made from a hub idea (its reason says so), not a bug.
  bool isIdea() const;

  // "roadmap:" + id: written at the start of the card's Orvo mission, by which it is found again.
  QString marker() const;
  // The hub bug's identifier of a card made from one.
  std::optional<QString> tessaretID() const;
};

// A card's state against Orvo, shown beside the card of the current cycle.
struct CardState {
  enum class Status { noProject, toCreate, inProgress, blocked, ready, done };

  RoadmapCard card{};
  std::optional<QString> projectID{};
  std::optional<QString> missionID{};
  Status status = Status::noProject;
  QString note{};

  QString id() const { return card.id; }

  friend bool operator==(const CardState&, const CardState&) = default;
};

// The French texts shown to the user: "Sans projet Orvo", "À créer", "En cours", "Bloquée",
// "Prête à publier", "Faite".
QString rawValue(CardState::Status status);
template <>
std::optional<CardState::Status> fromRaw<CardState::Status>(const QString& text);
size_t qHash(CardState::Status status, size_t seed = 0);

namespace Roadmap {
// The `updatedBy` value this application writes.
inline const QString veldin = QStringLiteral("veldin");

// A product name as the roadmaps compare it: folded (case and diacritics), then trimmed of
// spaces and tabs.
QString foldedKey(const QString& text);

// The lane of a hub bug or idea, from its status.
Lane lane(const Bug& bug);
// The hub status written when a card is moved into the lane. The hub has no status for "later"
// or for an idea in "next": see `moveLasts`.
QString status(Lane lane);
// Whether a move of the card into `target`, written back as `status(target)`, still puts it in
// `target` when the board is next built from the hub. A bug moved to "Plus tard" or an idea to
// "Ensuite" comes back in its old lane: the screen says so instead of reporting a success.
bool moveLasts(const RoadmapCard& card, Lane target);

// The month label that starts a title ("mars 26 · …", "Juil. 26 · …") and its order,
// (2000 + year) × 100 + month.
struct Month {
  QString label;
  int order = 0;
  friend bool operator==(const Month&, const Month&) = default;
};
std::optional<Month> month(const QString& title);

// The product's key in the hub's tracker: its folded key, or the hub's host name for the hub's
// own product "tessaret".
QString trackerKey(const QString& product);
// The product's cards in board order: by month label, undated cards last, the hub's order kept
// among equals.
QList<RoadmapCard> cards(const QList<Bug>& bugs, const QString& product);
// The open cards of the earliest month label that still has open work, over every product.
QList<RoadmapCard> cycle(const QList<Bug>& bugs);
// The cards with the card `id` moved to `to` by this application at `now`; a card already in
// that lane is left as it is.
QList<RoadmapCard> moved(const QList<RoadmapCard>& cards, const QString& id, Lane to,
                         const QDateTime& now);

// The normalised texts by which a changelog names the card: its «…» quotations and the part of
// its title after " : ", longer than 3 characters, sorted.
QStringList mentions(const RoadmapCard& card);
// The version of the last section of the changelog (in file order) that names the card; an
// unpublished section never delivers.
std::optional<QString> delivered(const RoadmapCard& card, const QString& changelog);
// The changelog text of a product key, or nothing.
using ChangelogSource = std::function<std::optional<QString>(const QString& productKey)>;
// Card identifier → delivering version, for the cards not already in "done". Each product's
// changelog is asked for once.
QMap<QString, QString> deliveries(const QList<RoadmapCard>& cards, const ChangelogSource& changelog);

// The cards of one product.
struct ProductCards {
  QString tool;
  QList<RoadmapCard> cards;
  friend bool operator==(const ProductCards&, const ProductCards&) = default;
};
// The cards grouped per product (by folded key), ordered by display name like the file browser.
QList<ProductCards> products(const QList<RoadmapCard>& cards);
// The display name of a product slug ("pesk" and "orvo" give "Orvo").
QString productName(const QString& product);

// The products offered on the phone, ordered by display name like the file browser.
const QStringList& phoneProducts();
// How far a set of cards has come: the cards in "done", of all of them.
struct Progress {
  int done = 0;
  int total = 0;
  double share = 0;  // 0 without cards
  friend bool operator==(const Progress&, const Progress&) = default;
};
Progress progress(const QList<RoadmapCard>& cards);

// A stored JSON array of cards; fails as a whole with the decoder's error.
QList<RoadmapCard> load(const QByteArray& data);
// The cards of the highest cycle number.
QList<RoadmapCard> current(const QList<RoadmapCard>& cards);

// The top-level Orvo project of the card's product: by hub product first, then by name; never a
// sub-project or a project of the studio's creative work.
std::optional<Project> project(const RoadmapCard& card, const QList<Project>& projects);
// The mission made for the card: the first whose description holds the card's marker as a whole.
std::optional<Mission> mission(const RoadmapCard& card, const QList<Mission>& missions);
// The body of the Orvo mission made for a card: "title" and "description", which starts with
// the card's marker.
QMap<QString, QString> missionBody(const RoadmapCard& card);
// One state per card, in the cards' order. `missions` and `releases` are keyed by project
// identifier; `escalated` holds the projects on which an escalation waits.
QList<CardState> states(const QList<RoadmapCard>& cards, const QList<Project>& projects,
                        const QMap<QString, QList<Mission>>& missions,
                        const QMap<QString, ReleaseInfo>& releases,
                        const QSet<QString>& escalated);
}  // namespace Roadmap

}  // namespace veldin
