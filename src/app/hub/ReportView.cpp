#include "app/hub/ReportView.h"

#include "app/hub/NewRequestForm.h"
#include "app/orvo/RunView.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Palette.h"
#include "core/base/Backoff.h"
#include "core/base/Fr.h"
#include "core/base/Text.h"
#include "core/hub/Bugs.h"
#include "core/hub/FixLoop.h"
#include "core/hub/Forvale.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/reports/Attachments.h"
#include "core/reports/PrivateFiles.h"
#include "core/reports/ReportWrites.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace veldin {

using TessaretAPI::WriteAnswer;

namespace ReportScreen {

namespace {

// Blank means empty once spaces and tabs (not line breaks) are gone.
std::optional<QString> nilIfBlank(const QString& text) {
  if (Text::trimHorizontal(text).isEmpty()) return std::nullopt;
  return text;
}

bool isTracker(const Report& report) { return report.ref.source == ReportRef::Source::tracker; }

}  // namespace

QString noun(const Report& report) {
  return report.type == QLatin1String("idee") ? QStringLiteral("sujet") : QStringLiteral("bug");
}

QString notice(const Report& report) {
  return QStringLiteral("Tessaret n’a pas donné le détail de ce ") + noun(report) +
         QStringLiteral(" : la fiche garde ce que la liste sait.");
}

std::optional<Message> say(const Report& report, const WriteAnswer& answer, const QString& done,
                           const QString& what, const std::optional<QString>& reverted) {
  const QString tail = reverted ? QStringLiteral(" ") + *reverted : QString();
  switch (answer.kind) {
    case WriteAnswer::Kind::done:
      return Message{done, true};
    case WriteAnswer::Kind::missing:
      return Message{QStringLiteral("Tessaret ne sait pas encore enregistrer ") + what +
                         QStringLiteral(" pour ce ") + noun(report) +
                         QStringLiteral(". Rien n’a été envoyé.") + tail,
                     false};
    case WriteAnswer::Kind::signedOut:
      return std::nullopt;
    case WriteAnswer::Kind::failed:
      return Message{QStringLiteral("Tessaret ne répond pas. Réessaie dans un moment.") + tail, false};
    case WriteAnswer::Kind::refused:
      if (Forvale::notices().contains(answer.text)) return Message{answer.text + tail, false};
      return Message{QStringLiteral("Tessaret a refusé : ") + answer.text + QStringLiteral(".") + tail, false};
  }
  return std::nullopt;
}

QString gravityTitle(const std::optional<QString>& gravity) {
  return Text::capitalized(Bug::gravityLabel(gravity.value_or(QStringLiteral("medium"))));
}

QString fixLabel(const QString& status) {
  switch (RunSheet::tone(status)) {
    case RunSheet::Tone::going: return QStringLiteral("Orvo y travaille");
    case RunSheet::Tone::failure: return QStringLiteral("Le run a échoué");
    case RunSheet::Tone::done:
    case RunSheet::Tone::plain: break;
  }
  return QStringLiteral("Le run a réussi");
}

std::optional<QString> fixRefs(const RunSummary& summary) {
  QStringList parts;
  if (const auto branch = summary.workBranch()) parts << QStringLiteral("Branche ") + *branch;
  if (const auto commit = summary.workCommit()) parts << QStringLiteral("commit ") + commit->left(10);
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" · "));
}

QString resolveCaption(const Report& report, const QString& version) {
  const QString v = Text::trimHorizontal(version).isEmpty() ? QStringLiteral("<version>") : version;
  return QStringLiteral("Ajoute le commentaire « ") + Report::fixedNote(v) +
         QStringLiteral(" » et passe le ") + noun(report) + QStringLiteral(" à « ") +
         Report::statusLabel(report.resolvedStatus()) + QStringLiteral(" »") +
         (isTracker(report) ? QStringLiteral(" : la personne est prévenue.") : QStringLiteral("."));
}

QString prefill(const ReleaseInfo& release) {
  if (!release.bumped && !release.released.isEmpty()) return release.next;
  return release.version;
}

bool offersResolve(const Report& report, const RunSummary& summary) {
  return RunSheet::tone(summary.run.status) == RunSheet::Tone::done && report.isOpen();
}

QString launchedLine(const QString& taskID, const std::optional<QString>& note) {
  QString line = QStringLiteral("« ") + taskID + QStringLiteral(" » lancée : pris en charge.");
  if (note) line += QStringLiteral(" ") + *note;
  return line;
}

QString attachmentFolder(const QString& root, const QString& attachmentID) {
  const QByteArray digest =
      QCryptographicHash::hash(attachmentID.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  return QDir(root).filePath(QStringLiteral("veldin-attachments/") + QString::fromLatin1(digest));
}

bool opensDirectly(const QString& path) {
  static const QStringList direct{
      QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),      QStringLiteral("image/gif"),
      QStringLiteral("image/webp"), QStringLiteral("image/bmp"),       QStringLiteral("image/tiff"),
      QStringLiteral("image/heic"), QStringLiteral("application/pdf"), QStringLiteral("text/plain")};
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  return direct.contains(type.name());
}

}  // namespace ReportScreen

