/*
 * Looks for a newer Veldin by one of two routes, chosen at each call of checkForUpdates(). An
 * available backend handles the check itself; otherwise checkFeed() reads the feed, verdict()
 * makes a sentence of the result, and the sentence goes to the present hook, then to the checked
 * signal. Both routes work from services_, where the constructor fills in a missing session or
 * running version.
 */
#include "app/shell/Updater.h"

#include "core/dashboard/Appcast.h"
#include "core/insights/Timeline.h"
#include "kit/AutoInstall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVersionNumber>

namespace veldin {

Updater::Updater(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  if (!services_.session) services_.session = HttpSession::shared();
  if (services_.runningVersion.isEmpty()) services_.runningVersion = QCoreApplication::applicationVersion();
  if (services_.backend) {
    services_.backend->readyOnQuit = [this](const QString& version, std::function<void()> install) {
      if (services_.hold) services_.hold(version, std::move(install));
    };
  }
}

Updater& Updater::shared() {
  // Made at the first call and not deleted here, so no static destructor runs it down after the
  // application object is gone.
  static Updater* updater = [] {
    Services s;
    s.backend = UpdaterBackend::platform();
    s.hold = [](const QString& version, std::function<void()> install) {
      qim::AutoInstaller::shared().hold(version, std::move(install));
    };
    return new Updater(std::move(s));
  }();
  return *updater;
}

void Updater::checkForUpdates() {
  if (hasController()) {
    services_.backend->checkNow();
    return;
  }
  // The sentence is dropped because checkFeed() has already presented and emitted it.
  QCoro::connect(checkFeed(), this, [](const QString&) {});
}

QString Updater::verdict(const std::optional<QString>& newest, const QString& running) {
  if (!newest) return QString::fromUtf8("Impossible de lire les mises à jour de Veldin pour l’instant. Réessaie plus tard.");
  const QVersionNumber latest = QVersionNumber::fromString(*newest);
  const QVersionNumber mine = QVersionNumber::fromString(running);
  // Compared number by number: 1.10.0 is newer than 1.9.0, though it sorts before it as text. A
  // version that does not parse is null and is not offered.
  if (!latest.isNull() && QVersionNumber::compare(latest, mine) > 0)
    return QStringLiteral("Veldin ") + *newest + QString::fromUtf8(" est disponible (tu as la version ") + running +
           QString::fromUtf8(") : installe-la depuis la page de téléchargement du studio.");
  return QStringLiteral("Veldin est à jour (") + running + QLatin1Char(')') + QLatin1Char('.');
}

QCoro::Task<QString> Updater::checkFeed() {
  // The updater may be destroyed during the wait; the pointer is then null and no member is
  // touched.
  QPointer<Updater> self(this);
  const auto text = co_await Timeline::appcast(QStringLiteral("veldin"), services_.session);
  if (!self) co_return QString();
  std::optional<QString> newest;
  if (text) {
    const auto versions = AppcastReader::appcastVersions(*text, 1);
    if (!versions.isEmpty()) newest = versions.first().version;
  }
  const QString sentence = verdict(newest, services_.runningVersion);
  if (services_.present) services_.present(sentence);
  emit checked(sentence);
  co_return sentence;
}

}  // namespace veldin
