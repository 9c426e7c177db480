/*
 * Reports how long the user has been idle, from the desktop session or from a source put in its
 * place. Callers use the free idleSeconds, which goes through the shared source. An empty result
 * means the time is unknown, which differs from 0, a user active right now.
 */
#include "platform/IdleTime.h"

#include "platform/ProcessWide.h"

#include <QMutexLocker>

#ifdef Q_OS_MACOS
#include <ApplicationServices/ApplicationServices.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#endif

namespace veldin {

namespace {

// The static is built on first use, and its factory makes a SessionIdleTime with the default
// timeout.
ProcessWide<IdleTime>& sharedSource() {
  static ProcessWide<IdleTime> source([] { return std::make_shared<SessionIdleTime>(); });
  return source;
}

#ifndef Q_OS_MACOS
// One method call that answers with a whole number; nothing when the service does not answer.
std::optional<qulonglong> askNumber(const QDBusConnection& bus, const QString& service, const QString& path,
                                    const QString& interface, const QString& method, int timeoutMs) {
  const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  const QDBusMessage answer = bus.call(call, QDBus::Block, timeoutMs);
  // An error or a timeout comes back as a message of another type, so it ends here like a reply
  // without arguments.
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return std::nullopt;
  bool ok = false;
  const qulonglong value = answer.arguments().first().toULongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}
#endif

}  // namespace

std::shared_ptr<IdleTime> IdleTime::shared() { return sharedSource().get(); }

void IdleTime::setShared(std::shared_ptr<IdleTime> source) { sharedSource().set(std::move(source)); }

std::optional<double> SessionIdleTime::idleSeconds() {
#ifdef Q_OS_MACOS
  (void)timeoutMs_;
  // This call always yields a number, so the result is never empty here and the timeout has no
  // use.
  return CGEventSourceSecondsSinceLastEventType(kCGEventSourceStateCombinedSessionState, kCGAnyInputEventType);
#else
  // The monitors are asked in turn, and the first that answers wins, even with 0, since the test
  // is on the optional and not its value. 90500 ms gives 90.5. When neither replies, the caller
  // can block for both timeouts, about one second with the default of 500 ms.
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  // Milliseconds since the last input event in the GNOME session.
  if (const auto ms = askNumber(bus, QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"),
                                timeoutMs_))
    return double(*ms) / 1000.0;
  // Seconds, from the freedesktop screen saver (KDE and others).
  if (const auto s = askNumber(bus, QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("/org/freedesktop/ScreenSaver"),
                               QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("GetSessionIdleTime"), timeoutMs_))
    return double(*s);
  return std::nullopt;
#endif
}

std::optional<double> FakeIdleTime::idleSeconds() {
  // The same mutex guards reading and writing, so one thread can call set while another asks.
  QMutexLocker lock(&mutex_);
  return seconds_;
}

void FakeIdleTime::set(std::optional<double> seconds) {
  QMutexLocker lock(&mutex_);
  seconds_ = seconds;
}

std::optional<double> idleSeconds() { return IdleTime::shared()->idleSeconds(); }

}  // namespace veldin
