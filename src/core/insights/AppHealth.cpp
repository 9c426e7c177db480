/*
 * Joins projects, appcast versions, release checks and hub bugs into health rows, then words a row
 * in French. The join key is the project's hub product: a product missing from a map leaves the
 * matching fields absent, or its tests unknown. The label methods read only the finished row, so
 * an absent optional has to keep meaning "not known" up to them.
 */
#include "core/insights/AppHealth.h"

#include "core/base/Text.h"
#include "core/dashboard/Appcast.h"
#include "core/hub/Bugs.h"
#include "core/orvo/models/Projects.h"
#include "core/orvo/models/Releases.h"

namespace veldin {

QString TestsState::label() const {
  switch (kind) {
    case Kind::failed: return QStringLiteral("Tests en échec");
    case Kind::passed: return QStringLiteral("Tests verts");
    case Kind::unknown: break;
  }
  return QStringLiteral("Tests pas encore lancés");
}

TestsState TestsState::of(const QList<ReleaseGate>& gates) {
  for (const ReleaseGate& gate : gates) {
    if (!gate.name.contains(QLatin1String("test"), Qt::CaseInsensitive)) continue;
    if (gate.status == QLatin1String("pass")) return passed();
    if (gate.status == QLatin1String("fail")) return failed(gate.output);
    // A matching check with another status ends the search too: "Unit tests" at "pending" before
    // "UI tests" at "fail" gives unknown, not failed.
    return unknown();
  }
  return unknown();
}

QList<AppHealth> AppHealth::compute(const QList<Project>& projects,
                                   const QMap<QString, QList<AppcastVersion>>& versions,
                                   const QMap<QString, QString>& released,
                                   const QMap<QString, QList<ReleaseGate>>& gates,
                                   const std::optional<QList<Bug>>& bugs,
                                   const std::function<bool(const QString& product)>& isApp) {
  QList<AppHealth> rows;
  for (const Project& project : projects) {
    if (project.parentID || !project.hubProduct || project.hubProduct->isEmpty()) continue;
    const QString& product = *project.hubProduct;
    if (!isApp(product)) continue;

    AppHealth row;
    row.product = product;
    row.name = project.name;
    row.projectID = project.id;
    // A missing key gives an empty list, which falls through to the recorded version. Only the
    // feed sets a date, so a row using the recorded version has no age label.
    const QList<AppcastVersion> feed = versions.value(product);
    if (!feed.isEmpty()) {
      row.version = feed.first().version;
      row.releasedAt = feed.first().date;
    } else if (const QString version = released.value(product); !version.isEmpty()) {
      row.version = version;
    }
    // Without a list the counts stay absent; an empty list gives zero.
    if (bugs) {
      int open = 0, severe = 0;
      for (const Bug& bug : *bugs) {
        if (bug.isIdea || !bug.isOpen() || !Text::sameFolded(bug.project, product)) continue;
        ++open;
        // Counted after the filter, so severe bugs are a subset of the open ones.
        if (bug.isSevere()) ++severe;
      }
      row.openBugs = open;
      row.severeBugs = severe;
    }
    row.tests = TestsState::of(gates.value(product));
    rows.append(std::move(row));
  }
  Text::sortLikeFileBrowser(rows, [](const AppHealth& row) { return row.name; });
  return rows;
}

std::optional<QString> AppHealth::ageLabel(const QDateTime& now, const Calendar& calendar) const {
  if (!releasedAt) return std::nullopt;
  const int days = calendar.daysBetween(*releasedAt, now);
  // A release dated after now gives a negative count and also reads as today.
  if (days < 1) return QStringLiteral("aujourd’hui");
  if (days == 1) return QStringLiteral("hier");
  return QStringLiteral("il y a %1 jours").arg(days);
}

QStringList AppHealth::alerts() const {
  QStringList out;
  if (tests.kind == TestsState::Kind::failed) out.append(QStringLiteral("tests en échec"));
  // An absent count and a zero both raise no alert.
  if (severeBugs && *severeBugs > 0)
    out.append(*severeBugs == 1 ? QStringLiteral("1 bug grave")
                                : QStringLiteral("%1 bugs graves").arg(*severeBugs));
  if (!version) out.append(QStringLiteral("rien de publié"));
  return out;
}

}  // namespace veldin
