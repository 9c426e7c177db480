#pragma once
// Orvo's projects: the project and family records, hub links typed by the user, the product tree
// of the products screen, and the detail of one project with its missions.
#include "core/base/Calendar.h"
#include "core/base/Json.h"
#include "core/orvo/models/Enums.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

namespace veldin {

struct Project {
  // The state of a project as the products screen shows it; the text value is the label.
  enum class Health { blocked, running, paused, planned, done };

  QString id{};
  QString name{};
  std::optional<QString> description{};
  std::optional<QString> projectType{};
  std::optional<QString> status{};
  std::optional<QString> parentID{};
  std::optional<qint64> subtaskCount{};
  std::optional<qint64> completedCount{};
  std::optional<QString> updatedAt{};  // as Orvo writes it, never parsed
  std::optional<QString> appSource{};
  std::optional<QString> family{};
  std::optional<QString> familyName{};
  std::optional<QString> familySource{};
  std::optional<QString> hubProduct{};
  std::optional<qint64> hubMissionID{};
  std::optional<qint64> clientCompanyID{};
  std::optional<QString> brandSlug{};

  friend bool operator==(const Project&, const Project&) = default;
  static Project decode(const JsonValue& v);

  // An open escalation blocks the project whatever its status.
  Health health(bool escalated) const;
  // "completed/subtasks" ("2/5"), absent without subtasks.
  std::optional<QString> progress() const;
  // Carries a hub mission, a client company, a brand or a hub product.
  bool isLinked() const;
  // The family slug when the family was set by hand.
  std::optional<QString> familyOverride() const;
  // A master project that groups products.
  bool isSuite() const;
  // Creative work of the studio: kept out of the product tree and project selections.
  bool isCreative() const;
};

QString rawValue(Project::Health health);
template <>
std::optional<Project::Health> fromRaw<Project::Health>(const QString& text);
size_t qHash(const Project& project, size_t seed = 0);

struct Family {
  QString slug{};
  QString name{};
  std::optional<qint64> projects{};

  // The studio's creative family, left out of the tree and of the family lists.
  static inline const QString creation = QStringLiteral("creation");
  // The catch-all group of linked products without a family; always last.
  static inline const QString other = QStringLiteral("autres");
  // The group of products linked to nothing on the hub; always first.
  static inline const QString sandbox = QStringLiteral("bac-a-sable");

  friend bool operator==(const Family&, const Family&) = default;
  static Family decode(const JsonValue& v);
};

size_t qHash(const Family& family, size_t seed = 0);

// One hub link of a project as the user types or pastes it.
struct ProjectLink {
  // In the order a chooser shows them; the text value is the kind's label.
  enum class Kind { mission, company, brand, product };
  static QList<Kind> allCases();

  Kind kind = Kind::product;
  // The identifier of a mission or company, the slug of a brand or product.
  std::variant<qint64, QString> value{};

  static ProjectLink mission(qint64 id) { return {Kind::mission, id}; }
  static ProjectLink company(qint64 id) { return {Kind::company, id}; }
  static ProjectLink brand(QString slug) { return {Kind::brand, std::move(slug)}; }
  static ProjectLink product(QString slug) { return {Kind::product, std::move(slug)}; }

  friend bool operator==(const ProjectLink&, const ProjectLink&) = default;

  // A typed value or a studio reference "qim:<kind>/<value>" (whose kind wins over `kind`);
  // nothing when the text is not a safe identifier or slug.
  static std::optional<ProjectLink> parse(const QString& text, Kind kind);
  // The one project member the link writes: key and JSON value.
  std::pair<QString, QJsonValue> field() const;
};

QString rawValue(ProjectLink::Kind kind);
template <>
std::optional<ProjectLink::Kind> fromRaw<ProjectLink::Kind>(const QString& text);

// One node of the product tree: a project and its sub-projects.
struct ProductNode {
  Project project{};
  std::optional<QList<ProductNode>> children{};  // absent when the project has no sub-project

  friend bool operator==(const ProductNode&, const ProductNode&) = default;

  QString id() const { return project.id; }
  // The project or any descendant carries a hub link.
  bool anyLinked() const;
  // Every identifier of the subtree, depth first, parents before children.
  QStringList allIDs() const;
};

size_t qHash(const ProductNode& node, size_t seed = 0);

// One titled group of the products screen.
struct FamilyGroup {
  QString slug{};
  QString name{};
  QList<ProductNode> nodes{};

  friend bool operator==(const FamilyGroup&, const FamilyGroup&) = default;
};

namespace Products {
// Sub-projects under their master, roots and children in product order; creative projects
// dropped; orphans at the top level; projects caught in a parent cycle nowhere.
QList<ProductNode> tree(const QList<Project>& projects);
// Suites first, then unfinished before completed, then the latest `updatedAt`; stable.
QList<Project> sorted(QList<Project> projects);
// The sandbox group first when it has products, then the family groups in Orvo's order, other
// slugs sorted, "autres" last; no group for "creation" or for a family without linked products.
QList<FamilyGroup> grouped(const QList<Project>& projects, const QList<Family>& families);
// Every project of a tree without any hub link.
QSet<QString> sandboxIDs(const QList<Project>& projects);
// The month key of cost reports, "2026-03", in the calendar's zone.
QString month(const QDateTime& instant, const Calendar& calendar);
}  // namespace Products

// One step of a mission.
struct Subtask {
  QString id{};
  QString title{};
  std::optional<QString> role{};
  QString status{};
  std::optional<QString> lastRunID{};
  std::optional<QString> completedAt{};  // as Orvo writes it, never parsed

  friend bool operator==(const Subtask&, const Subtask&) = default;
  static Subtask decode(const JsonValue& v);
};

// One mission of a project.
struct Mission {
  QString id{};
  QString title{};
  QString status{};  // empty when Orvo sends none
  qint64 sortOrder = 0;
  QList<Subtask> subtasks{};
  QString description{};  // a mission made from a roadmap card starts with its marker

  friend bool operator==(const Mission&, const Mission&) = default;
  static Mission decode(const JsonValue& v);
};

// A project with its missions, ordered by `sortOrder` (stable).
struct ProjectDetail {
  Project project{};
  QList<Mission> missions{};

  friend bool operator==(const ProjectDetail&, const ProjectDetail&) = default;
  static ProjectDetail decode(const JsonValue& v);
};

}  // namespace veldin
