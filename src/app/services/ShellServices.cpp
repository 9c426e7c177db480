/*
 * Completes the desktop services and gathers the release timeline. standard() sets the session and
 * the process-wide objects, then complete() fills the callables still empty, so those already
 * given stay in place.
 */
#include "app/services/ShellServices.h"

#include "app/services/OpenRef.h"
#include "app/services/TessaretSession.h"
#include "core/hub/Tessaret.h"
#include "platform/AppOpener.h"
#include "core/base/Async.h"

#include <QApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace veldin {

void ShellServices::complete() {
  if (!orvo) {
    // The shared pointer is captured rather than this, so the function stays valid in copies of
    // the struct.
    auto http = session;
    orvo = [http] { return PeskClient(PeskClient::readKey(PeskClient::keyPath()), http); };
  }
  if (!hubSend) hubSend = TessaretAPI::urlSession();
  if (!security) security = [] { return Kestrom::alerts(Kestrom::folder()); };
  if (!timeline) {
    auto http = session;
    timeline = [http] { return fetchTimeline(http); };
  }
  if (!beep) beep = [] { QApplication::beep(); };
  if (!sleep) sleep = Waits::timer();
  if (!open) open = [](const QUrl& url) { return AppOpener::shared()->open(url); };
}

QCoro::Task<QList<TimelineRelease>> ShellServices::fetchTimeline(std::shared_ptr<HttpSession> session) {
  const Timeline::Feeds feeds = co_await Timeline::feeds(std::move(session));
  // Reading the changelogs runs on the background pool, and the list is built once both results
  // are in.
  const Timeline::Changelogs changelogs = co_await QtConcurrent::run(Async::backgroundPool(), [] { return Timeline::changelogs(); });
  co_return Timeline::build(feeds, changelogs);
}

ShellServices ShellServices::standard(std::shared_ptr<HttpSession> session) {
  ShellServices s;
  s.session = std::move(session);
  s.router = &OpenRef::shared();
  s.hub = &TessaretSession::shared();
  // Comes after the session is set, because the lambdas made there capture the session held at
  // that moment.
  s.complete();
  return s;
}

}  // namespace veldin
