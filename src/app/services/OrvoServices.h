#pragma once
// What the Orvo screens are given: a fresh Orvo client for each operation (the key file is read
// every time), a sleeper and a clock that tests replace, the user defaults, and the two ways out
// of a screen: showing a run over the main window and opening a web link.
#include "core/base/Defaults.h"
#include "core/orvo/PeskClient.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>

namespace veldin {

struct ShellServices;

struct OrvoServices {
  std::function<PeskClient()> client = [] { return PeskClient::local(); };
  std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep = defaultSleep();
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
  Defaults defaults = Defaults::standard();
  // Shows a run's sheet over the main window; nothing when no window takes it.
  std::function<void(const QString& runID)> openRun;
  // Opens an http(s) link in the browser.
  std::function<void(const QUrl& link)> openLink = defaultOpenLink();

  // The services of the running application: the shell's defaults, clock and sleeper, and its
  // router to show runs.
  static OrvoServices from(const ShellServices& shell);

  static std::function<QCoro::Task<void>(std::chrono::milliseconds)> defaultSleep();
  static std::function<void(const QUrl&)> defaultOpenLink();
};

// Whether the error is Orvo's answer with that HTTP status.
bool isHttpStatus(std::exception_ptr error, int status);

}  // namespace veldin
