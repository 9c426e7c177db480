#pragma once
// The bugs screen's model: the hub's bugs and ideas of every product, the screen's filter, and
// the triage queue (status, gravity, duplicate marks) that is saved at each change, shown at
// once over the list and sent to the hub in the background, one change after another.
#include "app/services/HubServices.h"
#include "core/base/Defaults.h"
#include "core/base/Http.h"
#include "core/hub/Bugs.h"
#include "core/hub/Triage.h"
#include "core/orvo/Models.h"
#include "core/orvo/PeskClient.h"
#include "platform/SecretStore.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

class TessaretSession;

class BugsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(BugsModel)
 public:
  struct Services {
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
    Defaults defaults = Defaults::standard();
    std::function<PeskClient()> client = [] { return PeskClient::local(); };
  };

  struct Choice {
    QString key;
    QString title;
    friend bool operator==(const Choice&, const Choice&) = default;
  };

  explicit BugsModel(Services services, QObject* parent = nullptr);

  const QList<Bug>& bugs() const { return bugs_; }
  const TriageQueue& queue() const { return queue_; }
  const QList<Project>& projects() const { return projects_; }
  const BugFilter& filter() const { return filter_; }
  void setFilter(BugFilter filter);
  const std::optional<QString>& note() const { return note_; }
  const std::optional<QString>& triageError() const { return triageError_; }
  void setTriageError(std::optional<QString> value);
  bool loaded() const { return loaded_; }
  // A replay of the queue is under way (a second one waits for it to end).
  bool replaying() const { return replaying_; }
  // The session is signed in but the keychain gave no token (the last load saw it): the screen
  // invites to sign in again rather than saying there is no bug.
  bool needsSignIn() const;

  // Bugs "new" or "in_progress" once the queued changes are laid over them; the sidebar badge.
  int open() const;
  QList<BugGroup> groups() const;
  QList<Choice> projectChoices() const;
  // The loaded bug's title, else "#<id>".
  QString title(const QString& id) const;

  QCoro::Task<void> load();
  // A load is under way: a screen shown meanwhile joins it rather than starting another.
  bool loading() const { return inFlight_ > 0; }
  // How many loads began (the main window's reloads are counted in its tests).
  int loads() const { return loads_; }
  QCoro::Task<void> filterChanged();
  void set(const QSet<QString>& ids, std::optional<QString> status, std::optional<QString> gravity);
  void markDuplicate(const QSet<QString>& ids, const QString& of);
  QCoro::Task<void> replay();

  // "La note « Doublon de… » n’est pas partie pour « a », « b ». Veldin ne la renvoie pas tout
  // seul : refais « Doublon de… »." for the given titles.
  static QString lostNotes(const QStringList& titles);

 signals:
  void changed();

 private:
  void saveQueue();
  void signOut();

  Services services_;
  int loads_ = 0;
  int inFlight_ = 0;
  QList<Bug> bugs_;
  TriageQueue queue_;
  QList<Project> projects_;
  BugFilter filter_;
  std::optional<QString> note_;
  std::optional<QString> triageError_;
  bool loaded_ = false;
  bool hasAll_ = false;
  bool replaying_ = false;
  bool tokenMissing_ = false;
  quint64 generation_ = 0;  // of overlapping loads, the last started applies its results
};

}  // namespace veldin