using namespace ReportScreen;

namespace {

QColor toneColor(RunSheet::Tone tone) {
  switch (tone) {
    case RunSheet::Tone::going: return Palette::orange();
    case RunSheet::Tone::failure: return QColor(0xD7, 0x2E, 0x2E);
    case RunSheet::Tone::done:
    case RunSheet::Tone::plain: break;
  }
  return QColor(0x2E, 0x9E, 0x4F);
}

// The symbol beside the fix's state, drawn in the state's colour.
QString toneSymbol(RunSheet::Tone tone) {
  switch (tone) {
    case RunSheet::Tone::going: return QStringLiteral("hourglass");
    case RunSheet::Tone::failure: return QStringLiteral("xmark.circle.fill");
    case RunSheet::Tone::done:
    case RunSheet::Tone::plain: break;
  }
  return QStringLiteral("checkmark.circle.fill");
}

// Text from outside, never read as markup.
QLabel* plain(const QString& text, QWidget* parent = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* headline(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  QFont f = label->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.05);
  label->setFont(f);
  return label;
}

QVBoxLayout* block(QVBoxLayout* parent, const QString& title, int spacing = 6) {
  auto* box = new QVBoxLayout;
  box->setSpacing(spacing);
  box->addWidget(headline(title));
  parent->addLayout(box);
  return box;
}

bool isWeb(const QUrl& url) {
  return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QFont mono(const QFont& base, double scale) {
  QFont f(QStringLiteral("monospace"));
  f.setStyleHint(QFont::Monospace);
  f.setPointSizeF(base.pointSizeF() * scale);
  return f;
}

}  // namespace

namespace {

// The launched request's hand-over to the report, unless the report is gone by then.
QCoro::Task<void> handOver(QPointer<ReportView> view, QString taskID, QString runID, std::optional<QString> note) {
  if (!view) co_return;
  co_await view->launched(taskID, runID, note);
}

}  // namespace

NewRequestForm::Services ReportView::requestServices(const Services& services) {
  NewRequestForm::Services s;
  s.orvo = services.orvo;
  s.session = services.session;
  s.secrets = services.secrets;
  s.send = services.send ? services.send : TessaretAPI::urlSession();
  return s;
}

ReportView::ReportView(Report report, bool isSheet, Changed changed, Services services, QWidget* parent)
    : QWidget(parent), isSheet_(isSheet), changed_(std::move(changed)), services_(std::move(services)) {
  state_.report = std::move(report);
  if (!services_.session) services_.session = &TessaretSession::shared();
  if (!services_.secrets) services_.secrets = SecretStore::shared();
  if (!services_.openFile)
    services_.openFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  if (services_.cacheFolder.isEmpty())
    services_.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (!services_.copy)
    services_.copy = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
  if (!services_.showRun) {
    const OrvoServices orvo = services_.orvo;
    services_.showRun = [orvo](QWidget* parent, const QString& runID, std::function<void()> closed) {
      auto* sheet = new RunView(runID, orvo, parent);
      sheet->setAttribute(Qt::WA_DeleteOnClose);
      sheet->setWindowModality(Qt::WindowModal);
      QObject::connect(sheet, &QDialog::finished, sheet, [closed] { closed(); });
      sheet->show();
    };
  }
  if (!services_.ask) {
    services_.ask = [](ReportView* view, const Report& report) {
      QPointer<ReportView> self(view);
      auto* form = new NewRequestForm(
          NewRequestForm::Origin::report(report),
          [self](QString taskID, QString runID, std::optional<QString> note) {
            return handOver(self, std::move(taskID), std::move(runID), std::move(note));
          },
          requestServices(view->services_), view);
      form->setAttribute(Qt::WA_DeleteOnClose);
      QObject::connect(form, &QDialog::rejected, view, [self] {
        if (self) self->state_.asking = false;
      });
      form->show();
    };
  }
  setObjectName(QStringLiteral("reportView"));
  setAccessibleName(QStringLiteral("Fiche"));
  build();
  connect(services_.session, &TessaretSession::signedInChanged, this, &ReportView::renderActions);
  connect(services_.session, &TessaretSession::nameChanged, this, &ReportView::renderActions);
  render();
}

ReportView::~ReportView() = default;

QDialog* ReportView::sheet(Report report, Services services, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("reportSheet"));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setWindowTitle(report.title);
  dialog->resize(720, 760);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ReportView(std::move(report), true, {}, std::move(services), dialog));
  return dialog;
}

SendFunction ReportView::send() const {
  return services_.send ? services_.send : TessaretAPI::urlSession();
}

QCoro::Task<std::optional<QString>> ReportView::token() {
  QPointer<ReportView> self(this);
  auto token = co_await TessaretSession::token(services_.secrets);
  if (!self) co_return std::nullopt;
  const bool had = hasToken_;
  hasToken_ = token.has_value();
  if (had != hasToken_) renderTop();
  co_return token;
}

void ReportView::signOut() { services_.session->signOut(TessaretAPI::reconnect()); }

