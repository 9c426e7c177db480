#pragma once
// The dashboard's model: one coalesced load gathers the Orvo input, the families, the hub's open
// bugs, the roadmap cycle with its missions, the forum's new ideas, the security alerts and the
// budgets; every figure is computed again from that input on each read, so a change of family
// or of pins shows without a reload.
#include "core/base/Calendar.h"
#include "core/base/Defaults.h"
#include "core/base/Http.h"
#include "core/dashboard/Dashboard.h"
#include "core/dashboard/Morning.h"
#include "core/dashboard/Pins.h"
#include "core/orvo/PeskClient.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veldin {

class DashboardModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DashboardModel)
 public:
  struct Services {
    // Replaces the gathering of the Orvo input (tests, a stand-in); empty: Pesk::dashboardInput
    // with a client of `client`.
    std::function<QCoro::Task<DashboardInput>()> fetch;
    std::function<QDateTime()> clock;
    // A fresh Orvo client from the key file; throws PeskError::noKey.
    std::function<PeskClient()> client;
    // The hub session: whether it holds a sign-in, the token (read from the keychain, never
    // logged), and the sign-out with its reason.
    std::function<bool()> signedIn;
    std::function<QCoro::Task<std::optional<QString>>()> token;
    std::function<void(const QString& reason)> signOut;
    // The hub's and the forum's send function.
    SendFunction send;
    // The security watch's alerts; nothing when its files are missing or unreadable.
    std::function<std::optional<QList<KestromAlert>>()> security;
    std::optional<Defaults> defaults;
    std::function<Calendar()> calendar;
  };

  explicit DashboardModel(Services services, QObject* parent = nullptr);

  const std::optional<DashboardInput>& input() const { return input_; }
  const QList<Family>& families() const { return families_; }
  const std::optional<QString>& family() const { return family_; }
  void setFamily(std::optional<QString> slug);
  const std::optional<QString>& error() const { return error_; }
  const std::optional<QDateTime>& updated() const { return updated_; }
  bool loading() const { return loading_; }
  const std::optional<QDateTime>& seen() const { return seen_; }
  const std::optional<QString>& notice() const { return notice_; }
  void setNotice(std::optional<QString> text);
  const QList<Pin>& pins() const { return pins_; }
  void setPins(QList<Pin> pins);
  const std::optional<QString>& bugsNote() const { return bugsNote_; }
  const std::optional<QString>& ideasNote() const { return ideasNote_; }
  // How many loads went out, for the tests of the coalescing.
  int loads() const { return loads_; }

  // Computed on each read from the input, the family, the pins and the time of now.
  std::optional<Dashboard> board() const;
  std::optional<Morning> morning() const;
  QList<PinnedLine> pinned() const;
  QStringList sourceNotes() const;

  // The budgets of the input read again from the defaults (after an edit on the costs screen).
  void rereadBudgets();
  // The pins read again from the defaults; unpinning removes every pin of a reference.
  void rereadPins();
  void unpin(const QString& ref);

  // Coalesced: returns at once while a load runs (one more follows it), otherwise when done.
  QCoro::Task<void> load();
  // Creates in Orvo the missions of the cycle's cards still to create, says how it went in
  // `notice`, then reloads.
  QCoro::Task<void> createMissing();
  // The morning digest is seen up to now.
  void allSeen();

  // The Orvo input read with the client, as of now.
  static QCoro::Task<DashboardInput> gatherWith(PeskClient client);

 signals:
  void inputChanged();
  void familiesChanged();
  void familyChanged();
  void errorChanged();
  void updatedChanged();
  void loadingChanged();
  void seenChanged();
  void noticeChanged();
  void pinsChanged();
  void notesChanged();

 private:
  QCoro::Task<void> once();
  QCoro::Task<std::optional<QList<Bug>>> openBugs();
  QCoro::Task<std::optional<QList<CommunityTopic>>> newIdeas();
  void setError(std::optional<QString> error);
  void setBugsNote(std::optional<QString> note);
  void setIdeasNote(std::optional<QString> note);
  void setLoading(bool loading);
  Defaults defaults() const { return *services_.defaults; }

  Services services_;
  std::optional<DashboardInput> input_;
  QList<Family> families_;
  std::optional<QString> family_;
  std::optional<QString> error_;
  std::optional<QDateTime> updated_;
  bool loading_ = false;
  bool again_ = false;
  std::optional<QDateTime> seen_;
  std::optional<QString> notice_;
  QList<Pin> pins_;
  std::optional<QString> bugsNote_;
  std::optional<QString> ideasNote_;
  int loads_ = 0;
};

}  // namespace veldin
