#pragma once
// The bugs screen's model: the hub's open bugs and ideas when the hub session is signed in and
// the keychain holds its token; an empty list otherwise.
#include "core/base/Http.h"
#include "core/hub/Bugs.h"
#include "platform/SecretStore.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace veldin {

class TessaretSession;

class BugsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BugsModel)
 public:
  struct Services {
    TessaretSession* session = nullptr;
    std::shared_ptr<SecretStore> secrets;
    SendFunction send;
  };

  explicit BugsModel(Services services, QObject* parent = nullptr);

  QCoro::Task<void> load();
  const QList<Bug>& bugs() const { return bugs_; }
  // Bugs whose status is "new" or "in_progress".
  int open() const;
  const std::optional<QString>& note() const { return note_; }
  int loads() const { return loads_; }

 signals:
  void bugsChanged();

 private:
  void setBugs(QList<Bug> bugs);

  Services services_;
  QList<Bug> bugs_;
  std::optional<QString> note_;
  int loads_ = 0;
  // A sign-in or sign-out outdates a load begun before it: that load stores nothing.
  quint64 generation_ = 0;
};

}  // namespace veldin