void ReportView::setReply(const QString& text) {
  if (replyEdit_->toPlainText() != text) replyEdit_->setPlainText(text);
  state_.reply = text;
}

void ReportView::setVersion(const QString& text) {
  state_.version = text;
  renderActions();
}

void ReportView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  load();
}

// --- Loading ---------------------------------------------------------------------------------

QCoro::Task<void> ReportView::load() {
  QPointer<ReportView> self(this);
  started_ = true;
  co_await refresh();
  if (!self) co_return;
  co_await loadFix();
  if (!self) co_return;
  state_.loading = false;
  render();
}

QCoro::Task<void> ReportView::refresh() {
  QPointer<ReportView> self(this);
  const auto token = co_await this->token();
  if (!self || !token) co_return;
  const auto answer = co_await TessaretAPI::detail(state_.report, *token, send());
  if (!self) co_return;
  switch (answer.kind) {
    case TessaretAPI::Answer<Report>::Kind::ok:
      // The detail replaces the report, except for its reference (a detail never moves it).
      if (answer.value->ref == state_.report.ref) state_.report = *answer.value;
      render();
      break;
    case TessaretAPI::Answer<Report>::Kind::signedOut:
      signOut();
      break;
    case TessaretAPI::Answer<Report>::Kind::unavailable:
      break;
  }
}

// --- Fix run ---------------------------------------------------------------------------------

void ReportView::setFix(std::optional<RunSummary> fix) {
  state_.fix = std::move(fix);
  renderActions();
  // The follow loop is keyed by the run: another run restarts it, the same run keeps it.
  const QString id = state_.fix ? state_.fix->run.runID : QString();
  if (id != following_) {
    following_ = id;
    ++followGen_;
    if (!id.isEmpty()) followFix();
  }
}

QCoro::Task<void> ReportView::loadFix() {
  QPointer<ReportView> self(this);
  const quint64 gen = ++fixGen_;
  std::optional<PeskClient> client;
  try {
    client.emplace(services_.orvo.client());
  } catch (...) {
    co_return;
  }
  std::optional<RunSummary> fix;
  try {
    fix = co_await Pesk::lastRun(*client, state_.report.ref);
  } catch (...) {
    fix.reset();
  }
  if (!self || gen != fixGen_) co_return;
  setFix(fix);
  if (!state_.fix || !state_.version.isEmpty()) co_return;
  std::optional<ReleaseInfo> release;
  try {
    const QList<Project> projects = co_await Pesk::projects(*client);
    if (!self || gen != fixGen_) co_return;
    const auto project = state_.report.projectIn(projects);
    if (!project) co_return;
    release = co_await Pesk::release(*client, project->id);
  } catch (...) {
    co_return;
  }
  if (!self || gen != fixGen_ || !release || !state_.version.isEmpty()) co_return;
  state_.version = prefill(*release);
  renderActions();
}

QCoro::Task<void> ReportView::followFix() {
  QPointer<ReportView> self(this);
  const quint64 gen = followGen_;
  std::optional<PeskClient> client;
  try {
    client.emplace(services_.orvo.client());
  } catch (...) {
    co_return;
  }
  if (!state_.fix) co_return;
  RunSummary current = *state_.fix;
  const auto sleep = services_.orvo.sleep;
  Backoff backoff(5, 30);
  bool changed = true;
  while (RunSheet::tone(current.run.status) == RunSheet::Tone::going) {
    const double wait = backoff.next(changed);
    co_await sleep(std::chrono::milliseconds(qint64(wait * 1000)));
    if (!self || gen != followGen_) co_return;
    std::optional<RunSummary> latest;
    try {
      latest = co_await Pesk::runSummary(*client, current.run.runID);
    } catch (...) {
      latest.reset();
    }
    // An answer for a run the screen no longer follows is dropped.
    if (!self || gen != followGen_ || !state_.fix) co_return;
    if (!latest) latest = state_.fix;
    changed = *latest != *state_.fix;
    state_.fix = latest;
    if (changed) renderActions();
    current = *state_.fix;
  }
}

// --- Writes ----------------------------------------------------------------------------------

QCoro::Task<void> ReportView::sendReply() {
  QPointer<ReportView> self(this);
  // What is sent is what the editor held when the user asked.
  const QString text = state_.reply.trimmed();
  const bool internal = state_.replyInternal;
  const auto token = co_await this->token();
  if (!self || !token || state_.busy || text.isEmpty()) co_return;
  state_.busy = true;
  renderActions();
  const WriteAnswer answer = co_await TessaretAPI::reply(state_.report.ref, text, internal, *token, send());
  if (!self) co_return;
  if (answer.kind == WriteAnswer::Kind::done) {
    // Text typed while the answer went out stays in the editor.
    if (state_.reply.trimmed() == text) setReply(QString());
    Report::Comment comment;
    comment.author = services_.session->name().value_or(QStringLiteral("Moi"));
    comment.body = text;
    comment.created = services_.orvo.clock();
    comment.isInternal = internal;
    state_.report.comments.append(comment);
    renderTop();
    co_await refresh();
    if (!self) co_return;
  }
  const auto line = say(state_.report, answer,
                        internal ? QStringLiteral("Note ajoutée.") : QStringLiteral("Réponse envoyée."),
                        QStringLiteral("les réponses"), std::nullopt);
  if (answer.kind == WriteAnswer::Kind::signedOut) signOut();
  state_.message = line;
  state_.busy = false;
  render();
}

