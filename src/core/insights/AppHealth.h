#pragma once
// One health row per app of the studio's family: the published version and its age, the open
// and severe hub bugs, and whether the release checks found the tests green.
#include "core/base/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace veldin {

struct AppcastVersion;
struct Bug;
struct Project;
struct ReleaseGate;

// The state of a product's test check.
struct TestsState {
  enum class Kind { failed, passed, unknown };

  Kind kind = Kind::unknown;
  QString output{};  // the failing check's output; empty for the other kinds

  friend bool operator==(const TestsState&, const TestsState&) = default;

  static TestsState failed(QString output) { return {Kind::failed, std::move(output)}; }
  static TestsState passed() { return {Kind::passed, {}}; }
  static TestsState unknown() { return {Kind::unknown, {}}; }

  // "Tests en échec", "Tests verts", "Tests pas encore lancés".
  QString label() const;
  // The first check whose name holds "test" (any case) decides: "pass", "fail", or unknown.
  static TestsState of(const QList<ReleaseGate>& gates);
};

struct AppHealth {
  QString product;  // the hub product slug, the row's identity
  QString name;
  QString projectID;
  std::optional<QString> version;
  std::optional<QDateTime> releasedAt;
  std::optional<int> openBugs;
  std::optional<int> severeBugs;
  TestsState tests;

  friend bool operator==(const AppHealth&, const AppHealth&) = default;

  QString id() const { return product; }

  // One row per top-level project that names a hub product for which `isApp` holds, sorted by
  // name like the file browser. The maps are keyed by hub product: the feed's versions newest
  // first, the version Orvo records as released, the release checks. Without a bug list the
  // bug counts stay absent.
  static QList<AppHealth> compute(const QList<Project>& projects,
                                  const QMap<QString, QList<AppcastVersion>>& versions,
                                  const QMap<QString, QString>& released,
                                  const QMap<QString, QList<ReleaseGate>>& gates,
                                  const std::optional<QList<Bug>>& bugs,
                                  const std::function<bool(const QString& product)>& isApp);
  // "aujourd’hui", "hier" or "il y a N jours" by calendar days; nothing without a date.
  std::optional<QString> ageLabel(const QDateTime& now, const Calendar& calendar) const;
  // Failing tests, severe bugs and nothing published, in this order.
  QStringList alerts() const;
};

}  // namespace veldin
