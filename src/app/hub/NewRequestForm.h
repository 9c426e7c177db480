#pragma once
// The sheet "Nouvelle demande": a hub report, or a request another family app sent, turned into
// an agent request that Orvo runs at once. The user picks the project, the agent, the priority
// and who does the work, edits the instructions, attaches files dropped or pasted on them, and
// launches it. The sheet keeps its own state; only the worker last chosen outlives it.
#include "app/services/HubServices.h"
#include "app/services/OrvoServices.h"
#include "core/base/Http.h"
#include "core/orvo/Models.h"
#include "core/reports/Report.h"
#include "core/reports/RequestLink.h"
#include "core/reports/Requests.h"
#include "kit/Appearance.h"
#include "platform/SecretStore.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace veldin {

class TessaretSession;

class NewRequestForm final : public QDialog, public qim::Themed {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(NewRequestForm)
 public:
  // Where the request comes from: a hub bug or idea or a forum topic, or a request link.
  struct Origin {
    std::variant<Report, RequestLink> value;
    static Origin report(Report report) { return Origin{std::move(report)}; }
    static Origin link(RequestLink link) { return Origin{std::move(link)}; }
    const Report* asReport() const { return std::get_if<Report>(&value); }
    const RequestLink* asLink() const { return std::get_if<RequestLink>(&value); }
  };

  // Awaited once after a successful launch, the sheet already closed: the task, the run, and
  // what became of the attachments.
  using Callback = std::function<QCoro::Task<void>(QString taskID, QString runID, std::optional<QString> note)>;

  struct Services {
    OrvoServices orvo;                   // the Orvo client, the clock, the defaults
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
    QString captures;                    // `captures()` when empty
  };

  struct State {
    QList<Project> projects;
    std::optional<TaskRequest> request;
    std::optional<QString> error;
    bool launching = false;
    std::optional<RequestTemplate> chosen;  // the template shown as selected
    bool dropping = false;
  };

  // What a drop or a paste brought: the local files it names, else an image.
  struct Dropped {
    QStringList files;
    QImage image;
    static Dropped of(const QMimeData* data);
    bool isEmpty() const { return files.isEmpty() && image.isNull(); }
  };

  // The user-defaults key of the worker last chosen.
  static constexpr auto workerKey = "requestWorker";
  // The most a dropped file may weigh.
  static constexpr qint64 maxFileSize = RequestFiles::maxSize;

  NewRequestForm(Origin origin, Callback launched, Services services, QWidget* parent = nullptr);
  ~NewRequestForm() override;

  // Where screenshots and attached files are kept: "Captures" in the per-user data folder.
  static QString captures();

  const Origin& origin() const { return origin_; }
  const State& state() const { return state_; }
  QString lastWorker() const;
  // "Lancer" may be pressed.
  bool canLaunch() const;

  // The headline over the instructions, and the strip's line while nothing is attached.
  static QString headline(const Origin& origin);
  static QString emptyStrip(const Origin& origin);

  // Reads the projects and builds the request from the origin; run once when first shown.
  QCoro::Task<void> prepare();
  // Applies a template to the request (role, priority, the wanted result).
  void choose(RequestTemplate chosen);
  // The files and the image of a drop or a paste, kept for the request in that order.
  QCoro::Task<void> take(Dropped dropped);
  // Keeps one attachment's bytes under a file name in the folder of the request `ref`.
  void keep(const QByteArray& data, const QString& name, const QString& ref);
  // Takes the file out of the attachments; the file itself stays.
  void remove(const QString& path);
  // Creates and starts the Orvo task; for a report, takes it in charge on the hub and sends the
  // allowed images to a hub bug. Closes the sheet, then awaits `launched`.
  QCoro::Task<void> launch();

  void setAppearance(const qim::Appearance& appearance) override;
  // Refused while a launch runs: it ends by closing the sheet itself.
  void reject() override;

 signals:
  void stateChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class Editor;

  void build();
  void render();
  void renderFields();
  void renderStrip();
  void setDropping(bool dropping);
  void added(const std::optional<QString>& path, const std::optional<QString>& error);
  void setError(std::optional<QString> error);
  QString folder() const;

  Origin origin_;
  Callback launched_;
  Services services_;
  State state_;
  bool started_ = false;
  bool syncing_ = false;
  int taking_ = 0;  // drops and pastes whose files are still being kept

  QProgressBar* busy_ = nullptr;
  QWidget* fields_ = nullptr;
  QList<QPushButton*> templates_;
  QLabel* headline_ = nullptr;
  Editor* editor_ = nullptr;
  QWidget* strip_ = nullptr;
  QHBoxLayout* stripRow_ = nullptr;
  QComboBox* project_ = nullptr;
  QComboBox* role_ = nullptr;
  QComboBox* priority_ = nullptr;
  QComboBox* worker_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* launch_ = nullptr;
};

}  // namespace veldin