QCoro::Task<void> ReportView::saveState(std::optional<QString> status, std::optional<QString> gravity) {
  QPointer<ReportView> self(this);
  const auto token = co_await this->token();
  if (!self || !token || state_.busy) co_return;
  Report& report = state_.report;
  const std::optional<QString> newStatus =
      status && *status != report.status ? status : std::nullopt;
  const std::optional<QString> newGravity =
      gravity && (!report.gravity || *gravity != *report.gravity) ? gravity : std::nullopt;
  if (!newStatus && !newGravity) {
    renderActions();
    co_return;
  }
  const QString version = Text::trimHorizontal(state_.version);
  if (newStatus && report.needsVersion(*newStatus) && version.isEmpty()) {
    state_.message = Message{QStringLiteral("Indique d’abord la version qui corrige (champ « Version »), "
                                            "puis choisis « Corrigé ». Rien n’a été envoyé."),
                             false};
    renderActions();
    co_return;
  }
  state_.busy = true;
  const QString previousStatus = report.status;
  const std::optional<QString> previousGravity = report.gravity;
  if (newStatus) report.status = *newStatus;
  if (newGravity) report.gravity = *newGravity;
  render();
  const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const ReportRef ref = report.ref;
  const WriteAnswer answer = co_await TessaretAPI::update(ref, newStatus, newGravity, version, key, *token, send());
  if (!self) co_return;
  std::optional<QString> reverted;
  if (answer.kind == WriteAnswer::Kind::done) {
    if (changed_) co_await changed_();
    if (!self) co_return;
  } else {
    state_.report.status = previousStatus;
    state_.report.gravity = previousGravity;
    reverted = newStatus ? QStringLiteral("Statut remis à « ") + Report::statusLabel(previousStatus) + QStringLiteral(" ».")
                         : QStringLiteral("Gravité remise à « ") + gravityTitle(previousGravity) + QStringLiteral(" ».");
  }
  const QString done = newStatus && *newStatus == QLatin1String("resolved") &&
                               state_.report.ref.source == ReportRef::Source::tracker
                           ? QStringLiteral("Enregistré : la personne est prévenue.")
                           : QStringLiteral("Enregistré dans Tessaret.");
  if (answer.kind == WriteAnswer::Kind::signedOut) signOut();
  state_.message = say(state_.report, answer, done, QStringLiteral("les changements d’état"), reverted);
  state_.busy = false;
  render();
}

QCoro::Task<void> ReportView::markResolved() {
  QPointer<ReportView> self(this);
  const auto token = co_await this->token();
  if (!self || !token || state_.busy) co_return;
  const QString v = Text::trimHorizontal(state_.version);
  if (v.isEmpty()) co_return;
  state_.busy = true;
  renderActions();
  const WriteAnswer answer = co_await TessaretAPI::markResolved(state_.report, v, *token, send());
  if (!self) co_return;
  if (answer.kind == WriteAnswer::Kind::done) {
    co_await refresh();
    if (!self) co_return;
    if (changed_) co_await changed_();
    if (!self) co_return;
  }
  const QString done = state_.report.ref.source == ReportRef::Source::community
                           ? QStringLiteral("Corrigé dans ") + v + QStringLiteral(".")
                           : QStringLiteral("Résolu dans ") + v + QStringLiteral(" : la personne est prévenue.");
  if (answer.kind == WriteAnswer::Kind::signedOut) signOut();
  state_.message = say(state_.report, answer, done, QStringLiteral("les changements d’état"), std::nullopt);
  state_.busy = false;
  render();
}

QCoro::Task<void> ReportView::open(Report::Attachment attachment) {
  QPointer<ReportView> self(this);
  const auto token = co_await this->token();
  if (!self || !token) co_return;
  const TessaretAPI::Download download = co_await TessaretAPI::download(attachment, *token, send());
  if (!self) co_return;
  if (download.answer.kind == WriteAnswer::Kind::signedOut) {
    signOut();
    state_.message = Message{TessaretAPI::reconnect(), false};
    renderActions();
    co_return;
  }
  if (!download.data) {
    state_.message = Message{QStringLiteral("Tessaret n’a pas donné « ") + attachment.name +
                                 QStringLiteral(" ». Réessaie dans un moment."),
                             false};
    renderActions();
    co_return;
  }
  const QString folder = attachmentFolder(services_.cacheFolder, attachment.id);
  Report::Attachment named = attachment;
  if (!nilIfBlank(named.name)) named.name = QStringLiteral("fichier");
  QString path;
  try {
    path = BugFiles::saveDownload(named, *download.data, folder);
    // The cleaned name keeps the file in its own folder; checked all the same.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
      throw FileError(QString());
  } catch (...) {
    state_.message = Message{QStringLiteral("Veldin n’a pas pu enregistrer « ") + attachment.name +
                                 QStringLiteral(" »."),
                             false};
    renderActions();
    co_return;
  }
  services_.openFile(opensDirectly(path) ? path : folder);
}

