#pragma once
// Installing a downloaded update at a quiet moment: once the user has been idle for two minutes
// and the application says a restart would disturb nothing. Afterwards, in the installed
// version, a one-line note says that it was installed automatically and when.
#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace qim {

namespace AutoInstall {

inline constexpr double idleThreshold = 120;  // seconds without any input
inline const char* const installedVersionKey = "QimAutoInstalledVersion";  // text
inline const char* const installedDateKey = "QimAutoInstalledDate";        // date

// Idle for at least the threshold and the gate allows it. An unknown idle time is not idle.
bool shouldInstallNow(std::optional<double> idleSeconds, bool canRestart);

// The note for the running application (its version, the application's settings).
std::optional<QString> note();
// "Mise à jour installée automatiquement (2.4.1, 3 juin 14:05)" when `current` is the version
// that was installed automatically and its date is recorded; nothing otherwise.
std::optional<QString> note(const std::optional<QString>& current, const QSettings& settings,
                            const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace AutoInstall

class AutoInstaller final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AutoInstaller)
 public:
  using Gate = std::function<bool()>;
  using IdleSource = std::function<std::optional<double>()>;

  // The process-wide installer: the platform's idle time, the application's settings.
  static AutoInstaller& shared();

  AutoInstaller(std::shared_ptr<QSettings> settings, IdleSource idle,
                std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc, QObject* parent = nullptr);

  // The restart gate, asked on the GUI thread at every tick. Default: noSheetOpen.
  void setCanRestartNow(Gate gate);
  const Gate& canRestartNow() const { return gate_; }
  // False while a modal window or a window-modal dialog (a sheet) is shown.
  static bool noSheetOpen();

  // Holds an update: every 60 s from now, tests idle time and gate, and installs when both
  // allow it. A later hold replaces the earlier one (its version and action are forgotten).
  void hold(QString version, std::function<void()> install);

  bool isHolding() const { return timer_ != nullptr; }
  const QTimer* timer() const { return timer_; }
  // What the timer does on each tick; public so that the timing can be driven without waiting.
  void tick();

  static constexpr int periodMs = 60'000;

 private:
  void stop();

  std::shared_ptr<QSettings> settings_;
  IdleSource idle_;
  std::function<QDateTime()> now_;
  Gate gate_ = &AutoInstaller::noSheetOpen;
  QTimer* timer_ = nullptr;
  QString version_;
  std::function<void()> install_;
};

}  // namespace qim
