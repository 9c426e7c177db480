/*
 * Samples at a fixed interval whether the user is working on the open project, and periodically
 * sends the collected time spans to Orvo. The loop feeds the project clock; send takes the spans
 * out, records them one after another and puts back those that failed. Both are coroutines that
 * can outlive the keeper, so they test a guarded pointer after waiting. The stop signal is shared
 * with the loop and is woken by the destructor.
 */
#include "app/services/TimeKeeper.h"

#include "core/orvo/PeskEndpoints.h"
#include "platform/IdleTime.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

Q_LOGGING_CATEGORY(lcTime, "qimco.veldin.time", QtInfoMsg)

namespace veldin {

TimeKeeper::TimeKeeper(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  if (!services_.orvo) services_.orvo = [] { return PeskClient::local(); };
  if (!services_.sleep) services_.sleep = Waits::timer();
  if (!services_.clock) services_.clock = [] { return QDateTime::currentDateTimeUtc(); };
  if (!services_.active)
    services_.active = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  // Without an idle source the answer is unknown, which the loop counts as not working, so no
  // project is credited.
  if (!services_.idle) services_.idle = [] { return std::optional<double>(); };
  if (!services_.record) services_.record = [](PeskClient c, ProjectTime span) { return Pesk::recordTime(c, span); };
}

TimeKeeper::~TimeKeeper() { stop_->wake(); }

void TimeKeeper::leaveProject(const QString& project) {
  // If B was opened after A, a late leaveProject(A) leaves B in place.
  if (openProject_ == project) openProject_.reset();
}

void TimeKeeper::start() {
  if (started_) return;
  started_ = true;
  QCoro::connect(loop(), this, [] {});
}

QCoro::Task<void> TimeKeeper::loop() {
  QPointer<TimeKeeper> self(this);
  const Sleeper sleep = services_.sleep;
  // The loop's own reference keeps the signal valid after the keeper that woke it is gone.
  const std::shared_ptr<Wake> stop = stop_;
  // Counts samples: at 30 s each, every tenth comes about 300 s after the last. If a flush is
  // still running then, the next chance is ten samples later.
  quint64 ticks = 0;
  while (!stop->isWoken()) {
    co_await sleep(std::chrono::milliseconds(tickMs), stop);
    if (!self || stop->isWoken()) co_return;
    const std::optional<double> idle = services_.idle();
    // 299 s of idle time still counts as work, 300 s does not. The clock is sampled either way,
    // with no project when the user is not working.
    const bool working = services_.active() && idle.has_value() && *idle < idleLimit;
    clock_.sample(working ? openProject_ : std::nullopt, services_.clock());
    emit sampled();
    // Sampling never waits for Orvo: a flush runs beside the loop, one at a time.
    if (++ticks % 10 == 0 && !flushing_) QCoro::connect(send(), this, [] {});
  }
}

QCoro::Task<void> TimeKeeper::send() {
  // From here the spans live only in this coroutine, so a failure has to hand them back to the
  // clock.
  QList<ProjectTime> spans = clock_.take();
  if (spans.isEmpty()) co_return;
  std::optional<PeskClient> client;
  try {
    client = services_.orvo();
  } catch (...) {
    clock_.putBack(spans);
    co_return;
  }
  QPointer<TimeKeeper> self(this);
  flushing_ = true;
  const auto record = services_.record;
  QList<ProjectTime> kept;
  for (qsizetype i = 0; i < spans.size(); ++i) {
    try {
      co_await record(*client, spans[i]);
    } catch (const TransportError&) {
      // Orvo is away: the rest would only wait out their own time-outs.
      kept += spans.mid(i);
      // With five spans and a transport error at index 2, spans 2, 3 and 4 are kept untried. Any
      // other error keeps just its own span and the loop goes on.
      break;
    } catch (...) {
      kept << spans[i];
    }
  }
  if (!self) co_return;
  if (!kept.isEmpty()) {
    qCInfo(lcTime, "Orvo unreachable: %ld blocks kept", long(kept.size()));
    clock_.putBack(kept);
  }
  // Cleared before the signal, so a slot on flushed sees the keeper idle.
  flushing_ = false;
  emit flushed();
}

namespace {

// The last input event the application itself saw: the idle time when the session says nothing.
class InputWatch final : public QObject {
 public:
  // Started at once, so before any input the idle time counts from the creation of the watch.
  InputWatch() { last_.start(); }
  double seconds() const { return double(last_.elapsed()) / 1000.0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
        last_.restart();
        break;
      default:
        break;
    }
    // The filter only observes: the events go on to their receivers.
    return QObject::eventFilter(watched, event);
  }

 private:
  QElapsedTimer last_;
};

}  // namespace

TimeKeeper& TimeKeeper::shared() {
  static TimeKeeper* keeper = [] {
    Services s;
    auto idle = IdleTime::shared();
    auto* watch = new InputWatch();
    if (qApp) qApp->installEventFilter(watch);
    s.idle = [idle, watch]() -> std::optional<double> {
      // The session's own idle time wins; the watch sees only input that reaches this application.
      if (const auto seconds = idle->idleSeconds()) return seconds;
      return watch->seconds();
    };
    return new TimeKeeper(std::move(s));
  }();
  return *keeper;
}

}  // namespace veldin
