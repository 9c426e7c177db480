/*
 * Holds the security alerts and a short-lived notice, and formats alerts into row texts. load()
 * reads on a background pool and publishes the result with a signal only when it differs; rerun()
 * asks Orvo for a new watch and reports through the notice. Reads and notice timers each carry a
 * generation number, and one that wakes to find a newer number stops without touching the state.
 */
#include "app/insights/SecurityModel.h"

#include "core/orvo/PeskEndpoints.h"
#include "core/base/Async.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace veldin {

namespace {
// Built outside the coroutine: g++ 12 mishandles lambda captures inside a co_await expression.
QFuture<std::optional<QList<KestromAlert>>> readInBackground(SecurityModel::Reader read) {
  // The worker owns its copy of the reader, so a model destroyed during the read does not take it
  // away.
  return QtConcurrent::run(Async::backgroundPool(), [read = std::move(read)] { return read(); });
}
}  // namespace

SecurityModel::SecurityModel(Reader read, QObject* parent) : SecurityModel(Services{std::move(read), {}, {}}, parent) {}

SecurityModel::SecurityModel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  // Each function left unset gets its default here, because the methods call them untested and an
  // empty std::function throws.
  if (!services_.read) services_.read = [] { return Kestrom::alerts(Kestrom::folder()); };
  if (!services_.client) services_.client = [] { return PeskClient::local(); };
  if (!services_.sleep)
    services_.sleep = [](std::chrono::milliseconds d) -> QCoro::Task<void> { co_await QCoro::sleepFor(d); };
}

SecurityModel::~SecurityModel() = default;

int SecurityModel::urgent() const {
  int n = 0;
  if (alerts_)
    for (const KestromAlert& alert : *alerts_)
      if (alert.urgent() && !alert.note) ++n;
  return n;
}

QCoro::Task<void> SecurityModel::load() {
  ++loads_;
  // If reads 1 and 2 overlap, read 1 finds the counter at 2 when it ends and stores nothing,
  // whichever ends first.
  const quint64 generation = ++loadGeneration_;
  QPointer<SecurityModel> self(this);
  auto alerts = co_await readInBackground(services_.read);
  // The pointer is tested first: the counter is a member and is gone with the model.
  if (!self || generation != loadGeneration_) co_return;
  // An unchanged result stays silent, which spares the view a rebuild of its rows.
  if (alerts_ == alerts) co_return;
  alerts_ = std::move(alerts);
  emit alertsChanged();
}

QCoro::Task<void> SecurityModel::rerun() {
  QPointer<SecurityModel> self(this);
  std::optional<PeskClient> client;
  // Making the client can throw, for instance without a key. Nothing has been awaited yet, so the
  // model needs no guard here.
  try {
    client = services_.client();
  } catch (...) {
    setNotice(PeskError::unreachable(std::current_exception()));
    co_return;
  }
  // Success and failure both only fill this line, so one test of the guard after the wait covers
  // both.
  std::optional<QString> line;
  try {
    co_await Pesk::runTask(*client, watchTask, false);
    line = QStringLiteral("Kestrom repasse (quelques minutes). Actualise ensuite.");
  } catch (...) {
    line = PeskError::unreachable(std::current_exception());
  }
  if (!self) co_return;
  setNotice(line);
}

void SecurityModel::setNotice(std::optional<QString> notice) {
  if (notice_ == notice) return;
  notice_ = std::move(notice);
  emit noticeChanged();
}

void SecurityModel::noticeShown() {
  if (barTimer_) return;
  barTimer_ = true;
  // The number ties this sleep to the present showing of the bar.
  clearLater(++barGeneration_);
}

void SecurityModel::noticeHidden() {
  // Makes a pending sleep stale. Shown, hidden and shown again gives 1, 2, 3: the first sleep
  // wakes with 1, sees 3 and leaves the new notice its full time.
  ++barGeneration_;
  barTimer_ = false;
  setNotice(std::nullopt);
}

QCoro::Task<void> SecurityModel::clearLater(quint64 generation) {
  QPointer<SecurityModel> self(this);
  co_await services_.sleep(noticeTime);
  if (!self || generation != barGeneration_) co_return;
  // Reset before the signal, so that the next notice shown starts its own timer.
  barTimer_ = false;
  setNotice(std::nullopt);
}

namespace SecurityRows {

QString subtitle(const std::optional<QList<KestromAlert>>& alerts) {
  if (!alerts) return {};
  // The plural starts at two: "0 ligne", "1 ligne", "2 lignes".
  const qsizetype n = alerts->size();
  return QString::number(n) + QStringLiteral(" ligne") + (n >= 2 ? QStringLiteral("s") : QString()) +
         QStringLiteral(" · Kestrom");
}

QString severity(const KestromFinding& top) {
  if (!top.score) return top.severity;
  // One decimal in every case: 7 reads "7.0".
  return top.severity + u' ' + QString::asprintf("%.1f", *top.score);
}

QString details(const KestromAlert& alert) {
  const KestromFinding& top = alert.top();
  QString out = QStringLiteral("Corrigé en : ") + (top.fixed.isEmpty() ? QStringLiteral("pas encore") : top.fixed) +
                QStringLiteral(" · ");
  const QStringList cves = alert.cves();
  // mid() accepts shorter lists. Three CVEs are listed without a suffix; a fourth adds " +1".
  out += cves.mid(0, 3).join(QStringLiteral(", "));
  if (cves.size() >= 4) out += QStringLiteral(" +") + QString::number(cves.size() - 3);
  return out;
}

QString places(const KestromAlert& alert) {
  const QStringList all = alert.places();
  QString out = all.mid(0, 2).join(u'\n');
  // Five places give two lines, then "+3 autres".
  if (all.size() >= 3) out += QStringLiteral("\n+") + QString::number(all.size() - 2) + QStringLiteral(" autres");
  return out;
}

QString copyTitle(const KestromAlert& alert) {
  const KestromFinding& top = alert.top();
  return alert.package() + u' ' + top.version + QStringLiteral(" – ") + top.host;
}

std::optional<QUrl> advisory(const KestromFinding& top) {
  // The findings come from public advisories: only a web address is opened.
  const QUrl url(top.url, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return std::nullopt;
  return url;
}

}  // namespace SecurityRows

}  // namespace veldin
