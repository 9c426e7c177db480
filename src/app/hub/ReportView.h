#pragma once
// The detail of one hub report (a hub bug or idea, or a forum topic): what it says, its
// answers and triage, the Orvo run that works on it, and the way to hand it to an agent. It is
// the bugs screen's pane and, inside a 720 × 760 sheet, what the main window shows for a report
// link. The view keeps its own state value; its decisions are the plain functions below. The
// read-only top is built in ReportHeader, the fix run in ReportFix, the writes in ReportActions.
#include "app/services/HubServices.h"
#include "app/hub/NewRequestForm.h"
#include "app/services/OrvoServices.h"
#include "app/services/OpenRef.h"
#include "app/widgets/SymbolLabel.h"
#include "core/hub/Tessaret.h"
#include "core/orvo/Models.h"
#include "core/reports/Report.h"
#include "kit/Appearance.h"
#include "platform/SecretStore.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace veldin {

class FixSection;
class TessaretSession;

namespace ReportScreen {

// The screen's one status line.
struct Message {
  QString text;
  bool ok = false;
  friend bool operator==(const Message&, const Message&) = default;
};

// "sujet" for an idea, "bug" for everything else.
QString noun(const Report& report);
// The line shown once loading ended when the hub gave no detail.
QString notice(const Report& report);
// The line a write answer leaves; none for a signed-out answer (the session says it then).
std::optional<Message> say(const Report& report, const TessaretAPI::WriteAnswer& answer,
                           const QString& done, const QString& what,
                           const std::optional<QString>& reverted);
// A gravity as the pickers and facts show it: "Haute", "Moyenne".
QString gravityTitle(const std::optional<QString>& gravity);
// The fix-run label by run status (its tone is the run sheet's).
QString fixLabel(const QString& status);
// "Branche x · commit 0123456789"; none when the run names neither.
std::optional<QString> fixRefs(const RunSummary& summary);
// What "Marquer résolu" will do, for the version typed (or "<version>" while empty).
QString resolveCaption(const Report& report, const QString& version);
// The version a fix is marked with, from the product's release state.
QString prefill(const ReleaseInfo& release);
// The run is over and went well: the version field and "Marquer résolu" may show.
bool offersResolve(const Report& report, const RunSummary& summary);
// "« <task> » lancée : pris en charge." and the attachments' note.
QString launchedLine(const QString& taskID, const std::optional<QString>& note);
// The folder of one downloaded attachment below the cache root: a digest of its identifier,
// so that an identifier from outside never names a path.
QString attachmentFolder(const QString& root, const QString& attachmentID);
// Whether a saved attachment opens in its application (images, PDF, plain text); other types
// show their folder.
bool opensDirectly(const QString& path);

}  // namespace ReportScreen

class ReportView final : public QWidget, public qim::Themed {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReportView)
 public:
  // Awaited after a change the presenter's list must see (a launch, a report marked resolved).
  using Changed = std::function<QCoro::Task<void>()>;

  struct Services {
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
    OrvoServices orvo;
    // Opens a saved file or folder with the desktop's application.
    std::function<bool(const QString& path)> openFile;
    // Where downloaded attachments go; the per-user cache folder when empty.
    QString cacheFolder;
    // Shows the run sheet; `closed` is called when it closes. A RunView over this view by default.
    std::function<void(QWidget* parent, const QString& runID, std::function<void()> closed)> showRun;
    // Presents the new-request form for the report; the form over this view by default.
    std::function<void(ReportView* view, const Report& report)> ask;
    std::function<void(const QString& text)> copy;  // the clipboard by default
  };

  struct State {
    Report report;
    bool loading = true;
    QString reply;
    bool replyInternal = false;
    std::optional<ReportScreen::Message> message;
    bool busy = false;
    bool asking = false;
    std::optional<RunLink> runID;
    std::optional<RunSummary> fix;
    QString version;
  };

  ReportView(Report report, bool isSheet, Changed changed, Services services,
             QWidget* parent = nullptr);
  ~ReportView() override;

  // What the new-request form is given: these services' Orvo, hub session, keychain and send.
  static NewRequestForm::Services requestServices(const Services& services);

  // The report inside a window-modal 720 × 760 sheet with "Fermer".
  static QDialog* sheet(Report report, Services services, QWidget* parent);

  const State& state() const { return state_; }
  bool isSheet() const { return isSheet_; }

  // The loading task: the detail, then the fix run; ends the loading state.
  QCoro::Task<void> load();
  QCoro::Task<void> refresh();
  QCoro::Task<void> loadFix();
  QCoro::Task<void> followFix();
  QCoro::Task<void> sendReply();
  QCoro::Task<void> saveState(std::optional<QString> status, std::optional<QString> gravity);
  QCoro::Task<void> markResolved();
  QCoro::Task<void> open(Report::Attachment attachment);
  // What the new-request form calls after a launch.
  QCoro::Task<void> launched(QString taskID, QString runID, std::optional<QString> note);

  void setReply(const QString& text);
  void setVersion(const QString& text);
  void setAppearance(const qim::Appearance& appearance) override;

 signals:
  void stateChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void buildActions(QVBoxLayout* column);
  void buildReply(QVBoxLayout* column);
  void buildTriage(QVBoxLayout* column);
  void render();
  void renderTop();
  void renderActions();
  void setFix(std::optional<RunSummary> fix);
  void openRun(const QString& runID);
  void openLink(const QUrl& url);
  QCoro::Task<std::optional<QString>> token();
  SendFunction send() const;
  void signOut();

  State state_;
  bool isSheet_ = false;
  Changed changed_;
  Services services_;
  bool started_ = false;
  bool hasToken_ = false;
  QString following_;      // the run the follow loop polls
  quint64 followGen_ = 0;  // a new run outdates the running loop
  quint64 fixGen_ = 0;     // of overlapping fix look-ups the last started wins

  QVBoxLayout* top_ = nullptr;  // header, facts, notice and content: rebuilt from the report
  QPushButton* ask_ = nullptr;
  FixSection* fix_ = nullptr;
  QPlainTextEdit* replyEdit_ = nullptr;
  QCheckBox* internal_ = nullptr;
  QPushButton* send_ = nullptr;
  QLabel* replyCaption_ = nullptr;
  QWidget* stateRow_ = nullptr;
  QComboBox* status_ = nullptr;
  QLineEdit* forumVersion_ = nullptr;
  QComboBox* gravity_ = nullptr;
  SymbolLabel* message_ = nullptr;
  bool syncing_ = false;
};

}  // namespace veldin
