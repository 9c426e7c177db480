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
#include <optional>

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

  // A fresh client, or nothing once `failed` was told why (see makeOrvoClient).
  std::optional<PeskClient> makeClient(const std::function<void(std::optional<QString> line)>& failed) const;

  static std::function<QCoro::Task<void>(std::chrono::milliseconds)> defaultSleep();
  static std::function<void(const QUrl&)> defaultOpenLink();
};

// A fresh client from `client`; when none can be made (no key file, an unreadable key), nothing,
// once `failed` has been given the French line that says why (nothing for a cancel).
std::optional<PeskClient> makeOrvoClient(const std::function<PeskClient()>& client,
                                         const std::function<void(std::optional<QString> line)>& failed);

// Whether the error is Orvo's answer with that HTTP status.
bool isHttpStatus(std::exception_ptr error, int status);

}  // namespace veldin
