#pragma once
// The fix loop's write-backs to the hub: marking a report fixed in the version about to ship,
// finding the reports fixed in a published version and announcing it on each, and recording
// published releases in the hub's history with their changelog notes.
//
// Nothing here keeps state: every write carries a key made from the action's parts only, so
// doing the same action again sends the same "Idempotency-Key" and the hub takes it once. The
// branch and commit of an agent's work (RunSummary), the fixed note (Report), the ship version
// (ReleaseInfo) and the last run of a report's task (Pesk::lastRun) are defined beside it.
#include "core/hub/Tessaret.h"
#include "core/orvo/Models.h"
#include "core/reports/Report.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veldin::TessaretAPI {

// The public note "Corrigé dans <version>.", then the report's resolved status (with the version
// for a forum report set to "fixed"). A note the site does not take is the answer, and the
// status is left alone.
QCoro::Task<WriteAnswer> markResolved(Report report, QString version, QString token,
                                      SendFunction send = urlSession());

// The hub reports of a product that are resolved and carry the fixed note of the version, each
// with its detail, in the hub's order. The list is read for that product alone (every status),
// so that a product's resolved reports are not lost behind 100 rows of the others; the rows are
// still matched on the folded product. A detail that does not read leaves its report out.
QCoro::Task<Answer<QList<Report>>> fixedBugs(QString product, QString version, QString token,
                                             SendFunction send = urlSession());

// "<name> <version> est publiée : la correction arrive avec la mise à jour automatique."
QString announcement(const QString& name, const QString& version);
// Posts the announcement on each report, one at a time; gives the reports not announced.
QCoro::Task<QList<Report>> announce(QList<Report> reports, QString name, QString version,
                                    QString token, SendFunction send = urlSession());

// The hub's release history as release keys "<hub_product>@<version>" (at most 500 entries).
QCoro::Task<Answer<QSet<QString>>> recordedReleases(QString token, SendFunction send = urlSession());
// Adds a release to the history, with its notes when there are any.
QCoro::Task<WriteAnswer> recordRelease(QString product, QString version, std::optional<QString> notes,
                                       QString token, SendFunction send = urlSession());

// The notes of a product's version (its changelog section), or nothing.
using ReleaseNotes = std::function<std::optional<QString>(const QString& product, const QString& version)>;
// Records every published version that the history lacks; gives "<name> <version>" of those
// still missing. Signed out stops at once; an unreadable history writes nothing.
QCoro::Task<Answer<QStringList>> recordMissingReleases(QList<ReleaseInfo> releases, ReleaseNotes notes,
                                                       QString token, SendFunction send = urlSession());

}  // namespace veldin::TessaretAPI
