/*
 * Holds a downloaded update until the user is idle and the gate agrees, then runs its install
 * action, and builds the note shown afterwards. hold() starts a timer; the tick that passes both
 * tests writes version and date to the settings before it runs the action, and note() reads these
 * two keys back. One update is held at a time, and a non-null timer_ is what marks it as held.
 */
#include "kit/AutoInstall.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

#include "platform/IdleTime.h"
#include "platform/SettingsStore.h"

namespace qim {

namespace AutoInstall {

bool shouldInstallNow(std::optional<double> idleSeconds, bool canRestart) {
  // The bound is inclusive: 120 s of idle time passes, 119.9 s waits for a later tick.
  return canRestart && idleSeconds && *idleSeconds >= idleThreshold;
}

std::optional<QString> note() {
  const QString version = QCoreApplication::applicationVersion();
  const auto settings = veldin::SettingsStore::user();
  // An application without a version gets no note, whatever the settings hold.
  return note(version.isEmpty() ? std::nullopt : std::optional(version), *settings);
}

std::optional<QString> note(const std::optional<QString>& current, const QSettings& settings,
                            const QTimeZone& zone) {
  if (!current) return std::nullopt;
  const QVariant version = settings.value(QLatin1String(installedVersionKey));
  // Once another version runs, the record no longer equals it and the note disappears.
  if (version.typeId() != QMetaType::QString || version.toString() != *current) return std::nullopt;
  const QVariant date = settings.value(QLatin1String(installedDateKey));
  if (date.typeId() != QMetaType::QDateTime || !date.toDateTime().isValid()) return std::nullopt;
  const QLocale french(QLocale::French, QLocale::France);
  // The recorded instant, UTC with the default clock, is shown in the caller's zone: 12:05 UTC
  // reads 14:05 at UTC+2.
  const QString when = french.toString(date.toDateTime().toTimeZone(zone), QStringLiteral("d MMM HH:mm"));
  return QStringLiteral("Mise à jour installée automatiquement (") + *current + QStringLiteral(", ") + when +
         QStringLiteral(")");
}

}  // namespace AutoInstall

AutoInstaller& AutoInstaller::shared() {
  static AutoInstaller* installer =
      new AutoInstaller(veldin::SettingsStore::user(), [] { return veldin::idleSeconds(); });
  return *installer;
}

AutoInstaller::AutoInstaller(std::shared_ptr<QSettings> settings, IdleSource idle, std::function<QDateTime()> now,
                             QObject* parent)
    : QObject(parent), settings_(std::move(settings)), idle_(std::move(idle)), now_(std::move(now)) {}

void AutoInstaller::setCanRestartNow(Gate gate) { gate_ = std::move(gate); }

bool AutoInstaller::noSheetOpen() {
  if (QApplication::activeModalWidget()) return false;
  // A hidden dialog keeps its modality, so visibility is tested too.
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->windowModality() != Qt::NonModal) return false;
  return true;
}

void AutoInstaller::hold(QString version, std::function<void()> install) {
  stop();
  version_ = std::move(version);
  install_ = std::move(install);
  timer_ = new QTimer(this);
  timer_->setInterval(periodMs);
  connect(timer_, &QTimer::timeout, this, &AutoInstaller::tick);
  timer_->start();
}

void AutoInstaller::tick() {
  if (!timer_) return;
  const std::optional<double> idle = idle_ ? idle_() : std::nullopt;
  // The gate is asked at every tick, whatever the idle time.
  const bool canRestart = gate_ ? gate_() : true;
  if (!AutoInstall::shouldInstallNow(idle, canRestart)) return;
  // Both are taken out before stop() clears them. Stopping before the action runs means that an
  // event loop inside it cannot tick again, and a hold() made there is not undone.
  const QString version = version_;
  const auto install = std::move(install_);
  stop();
  settings_->setValue(QLatin1String(AutoInstall::installedVersionKey), version);
  settings_->setValue(QLatin1String(AutoInstall::installedDateKey), now_());
  // A record the disk could not take only loses the note of the menu: the update goes ahead.
  (void)veldin::SettingsStore::sync(*settings_);
  if (install) install();
}

void AutoInstaller::stop() {
  if (timer_) {
    timer_->stop();
    // tick() calls this from the timer's own timeout signal, so the timer cannot be deleted on the
    // spot.
    timer_->deleteLater();
    timer_ = nullptr;
  }
  version_.clear();
  install_ = nullptr;
}

}  // namespace qim
