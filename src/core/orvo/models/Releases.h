#pragma once
// Orvo's release traffic: a product's release state with its checks, the check and publish jobs,
// and the releases list the client builds from them.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "core/base/Json.h"

namespace veldin {

// One check of a release recipe.
struct ReleaseGate {
  QString name{};  // the identity within the recipe
  QString label{};
  QString status{};  // "pass" when the check passed
  QString output{};

  QString id() const { return name; }
  bool passed() const;

  friend bool operator==(const ReleaseGate&, const ReleaseGate&) = default;
  static ReleaseGate decode(const JsonValue& v);
};

// A check or publish job started on Orvo.
struct ReleaseJob {
  QString id;
  QString kind;    // "release" marks a publication
  QString status;  // "done" and "failed" are final
  QString step;
  qint64 progress = 0;  // percent
  std::optional<QString> error;
  std::optional<QString> version;
  std::optional<QList<ReleaseGate>> gates;
  std::optional<QString> log;

  bool finished() const;
  bool isPublish() const;

  friend bool operator==(const ReleaseJob&, const ReleaseJob&) = default;
  static ReleaseJob decode(const JsonValue& v);
};

// One product's release state.
struct ReleaseInfo {
  QString product;
  QString name;
  QString projectID;  // the identity
  QString version;
  QString released;  // empty when never published
  QString next;
  bool bumped = false;
  QList<ReleaseGate> gates;
  std::optional<QString> error;
  std::optional<QString> releasedError;
  std::optional<ReleaseJob> job;

  QString id() const { return projectID; }
  // The version about to ship, which a fix is marked with: the bumped version, else the next
  // one once something was published (core/hub/FixLoop).
  QString shipVersion() const;

  // Whether publishing may start: nothing running, at least one check, every check passed.
  static bool canPublish(const QList<ReleaseGate>& gates, bool running);

  friend bool operator==(const ReleaseInfo&, const ReleaseInfo&) = default;
  static ReleaseInfo decode(const JsonValue& v);
};

size_t qHash(const ReleaseGate& gate, size_t seed = 0);
size_t qHash(const ReleaseJob& job, size_t seed = 0);
size_t qHash(const ReleaseInfo& info, size_t seed = 0);

// One product's row of the releases list; built, never decoded.
struct ReleaseItem {
  QString projectID;  // empty for a family app without an Orvo project
  QString name;
  QString product;
  std::optional<ReleaseInfo> info;

  bool hasProject() const { return !projectID.isEmpty(); }
  // The project's identifier, or "app:<product>" for an app without a project.
  QString id() const;

  friend bool operator==(const ReleaseItem&, const ReleaseItem&) = default;
};

// The releases list, or the note that this Orvo knows no releases yet.
struct ReleasesState {
  enum class Kind { products, peskTooOld };
  Kind kind = Kind::products;
  QList<ReleaseItem> items;  // products only, in display order

  static ReleasesState products(QList<ReleaseItem> items) {
    return {Kind::products, std::move(items)};
  }
  static ReleasesState peskTooOld() { return {Kind::peskTooOld, {}}; }

  friend bool operator==(const ReleasesState&, const ReleasesState&) = default;
};

}  // namespace veldin
