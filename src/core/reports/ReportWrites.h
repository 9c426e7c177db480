#pragma once
// The hub and forum operations on one report: its detail, answers and internal notes, status,
// gravity and version changes, taking it in charge for an agent task; and the forum's new
// ideas. The report's site chooses the address, so each operation serves both sites.
//
// A report whose identifier is not a plain number is never sent anywhere: its detail is
// unavailable and its writes are refused with `invalidRef`.
#include "core/hub/Community.h"
#include "core/hub/Tessaret.h"
#include "core/reports/Report.h"

#include <QList>
#include <QString>

#include <optional>

namespace veldin::TessaretAPI {

// The refusal of a write on a report whose identifier is not a plain number.
QString invalidRef();

// The report's own address, and where its answers and notes go.
Path reportPath(const ReportRef& ref);

// The report with its detail merged in. Hub: 200 merges, 401 is signed out, anything else (403
// included) unavailable. Forum: never sent without a key; 200 merges, anything else is
// unavailable; Forvale::refused follows the answer. A body that does not merge is unavailable.
QCoro::Task<Answer<Report>> detail(Report report, QString token, SendFunction send = urlSession());

// An answer, or an internal note, with the key ("reply", slug, "internal"|"public", body).
QCoro::Task<WriteAnswer> reply(ReportRef ref, QString body, bool internal, QString token,
                               SendFunction send = urlSession());

// A change of status, gravity (hub only) or fixed version (forum only, with "fixed" and a
// non-empty version). Nothing to send is `done` at once. The caller gives the key.
QCoro::Task<WriteAnswer> update(ReportRef ref, std::optional<QString> status,
                                std::optional<QString> gravity, std::optional<QString> version,
                                QString key, QString token, SendFunction send = urlSession());

// The internal note "Pris en charge : <task>", then, when the report can be and is not yet
// "in_progress", that status (key ("take", slug, task)). Gives the note's answer.
QCoro::Task<WriteAnswer> takeInCharge(Report report, QString task, QString token,
                                      SendFunction send = urlSession());

// The forum's ideas still "new", in the forum's order (one page of at most 100).
QCoro::Task<Answer<QList<CommunityTopic>>> newIdeas(QString token, SendFunction send = urlSession());

}  // namespace veldin::TessaretAPI
