/*
 * Makes a wait that ends on a timeout or an early wake, whichever comes first.
 */
#include "app/widgets/Wait.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace veldin::Waits {

Sleeper timer() {
  return [](std::chrono::milliseconds ms, std::shared_ptr<Wake> wake) -> QCoro::Task<void> {
    // A wake fires its signal only once, so one already woken would no longer cut the wait short.
    if (wake && wake->isWoken()) co_return;
    auto done = std::make_shared<Wake>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, done.get(), &Wake::wake);
    if (wake) QObject::connect(wake.get(), &Wake::woken, done.get(), &Wake::wake);
    timer.start(ms);
    co_await qCoro(done.get(), &Wake::woken);
  };
}

}  // namespace veldin::Waits