QCoro::Task<void> ReportView::launched(QString taskID, QString runID, std::optional<QString> note) {
  QPointer<ReportView> self(this);
  state_.asking = false;
  co_await services_.orvo.sleep(std::chrono::milliseconds(400));
  if (!self) co_return;
  openRun(runID);
  state_.message = Message{launchedLine(taskID, note), true};
  renderActions();
  co_await loadFix();
  if (!self) co_return;
  co_await refresh();
  if (!self) co_return;
  if (changed_) co_await changed_();
}

void ReportView::openRun(const QString& runID) {
  state_.runID = RunLink{runID};
  QPointer<ReportView> self(this);
  services_.showRun(this, runID, [self] {
    if (!self) return;
    self->state_.runID.reset();
    self->loadFix();
  });
}

void ReportView::openLink(const QUrl& url) {
  if (isWeb(url)) services_.orvo.openLink(url);
}

// --- Layout ----------------------------------------------------------------------------------

void ReportView::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("reportPage"));
  page->setMaximumWidth(720);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);
  top_ = new QVBoxLayout;
  top_->setSpacing(16);
  column->addLayout(top_);

  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  column->addWidget(line);

  // Actions.
  ask_ = new QPushButton(QStringLiteral("Nouvelle demande…"));
  ask_->setObjectName(QStringLiteral("askButton"));
  ask_->setAccessibleName(ask_->text());
  Icons::set(ask_, QStringLiteral("paperplane"));
  ask_->setDefault(false);
  connect(ask_, &QPushButton::clicked, this, [this] {
    if (!services_.ask) return;
    state_.asking = true;
    services_.ask(this, state_.report);
  });
  auto* askRow = new QHBoxLayout;
  askRow->addWidget(ask_);
  askRow->addStretch();
  column->addLayout(askRow);

  fixBlock_ = new QWidget;
  {
    auto* box = new QVBoxLayout(fixBlock_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    box->addWidget(headline(QStringLiteral("Correction")));
    auto* stateRow = new QHBoxLayout;
    fixIcon_ = new QLabel;
    fixIcon_->setObjectName(QStringLiteral("fixIcon"));
    stateRow->addWidget(fixIcon_);
    fixState_ = new QLabel;
    fixState_->setObjectName(QStringLiteral("fixState"));
    stateRow->addWidget(fixState_);
    stateRow->addStretch();
    auto* see = new QPushButton(QStringLiteral("Voir le run"));
    see->setObjectName(QStringLiteral("seeRun"));
    see->setAccessibleName(see->text());
    connect(see, &QPushButton::clicked, this, [this] {
      if (state_.fix) openRun(state_.fix->run.runID);
    });
    stateRow->addWidget(see);
    box->addLayout(stateRow);
    fixRefs_ = plain(QString());
    fixRefs_->setFont(mono(font(), 0.95));
    box->addWidget(fixRefs_);
    fixSummary_ = plain(QString());
    Tint::set(fixSummary_, Tint::secondary);
    box->addWidget(fixSummary_);
    resolveRow_ = new QWidget;
    auto* resolveBox = new QVBoxLayout(resolveRow_);
    resolveBox->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Version")));
    fixVersion_ = new QLineEdit;
    fixVersion_->setObjectName(QStringLiteral("fixVersion"));
    fixVersion_->setAccessibleName(QStringLiteral("Corrigé dans la version"));
    fixVersion_->setPlaceholderText(QStringLiteral("0.0.0"));
    fixVersion_->setFixedWidth(90);
    connect(fixVersion_, &QLineEdit::textEdited, this, &ReportView::setVersion);
    row->addWidget(fixVersion_);
    resolve_ = new QPushButton(QStringLiteral("Marquer résolu"));
    resolve_->setObjectName(QStringLiteral("markResolved"));
    resolve_->setAccessibleName(resolve_->text());
    connect(resolve_, &QPushButton::clicked, this, [this] { markResolved(); });
    row->addWidget(resolve_);
    row->addStretch();
    resolveBox->addLayout(row);
    resolveCaption_ = plain(QString());
    Tint::set(resolveCaption_, Tint::secondary);
    resolveBox->addWidget(resolveCaption_);
    box->addWidget(resolveRow_);
  }
  column->addWidget(fixBlock_);

  {
    auto* box = block(column, QStringLiteral("Répondre"));
    replyEdit_ = new QPlainTextEdit;
    replyEdit_->setObjectName(QStringLiteral("reply"));
    replyEdit_->setAccessibleName(QStringLiteral("Réponse"));
    replyEdit_->setMinimumHeight(70);
    replyEdit_->setMaximumHeight(140);
    connect(replyEdit_, &QPlainTextEdit::textChanged, this, [this] {
      state_.reply = replyEdit_->toPlainText();
      renderActions();
    });
    box->addWidget(replyEdit_);
    auto* row = new QHBoxLayout;
    internal_ = new QCheckBox(QStringLiteral("Note interne"));
    internal_->setObjectName(QStringLiteral("internalNote"));
    internal_->setAccessibleName(internal_->text());
    internal_->setToolTip(QStringLiteral("Une note interne : la personne qui l’a signalé ne la voit pas."));
    connect(internal_, &QCheckBox::toggled, this, [this](bool on) {
      state_.replyInternal = on;
      renderActions();
    });
    row->addWidget(internal_);
    row->addStretch();
    send_ = new QPushButton;
    send_->setObjectName(QStringLiteral("sendReply"));
    connect(send_, &QPushButton::clicked, this, [this] { sendReply(); });
    row->addWidget(send_);
    box->addLayout(row);
    replyCaption_ = plain(QString());
    Tint::set(replyCaption_, Tint::secondary);
    box->addWidget(replyCaption_);
  }

  {
    auto* box = block(column, QStringLiteral("État"));
    stateRow_ = new QWidget;
    auto* row = new QHBoxLayout(stateRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Statut")));
    status_ = new QComboBox;
    status_->setObjectName(QStringLiteral("statusPicker"));
    status_->setAccessibleName(QStringLiteral("Statut"));
    connect(status_, &QComboBox::activated, this, [this](int index) {
      if (syncing_) return;
      saveState(status_->itemData(index).toString(), std::nullopt);
    });
    row->addWidget(status_);
    forumVersion_ = new QLineEdit;
    forumVersion_->setObjectName(QStringLiteral("forumVersion"));
    forumVersion_->setAccessibleName(QStringLiteral("Corrigé dans la version"));
    forumVersion_->setPlaceholderText(QStringLiteral("0.0.0"));
    forumVersion_->setFixedWidth(90);
    connect(forumVersion_, &QLineEdit::textEdited, this, &ReportView::setVersion);
    row->addWidget(forumVersion_);
    auto* gravityLabel = new QLabel(QStringLiteral("Gravité"));
    gravityLabel->setObjectName(QStringLiteral("gravityLabel"));
    row->addWidget(gravityLabel);
    gravity_ = new QComboBox;
    gravity_->setObjectName(QStringLiteral("gravityPicker"));
    gravity_->setAccessibleName(QStringLiteral("Gravité"));
    for (const QString& g : Bug::gravities()) gravity_->addItem(gravityTitle(g), g);
    connect(gravity_, &QComboBox::activated, this, [this](int index) {
      if (syncing_) return;
      saveState(std::nullopt, gravity_->itemData(index).toString());
    });
    row->addWidget(gravity_);
    row->addStretch();
    box->addWidget(stateRow_);
  }

  message_ = new SymbolLabel(nullptr, true);
  message_->setObjectName(QStringLiteral("statusLine"));
  message_->setFont(styleFont(TextStyle::callout));
  message_->textLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setAccessibleName(QStringLiteral("Message"));
  column->addWidget(message_);
  column->addStretch();

  scroll->setWidget(page);
  outer->addWidget(scroll);

  if (isSheet_) {
    auto* bar = Layouts::bar({12, 12, 12, 12});
    bar->addStretch();
    auto* close = new QPushButton(QStringLiteral("Fermer"));
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setAccessibleName(close->text());
    connect(close, &QPushButton::clicked, this, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->reject();
      else window()->close();
    });
    bar->addWidget(close);
    outer->addLayout(bar);
  }
}

