#pragma once
// The one object that keeps the application up to date. With a bundle updater it asks the
// framework for checks and hands each update ready for install-at-quit to the automatic
// installer. Without one, a check reads Veldin's update feed and offers a newer version in a
// message, installing nothing.
#include "core/base/Http.h"
#include "platform/UpdaterBackend.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace veldin {

class Updater final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(Updater)
 public:
  struct Services {
    std::unique_ptr<UpdaterBackend> backend;
    std::shared_ptr<HttpSession> session;
    // Hands an update to the automatic installer: version, immediate-install action.
    std::function<void(const QString&, std::function<void()>)> hold;
    // Shows the outcome of a feed check (title, sentence).
    std::function<void(const QString&)> present;
    QString runningVersion;
  };

  explicit Updater(Services services, QObject* parent = nullptr);
  static Updater& shared();

  bool hasController() const { return services_.backend && services_.backend->available(); }
  // A check the user asked for (the menu item, veldin://update).
  void checkForUpdates();
  // The feed check without a bundle updater; gives the sentence it presented.
  QCoro::Task<QString> checkFeed();

  // The sentence for the feed's newest version against the running one; nothing read: failure.
  static QString verdict(const std::optional<QString>& newest, const QString& running);

 signals:
  void checked(const QString& sentence);

 private:
  Services services_;
};

}  // namespace veldin
