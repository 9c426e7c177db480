#pragma once
// The Orvo reads behind the dashboard and the costs screen: the dashboard input gathered in one
// concurrent read, completed with the roadmap cycle; the release dates and recent versions of a
// product's update feed; the cost history and the dearest runs.
//
// Every operation takes the client by value and keeps nothing between calls. A client made
// `within` a cancelled scope sends nothing more: the operation throws Cancelled.
#include "core/base/Calendar.h"
#include "core/dashboard/Costs.h"
#include "core/dashboard/Dashboard.h"
#include "core/orvo/PeskClient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace veldin::Pesk {

// One report per month key that Orvo gave, sorted by month. A month that fails is left out;
// when every month fails, the first failure is thrown. No key: no request.
QCoro::Task<QList<CostReport>> costHistory(PeskClient client, QStringList months);

// The dearest runs of the projects since `since`, at most `limit`, dearest first. With
// `sortedByCost`, Orvo sorts each project's runs; should any of those reads fail, the summaries
// of the first three projects' latest runs are read instead. When every read that decides the
// answer failed, the first failure is thrown.
QCoro::Task<QList<RunCost>> dearestRuns(PeskClient client, QStringList projectIDs, QDateTime since,
                                        qint64 limit, bool sortedByCost);

// Everything the dashboard needs of Orvo and of the update feeds. Ten reads go out together;
// the project, run and approval lists must answer (the first of them that failed is thrown,
// once the others have ended), the others fall back to empty. Then each distinct hub product's
// feed is read, one after another, and its dates are stored under every project naming it.
QCoro::Task<DashboardInput> dashboardInput(PeskClient client, QDateTime now, Calendar calendar);

// The input completed with the cycle's cards and, for each project a card points to, its
// missions and its release state. Reads that fail leave those parts empty.
QCoro::Task<DashboardInput> addCycle(PeskClient client, QList<RoadmapCard> cards,
                                     DashboardInput input);

// The publication dates of the product's feed; empty when it cannot be read.
QCoro::Task<QList<QDateTime>> releaseDates(PeskClient client, QString product);
// The first `limit` versions of the product's feed; empty when it cannot be read.
QCoro::Task<QList<AppcastVersion>> recentVersions(PeskClient client, QString product,
                                                  qint64 limit);

}  // namespace veldin::Pesk