// Every colour of the sheet is taken from the look through Tint, which follows a change of look.
void ReportView::setAppearance(const qim::Appearance&) {}

void ReportView::render() {
  renderTop();
  renderActions();
}

void ReportView::renderTop() {
  Layouts::clear(top_);
  const Report& r = state_.report;
  const QTimeZone zone = QTimeZone::systemTimeZone();
  const QDateTime now = services_.orvo.clock();
  auto dim = [](QLabel* label) { Tint::set(label, Tint::secondary); };

  // Header.
  auto* header = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  auto* kind = new QLabel(r.kindLabel());
  kind->setObjectName(QStringLiteral("kind"));
  QFont kf = kind->font();
  kf.setBold(true);
  kf.setPointSizeF(kf.pointSizeF() * 0.85);
  kind->setFont(kf);
  Tint::set(kind, r.type == QLatin1String("idee") ? Tint::Pick(Tint::orange) : Tint::fixed(QColor(0xD7, 0x2E, 0x2E)));
  titles->addWidget(kind);
  auto* title = plain(r.title);
  title->setObjectName(QStringLiteral("title"));
  title->setAccessibleName(QStringLiteral("Titre"));
  QFont tf = title->font();
  tf.setBold(true);
  tf.setPointSizeF(tf.pointSizeF() * 1.45);
  title->setFont(tf);
  titles->addWidget(title);
  if (!r.project.isEmpty()) {
    auto* product = plain(r.project);
    dim(product);
    titles->addWidget(product);
  }
  header->addLayout(titles, 1);
  if (state_.loading) {
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("loading"));
    busy->setRange(0, 0);
    busy->setFixedWidth(60);
    busy->setTextVisible(false);
    header->addWidget(busy, 0, Qt::AlignTop);
  }
  QToolButton* more = moreButton(nullptr, QStringLiteral("moreActions"), QStringLiteral("Plus d’actions"), nullptr);
  auto* menu = new QMenu(more);
  if (r.tessaretURL) {
    const QUrl u = *r.tessaretURL;
    menu->addAction(QStringLiteral("Ouvrir dans Tessaret"), this, [this, u] { openLink(u); });
  }
  if (r.url) {
    const QUrl u = *r.url;
    menu->addAction(QStringLiteral("Ouvrir la page"), this, [this, u] { openLink(u); });
  }
  const QString tag = r.ref.tag();
  menu->addAction(QStringLiteral("Copier la référence (") + tag + QStringLiteral(")"), this,
                  [this, tag] { services_.copy(tag); });
  more->setMenu(menu);
  header->addWidget(more, 0, Qt::AlignTop);
  top_->addLayout(header);

  // Facts.
  auto* facts = new QGridLayout;
  facts->setHorizontalSpacing(16);
  facts->setVerticalSpacing(6);
  int row = 0;
  auto fact = [&](const QString& label, const QString& value) {
    auto* l = new QLabel(label);
    dim(l);
    facts->addWidget(l, row, 0, Qt::AlignTop);
    facts->addWidget(plain(value), row, 1);
    ++row;
  };
  if (r.gravity) fact(QStringLiteral("Gravité"), gravityTitle(r.gravity));
  fact(QStringLiteral("Statut"), Report::statusLabel(r.status));
  if (r.reporter) fact(QStringLiteral("Signalé par"), *r.reporter);
  if (r.created)
    fact(QStringLiteral("Signalé"), Fr::relative(*r.created, now, zone) + QStringLiteral(" (") +
                                        Fr::dateTime(*r.created, zone) + QStringLiteral(")"));
  if (r.assignee) fact(QStringLiteral("Assigné à"), *r.assignee);
  if (r.url) fact(QStringLiteral("Page"), r.url->toString());
  if (r.browser) fact(QStringLiteral("Navigateur"), *r.browser);
  facts->setColumnStretch(1, 1);
  top_->addLayout(facts);

  if (!state_.loading && !r.detailed) {
    auto* note = plain(notice(r));
    note->setObjectName(QStringLiteral("notice"));
    dim(note);
    top_->addWidget(note);
  }

  // Content.
  if (r.description) block(top_, QStringLiteral("Description"))->addWidget(plain(*r.description));
  if (r.steps) block(top_, QStringLiteral("Étapes"))->addWidget(plain(*r.steps));
  if (r.screenshot) {
    QImage image;
    if (image.loadFromData(*r.screenshot)) {
      auto* box = block(top_, QStringLiteral("Capture d’écran"));
      auto* shot = new QLabel;
      shot->setObjectName(QStringLiteral("screenshot"));
      shot->setAccessibleName(QStringLiteral("Capture d’écran de la page signalée"));
      QPixmap pixmap = QPixmap::fromImage(image);
      if (pixmap.height() > 360 || pixmap.width() > 640)
        pixmap = pixmap.scaled(640, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      shot->setPixmap(pixmap);
      shot->setFrameShape(QFrame::StyledPanel);
      box->addWidget(shot, 0, Qt::AlignLeft);
    }
  } else if (r.screenshotLink) {
    auto* box = block(top_, QStringLiteral("Capture d’écran"));
    auto* link = new QPushButton(QStringLiteral("Ouvrir la capture dans le navigateur"));
    link->setFlat(true);
    link->setAccessibleName(link->text());
    const QUrl u = *r.screenshotLink;
    connect(link, &QPushButton::clicked, this, [this, u] { openLink(u); });
    box->addWidget(link, 0, Qt::AlignLeft);
  }
  if (!r.console.isEmpty()) {
    auto* box = block(top_, QStringLiteral("Erreurs de la console (") + QString::number(r.console.size()) +
                                QStringLiteral(")"));
    auto* text = plain(r.console.join(u'\n'));
    text->setFont(mono(font(), 0.85));
    Tint::set(text, QColor(0xD7, 0x2E, 0x2E));
    box->addWidget(text);
  }
  if (!r.trail.isEmpty()) {
    auto* box = block(top_, QStringLiteral("Parcours avant le signalement"));
    auto* text = plain(r.trail.join(u'\n'));
    text->setFont(mono(font(), 0.85));
    box->addWidget(text);
  }
  if (!r.attachments.isEmpty()) {
    auto* box = block(top_, QStringLiteral("Pièces jointes (") + QString::number(r.attachments.size()) +
                                QStringLiteral(")"));
    for (const Report::Attachment& a : r.attachments) {
      auto* line = new QHBoxLayout;
      const bool image = a.mime && a.mime->startsWith(QLatin1String("image/"));
      auto* icon = new QLabel;
      Icons::set(icon, image ? QStringLiteral("photo") : QStringLiteral("doc"), 16, Tint::secondary);
      line->addWidget(icon);
      auto* name = new QLabel(a.name);
      name->setTextFormat(Qt::PlainText);
      line->addWidget(name);
      if (a.size) {
        auto* size = new QLabel(Fr::locale().formattedDataSize(*a.size, 1, QLocale::DataSizeSIFormat));
        dim(size);
        line->addWidget(size);
      }
      line->addStretch();
      auto* open = new QPushButton(QStringLiteral("Ouvrir"));
      open->setObjectName(QStringLiteral("openAttachment"));
      open->setAccessibleName(QStringLiteral("Ouvrir"));
      open->setAccessibleDescription(a.name);
      open->setEnabled(hasToken_);
      connect(open, &QPushButton::clicked, this, [this, a] { this->open(a); });
      line->addWidget(open);
      box->addLayout(line);
    }
  }
  if (!r.comments.isEmpty()) {
    auto* box = block(top_, QStringLiteral("Échanges (") + QString::number(r.comments.size()) +
                                QStringLiteral(")"));
    for (const Report::Comment& c : r.comments) {
      QStringList parts;
      if (!c.author.isEmpty()) parts << c.author;
      if (c.created) parts << Fr::relative(*c.created, now, zone);
      if (c.isInternal) parts << QStringLiteral("note interne");
      auto* head = plain(parts.join(QStringLiteral(" · ")));
      QFont hf = head->font();
      hf.setBold(true);
      hf.setPointSizeF(hf.pointSizeF() * 0.85);
      head->setFont(hf);
      dim(head);
      box->addSpacing(2);
      box->addWidget(head);
      auto* body = plain(c.body);
      body->setObjectName(QStringLiteral("commentBody"));
      box->addWidget(body);
    }
  }
}

void ReportView::renderActions() {
  const Report& r = state_.report;
  const bool tracker = r.ref.source == ReportRef::Source::tracker;
  const bool signedIn = services_.session->signedIn();

  ask_->setEnabled(bool(services_.ask));
  ask_->setToolTip(QStringLiteral("Écris tes consignes et lance une tâche Orvo sur ce ") + noun(r) +
                   QStringLiteral("."));

  fixBlock_->setVisible(bool(state_.fix));
  if (state_.fix) {
    const RunSummary& s = *state_.fix;
    fixState_->setText(fixLabel(s.run.status));
    const RunSheet::Tone tone = RunSheet::tone(s.run.status);
    Tint::set(fixState_, toneColor(tone));
    Icons::set(fixIcon_, toneSymbol(tone), 14, Tint::fixed(toneColor(tone)));
    const auto refs = fixRefs(s);
    fixRefs_->setVisible(bool(refs));
    fixRefs_->setText(refs.value_or(QString()));
    const QString summary = s.assistantSummary.value_or(QString());
    fixSummary_->setVisible(!summary.isEmpty());
    fixSummary_->setText(summary.section(u'\n', 0, 5));
    resolveRow_->setVisible(offersResolve(r, s));
    if (fixVersion_->text() != state_.version) fixVersion_->setText(state_.version);
    resolve_->setEnabled(!state_.busy && signedIn && !Text::trimHorizontal(state_.version).isEmpty());
    resolveCaption_->setText(resolveCaption(r, state_.version));
  }

  const QString sendTitle = state_.replyInternal ? QStringLiteral("Ajouter la note") : QStringLiteral("Envoyer la réponse");
  send_->setText(sendTitle);
  send_->setAccessibleName(sendTitle);
  send_->setEnabled(!state_.busy && !state_.reply.trimmed().isEmpty() && signedIn);
  if (tracker)
    replyCaption_->setText(QStringLiteral("Signée de ton nom. Une réponse ne prévient pas la personne ; le statut « Résolu », si."));
  else
    replyCaption_->setText(state_.replyInternal ? QString()
                                                : QStringLiteral("Réponse publique sur le sujet, signée de ton nom : "
                                                                 "les personnes qui le suivent sont prévenues."));
  replyCaption_->setVisible(!replyCaption_->text().isEmpty());

  syncing_ = true;
  stateRow_->setEnabled(!state_.busy && signedIn);
  status_->clear();
  for (const QString& s : r.pickableStatuses()) status_->addItem(Report::statusLabel(s), s);
  status_->setCurrentIndex(status_->findData(r.status));
  forumVersion_->setVisible(!tracker);
  if (forumVersion_->text() != state_.version) forumVersion_->setText(state_.version);
  gravity_->setVisible(tracker);
  if (auto* label = stateRow_->findChild<QLabel*>(QStringLiteral("gravityLabel"))) label->setVisible(tracker);
  gravity_->setCurrentIndex(gravity_->findData(r.gravity.value_or(QStringLiteral("medium"))));
  syncing_ = false;

  message_->setVisible(bool(state_.message));
  if (state_.message) {
    if (state_.message->ok)
      message_->set(QStringLiteral("checkmark.circle"), state_.message->text, Tint::green);
    else
      message_->set(QStringLiteral("exclamationmark.triangle"), state_.message->text, Tint::orange);
  }
  emit stateChanged();
}

}  // namespace veldin
