#include "app/hub/NewRequestForm.h"

#include "app/hub/ReportParts.h"
#include "app/hub/ReportView.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Look.h"
#include "core/base/Async.h"
#include "core/base/Text.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/reports/Attachments.h"
#include "core/reports/PrivateFiles.h"
#include "core/reports/ReportWrites.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace veldin {

namespace {

using ReportParts::isTracker;

// An image to keep: a capture, or an image dragged from a page. Copied text that also comes as
// a picture (a table from a spreadsheet) goes in as text.
bool takesImage(const QMimeData* data) {
  return data->hasImage() && (!data->hasText() || data->hasUrls());
}

QString kept(const QString& name, const QString& why) {
  return QStringLiteral("Veldin n’a pas pu garder « ") + name + QStringLiteral(" » : ") + why;
}

// What became of one dropped or pasted item, worked out off the GUI thread: the kept file's
// path, or the line that says why it was not kept; neither when it is silently left out.
struct Kept {
  std::optional<QString> path;
  std::optional<QString> error;
};

Kept save(const QByteArray& data, const QString& name, const QString& slug, const QString& folder) {
  try {
    return {RequestFiles::save(data, name, slug, folder), std::nullopt};
  } catch (const FileError& e) {
    return {std::nullopt, kept(name, e.message())};
  }
}

// Only a regular file, at most the size limit, is read and kept.
Kept keepDropped(const QString& path, const QString& slug, const QString& folder) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  // Folders, sockets, pipes and devices are not files to keep (a pipe would never end).
  if (!info.isFile()) return {};
  const Kept tooLarge{std::nullopt,
                      kept(name, QStringLiteral("il pèse plus de ") +
                                     QString::number(NewRequestForm::maxFileSize / (1024 * 1024)) +
                                     QStringLiteral(" Mo."))};
  if (info.size() > NewRequestForm::maxFileSize) return tooLarge;
  QByteArray data;
  try {
    data = PrivateFiles::read(path, NewRequestForm::maxFileSize);
  } catch (const FileError&) {
    // The file grew past the limit meanwhile, or cannot be read.
    if (QFileInfo(path).size() > NewRequestForm::maxFileSize) return tooLarge;
    return {};
  }
  return save(data, name, slug, folder);
}

Kept keepImage(const QImage& image, const QString& name, const QString& slug, const QString& folder) {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty()) return {};
  return save(png, name, slug, folder);
}

void fill(QComboBox* box, const TaskRequest::Options& options) {
  for (const auto& [id, label] : options) box->addItem(label, id);
}

void select(QComboBox* box, const QString& value) {
  const int i = box->findData(value);
  box->setCurrentIndex(i < 0 ? 0 : i);
}

QComboBox* picker(const QString& name, const QString& label, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setAccessibleName(label);
  return box;
}

}  // namespace

// The instructions: files and images dropped or pasted on them become attachments; any other
// text goes in as text.
class NewRequestForm::Editor final : public QPlainTextEdit {
 public:
  explicit Editor(NewRequestForm* form) : QPlainTextEdit(form), form_(form) {}

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return carries(source) || QPlainTextEdit::canInsertFromMimeData(source);
  }
  void insertFromMimeData(const QMimeData* source) override {
    Dropped dropped = Dropped::of(source);
    if (dropped.isEmpty()) {
      QPlainTextEdit::insertFromMimeData(source);
      return;
    }
    Async::spawn(form_, form_->take(std::move(dropped)));
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    QPlainTextEdit::dragEnterEvent(event);
    if (carries(event->mimeData())) {
      form_->setDropping(true);
      event->acceptProposedAction();
    }
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    QPlainTextEdit::dragMoveEvent(event);
    if (carries(event->mimeData())) event->acceptProposedAction();
  }
  void dragLeaveEvent(QDragLeaveEvent* event) override {
    QPlainTextEdit::dragLeaveEvent(event);
    form_->setDropping(false);
  }
  void dropEvent(QDropEvent* event) override {
    form_->setDropping(false);
    Dropped dropped = Dropped::of(event->mimeData());
    if (dropped.isEmpty()) {
      QPlainTextEdit::dropEvent(event);
      return;
    }
    // The drop caret the drag drew goes, as after a text drop.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    event->acceptProposedAction();
    Async::spawn(form_, form_->take(std::move(dropped)));
  }

 private:
  // A cheap look at the formats: the image itself is decoded only on the drop or the paste.
  static bool carries(const QMimeData* data) {
    if (!data) return false;
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) return true;
    return takesImage(data);
  }
  NewRequestForm* form_;
};

NewRequestForm::Dropped NewRequestForm::Dropped::of(const QMimeData* data) {
  Dropped out;
  if (!data) return out;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) out.files.append(url.toLocalFile());
  // A file's drag often carries its icon as an image too: the files win.
  if (out.files.isEmpty() && takesImage(data)) out.image = qvariant_cast<QImage>(data->imageData());
  return out;
}

NewRequestForm::NewRequestForm(Origin origin, Callback launched, Services services, QWidget* parent)
    : QDialog(parent), origin_(std::move(origin)), launched_(std::move(launched)), services_(std::move(services)) {
  services_.hub.require("NewRequestForm");
  if (services_.captures.isEmpty()) services_.captures = captures();
  build();
  render();
}

NewRequestForm::~NewRequestForm() = default;

QString NewRequestForm::captures() {
  static const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Captures");
  return folder;
}

QString NewRequestForm::folder() const { return services_.captures; }

QString NewRequestForm::lastWorker() const {
  const QString stored = services_.orvo.defaults.string(QString::fromLatin1(workerKey)).value_or(QString());
  for (const auto& [id, label] : TaskRequest::workers())
    if (id == stored) return stored;
  return QStringLiteral("claude");
}

bool NewRequestForm::canLaunch() const {
  return !state_.launching && taking_ == 0 && state_.request && !state_.request->projectID.isEmpty() &&
         !Text::isBlank(state_.request->instructions);
}

QString NewRequestForm::headline(const Origin& origin) {
  if (const Report* r = origin.asReport())
    return QStringLiteral("Tes consignes (le contexte du ") + ReportScreen::noun(*r) + QStringLiteral(" est déjà là)");
  return QStringLiteral("Tes consignes (le texte reçu est déjà là)");
}

QString NewRequestForm::emptyStrip(const Origin& origin) {
#ifdef Q_OS_MACOS
  const QString paste = QStringLiteral("(⌘V)");
#else
  const QString paste = QStringLiteral("(Ctrl+V)");
#endif
  const Report* r = origin.asReport();
  if (r && isTracker(*r))
    return QStringLiteral("Glisse ou colle ") + paste +
           QStringLiteral(" une capture ou un fichier dans les consignes : au lancement, les images (5 au plus, 10 Mo "
                          "chacune) vont aussi sur le bug ; le reste reste sur ce Mac. L’agent lit tout.");
  return QStringLiteral("Glisse ou colle ") + paste +
         QStringLiteral(" une capture ou un fichier dans les consignes : il reste sur ce Mac, l’agent le lit.");
}

// --- Preparation --------------------------------------------------------------------------------

void NewRequestForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  Async::spawn(this, prepare());
}

QCoro::Task<void> NewRequestForm::prepare() {
  QPointer<NewRequestForm> self(this);
  started_ = true;
  QList<Project> projects;
  std::exception_ptr failure;
  try {
    const PeskClient client = services_.orvo.client();
    projects = co_await Pesk::projects(client);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) state_.error = PeskError::unreachable(failure);
  QList<Project> open;
  for (const Project& p : std::as_const(projects))
    if (p.status.value_or(QString()) != QLatin1String("archived")) open.append(p);
  Text::sortLikeFileBrowser(open, [](const Project& p) { return p.name; });
  state_.projects = open;

  if (const RequestLink* link = origin_.asLink()) {
    state_.request = link->request(state_.projects);
    state_.chosen = link->requestTemplate;
  } else if (const Report* report = origin_.asReport()) {
    // A screenshot that cannot be kept is left out of the brief.
    std::optional<QString> shot;
    try {
      shot = report->saveScreenshot(folder());
    } catch (...) {
    }
    const auto project = report->projectIn(state_.projects);
    TaskRequest request(report->ref, report->kindLabel() + QStringLiteral(" : ") + report->title,
                        project ? project->id : QString(), report->brief(shot));
    const RequestTemplate chosen = RequestTemplate::defaultFor(*report);
    request.apply(chosen, report->isSevere());
    state_.request = request;
    state_.chosen = chosen;
  }
  if (state_.request) state_.request->worker = lastWorker();
  renderFields();
  render();
}

void NewRequestForm::choose(RequestTemplate chosen) {
  state_.chosen = chosen;
  if (state_.request) {
    const Report* report = origin_.asReport();
    state_.request->apply(chosen, report ? report->isSevere() : false);
  }
  renderFields();
  render();
}

// --- Attachments --------------------------------------------------------------------------------

QCoro::Task<void> NewRequestForm::take(Dropped dropped) {
  if (!state_.request) co_return;
  QPointer<NewRequestForm> self(this);
  const QString slug = state_.request->slug;
  const QString base = folder();
  // "Lancer" waits for the files on their way: the agent is told of every one.
  ++taking_;
  render();
  for (const QString& path : std::as_const(dropped.files)) {
    QFuture<Kept> work = QtConcurrent::run(Async::backgroundPool(), [path, slug, base] { return keepDropped(path, slug, base); });
    const Kept done = co_await work;
    if (!self) co_return;
    added(done.path, done.error);
  }
  if (!dropped.image.isNull()) {
    const QImage image = dropped.image;
    const QString name = RequestFiles::pastedName(services_.orvo.clock());
    QFuture<Kept> work = QtConcurrent::run(Async::backgroundPool(), [image, name, slug, base] { return keepImage(image, name, slug, base); });
    const Kept done = co_await work;
    if (!self) co_return;
    added(done.path, done.error);
  }
  --taking_;
  render();
}

void NewRequestForm::added(const std::optional<QString>& path, const std::optional<QString>& error) {
  if (error) setError(*error);
  if (!path || !state_.request) return;
  state_.request->attachments.append(*path);
  renderStrip();
  emit stateChanged();
}

void NewRequestForm::keep(const QByteArray& data, const QString& name, const QString& ref) {
  if (!state_.request) return;
  const Kept done = save(data, name, ref, folder());
  added(done.path, done.error);
}

void NewRequestForm::remove(const QString& path) {
  if (!state_.request) return;
  // The keyboard that removed a file goes on to the next file's button (the last one's after
  // the last), or back to the instructions once none is left: the strip made anew would hand it
  // to the control after the strip.
  const bool fromStrip = strip_->isAncestorOf(QApplication::focusWidget());
  const qsizetype at = state_.request->attachments.indexOf(path);
  state_.request->attachments.removeAll(path);
  renderStrip();
  if (fromStrip) {
    const auto drops = strip_->findChildren<QToolButton*>(QStringLiteral("newRequest.removeAttachment"));
    if (drops.isEmpty())
      editor_->setFocus(Qt::TabFocusReason);
    else
      drops.at(std::clamp<qsizetype>(at, 0, drops.size() - 1))->setFocus(Qt::TabFocusReason);
  }
  emit stateChanged();
}

// --- Launch -------------------------------------------------------------------------------------

QCoro::Task<void> NewRequestForm::launch() {
  if (!canLaunch()) co_return;
  QPointer<NewRequestForm> self(this);
  state_.launching = true;
  render();
  // From here on the work goes to its end on these copies: the sheet cannot be closed while it
  // runs, but its parent may go (the report's window closed).
  const TaskRequest request = *state_.request;
  const Callback launched = launched_;
  const Services services = services_;
  const std::optional<Report> report =
      origin_.asReport() ? std::optional<Report>(*origin_.asReport()) : std::nullopt;

  veldin::Launched started;
  std::exception_ptr failure;
  try {
    const PeskClient client = services.orvo.client();
    // A task created by an earlier try whose start failed is started now, never doubled.
    started = co_await Pesk::launch(client, request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (!self) co_return;
    state_.launching = false;
    setError(QStringLiteral("Orvo n’a pas lancé la demande : ") + PeskError::description(failure));
    co_return;
  }

  std::optional<QString> note;
  if (report) {
    const auto token = co_await TessaretSession::token(services.hub.secrets);
    if (token) {
      const QString hubToken = *token;
      co_await TessaretAPI::takeInCharge(*report, started.taskID, hubToken, services.hub.send);
      // Images go only to a hub bug: a forum topic is public, and the strip said they stay here.
      if (isTracker(*report)) {
        const BugFiles::Split split = BugFiles::split(request.attachments);
        if (!split.send.isEmpty()) {
          const ReportRef ref = report->ref;
          const TessaretAPI::Upload upload = co_await TessaretAPI::upload(split.send, ref, hubToken, services.hub.send);
          note = BugFiles::summary(upload, split.keep.size());
          if (upload.answer.kind == TessaretAPI::WriteAnswer::Kind::signedOut)
            services.hub.session->signOut(TessaretAPI::reconnect());
        } else {
          note = BugFiles::summary(0, split.keep.size(), std::nullopt);
        }
      }
    }
  }

  if (self) {
    state_.launching = false;
    accept();
  }
  if (launched) co_await launched(started.taskID, started.runID, note);
  if (self) render();
}

void NewRequestForm::reject() {
  // A launch under way ends with its hand-over; closing now would leave it half done.
  if (state_.launching) return;
  QDialog::reject();
}

void NewRequestForm::closeEvent(QCloseEvent* event) {
  if (state_.launching) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// --- Layout -------------------------------------------------------------------------------------

void NewRequestForm::build() {
  setObjectName(QStringLiteral("newRequest"));
  setAccessibleName(QStringLiteral("Nouvelle demande"));
  setWindowTitle(QStringLiteral("Nouvelle demande"));
  setWindowModality(Qt::WindowModal);
  setFixedSize(640, 720);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);

  layout->addWidget(screenTitle(QStringLiteral("Nouvelle demande"), this, QStringLiteral("newRequest.title")));

  busy_ = busyBar(this);
  busy_->setObjectName(QStringLiteral("newRequest.busy"));
  layout->addWidget(busy_);

  fields_ = new QWidget(this);
  fields_->setObjectName(QStringLiteral("newRequest.fields"));
  auto* fields = new QVBoxLayout(fields_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(12);

  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  for (const RequestTemplate& t : RequestTemplate::allCases()) {
    auto* button = new QPushButton(t.label(), fields_);
    button->setObjectName(QStringLiteral("newRequest.template.") + t.rawValue());
    button->setAccessibleName(t.label());
    button->setToolTip(QStringLiteral("Remplit l’agent, la priorité et « Ce que je veux » pour ") +
                       t.label().toLower() + u'.');
    button->setCheckable(true);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, t] { choose(t); });
    row->addWidget(button);
    templates_.append(button);
  }
  row->addStretch(1);
  fields->addLayout(row);

  headline_ = Label::make(headline(origin_), fields_,
                          {.text = TextStyle::headline, .name = QStringLiteral("newRequest.headline")});
  fields->addWidget(headline_);

  editor_ = new Editor(this);
  editor_->setParent(fields_);
  editor_->setObjectName(QStringLiteral("newRequest.instructions"));
  editor_->setAccessibleName(QStringLiteral("Consignes"));
  editor_->setFont(monoFont(TextStyle::body));
  editor_->setMinimumHeight(280);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines wrap
  editor_->setAcceptDrops(true);
  // Prose, not code: Tab goes on to the next control rather than writing a tab in it.
  editor_->setTabChangesFocus(true);
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    if (syncing_ || !state_.request) return;
    state_.request->instructions = editor_->toPlainText();
    render();
  });
  fields->addWidget(editor_, 1);

  auto* stripScroll = new QScrollArea(fields_);
  stripScroll->setObjectName(QStringLiteral("newRequest.attachments"));
  stripScroll->setFrameShape(QFrame::NoFrame);
  stripScroll->setWidgetResizable(true);
  stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  stripScroll->setFixedHeight(44);
  // It only scrolls: no Tab stop of its own, where the keyboard would sit unseen; its chips'
  // buttons are.
  stripScroll->setFocusPolicy(Qt::NoFocus);
  strip_ = new QWidget(stripScroll);
  stripRow_ = new QHBoxLayout(strip_);
  stripRow_->setContentsMargins(0, 0, 0, 0);
  stripRow_->setSpacing(6);
  stripScroll->setWidget(strip_);
  fields->addWidget(stripScroll);

  auto* group = new QFrame(fields_);
  group->setObjectName(QStringLiteral("newRequest.choices"));
  group->setFrameShape(QFrame::StyledPanel);
  group->setFixedHeight(190);
  auto* form = new QFormLayout(group);
  form->setContentsMargins(14, 12, 14, 12);
  form->setVerticalSpacing(10);
  project_ = picker(QStringLiteral("newRequest.project"), QStringLiteral("Projet Orvo"), group);
  role_ = picker(QStringLiteral("newRequest.role"), QStringLiteral("Agent"), group);
  priority_ = picker(QStringLiteral("newRequest.priority"), QStringLiteral("Priorité"), group);
  worker_ = picker(QStringLiteral("newRequest.worker"), QStringLiteral("Qui s’en charge ?"), group);
  fill(role_, TaskRequest::roles());
  fill(priority_, TaskRequest::priorities());
  fill(worker_, TaskRequest::workers());
  form->addRow(QStringLiteral("Projet Orvo"), project_);
  form->addRow(QStringLiteral("Agent"), role_);
  form->addRow(QStringLiteral("Priorité"), priority_);
  form->addRow(QStringLiteral("Qui s’en charge ?"), worker_);
  fields->addWidget(group);

  const auto chosen = [this](QComboBox* box, QString TaskRequest::*field) {
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, field](int i) {
      if (syncing_ || !state_.request || i < 0) return;
      state_.request.value().*field = box->itemData(i).toString();
      render();
    });
  };
  chosen(project_, &TaskRequest::projectID);
  chosen(role_, &TaskRequest::role);
  chosen(priority_, &TaskRequest::priority);
  chosen(worker_, &TaskRequest::worker);
  // The worker chosen here is the next request's too.
  connect(worker_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (syncing_ || !state_.request || i < 0) return;
    services_.orvo.defaults.setString(QString::fromLatin1(workerKey), worker_->itemData(i).toString());
  });
  layout->addWidget(fields_, 1);

  error_ = Label::make(QString(), this,
                       {.text = TextStyle::callout, .tint = Tint::red,
                        .name = QStringLiteral("newRequest.error"), .wrap = true});
  layout->addWidget(error_);

  auto* buttons = Layouts::bar({});
  buttons->addStretch(1);
  auto* cancel = cancel_ = new QPushButton(QStringLiteral("Annuler"), this);
  cancel->setObjectName(QStringLiteral("newRequest.cancel"));
  cancel->setAccessibleName(cancel->text());
  cancel->setAutoDefault(false);
  launch_ = new QPushButton(QStringLiteral("Lancer"), this);
  launch_->setObjectName(QStringLiteral("newRequest.launch"));
  launch_->setAccessibleName(launch_->text());
  launch_->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(launch_);
  layout->addLayout(buttons);
  // Escape rejects the dialog by itself.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(launch_, &QPushButton::clicked, this, [this] {
    if (canLaunch()) Async::spawn(this, launch());
  });
  // The editor's frame, the template chosen and the attachment chips are style sheets, which keep
  // the colours they were written with: written again at each change of look.
  Tint::follow(this, [this](const Look&) {
    renderStrip();
    setDropping(state_.dropping);
    render();
  }, QStringLiteral("newRequest.look"));
}

void NewRequestForm::setDropping(bool dropping) {
  state_.dropping = dropping;
  // The accent while a drag is over the editor, the separator otherwise.
  const QColor colour = dropping ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
  // A style sheet keeps the palette it was made with: the colours are written in.
  editor_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { border: %1px solid %2; border-radius: 6px; background: %3; color: %4; }")
          .arg(dropping ? 2 : 1)
          .arg(colour.name(), palette().color(QPalette::Base).name(), palette().color(QPalette::Text).name()));
}

void NewRequestForm::setError(std::optional<QString> error) {
  state_.error = std::move(error);
  render();
  emit stateChanged();
}

void NewRequestForm::render() {
  const bool ready = state_.request.has_value();
  const bool appearing = ready && fields_->isHidden();
  busy_->setVisible(!ready && !state_.error);
  fields_->setVisible(ready);
  // While the request was being made the keyboard could only go to the buttons under the hidden
  // fields: once they show, it goes into the instructions, unless the user has taken it elsewhere.
  if (appearing) {
    const QWidget* now = focusWidget();
    if (!now || now == cancel_ || now == launch_) editor_->setFocus(Qt::OtherFocusReason);
  }
  error_->setText(state_.error.value_or(QString()));
  error_->setVisible(state_.error.has_value());
  // A launch from the keyboard (the button, or Return in a field) leaves the focus where it was
  // while Orvo starts the request.
  Focus::setEnabledInPlace(launch_, canLaunch());
  Focus::setEnabledInPlace(fields_, !state_.launching);
  cancel_->setEnabled(!state_.launching);
  const QColor accent = palette().color(QPalette::Highlight);
  const QColor onAccent = palette().color(QPalette::HighlightedText);
  for (qsizetype i = 0; i < templates_.size(); ++i) {
    const bool on = state_.chosen && *state_.chosen == RequestTemplate::allCases().at(i);
    QPushButton* button = templates_.at(i);
    button->setChecked(on);
    button->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 5px; "
                                              "padding: 4px 12px; }")
                                   .arg(accent.name(), onAccent.name())
                             : QString());
  }
}

void NewRequestForm::renderFields() {
  if (!state_.request) return;
  const TaskRequest& request = *state_.request;
  syncing_ = true;
  if (editor_->toPlainText() != request.instructions) editor_->setPlainText(request.instructions);
  project_->clear();
  project_->addItem(QStringLiteral("Choisis un projet"), QString());
  for (const Project& p : std::as_const(state_.projects)) project_->addItem(p.name, p.id);
  select(project_, request.projectID);
  select(role_, request.role);
  select(priority_, request.priority);
  select(worker_, request.worker);
  syncing_ = false;
  // What the pickers show is what the request holds.
  state_.request->projectID = project_->currentData().toString();
  renderStrip();
}

void NewRequestForm::renderStrip() {
  Layouts::clear(stripRow_);
  const QStringList files = state_.request ? state_.request->attachments : QStringList();
  if (files.isEmpty()) {
    auto* line = Label::make(emptyStrip(origin_), strip_,
                             {.text = TextStyle::caption, .tint = Tint::secondary,
                              .name = QStringLiteral("newRequest.stripLine"), .wrap = true});
    stripRow_->addWidget(line, 1);
    return;
  }
  auto* clip = new QLabel(strip_);
  Icons::set(clip, QStringLiteral("paperclip"), 14, Tint::secondary);
  stripRow_->addWidget(clip);
  for (const QString& path : files) {
    const QString name = QFileInfo(path).fileName();
    auto* chip = new QFrame(strip_);
    chip->setObjectName(QStringLiteral("newRequest.chip"));
    chip->setAccessibleName(name);
    chip->setStyleSheet(QStringLiteral("QFrame#newRequest\\.chip { background: %1; border-radius: 11px; } "
                                       "QLabel { color: %2; }")
                            .arg(withAlpha(Look::of(this).gray, 0.18).name(QColor::HexArgb),
                                 palette().color(QPalette::WindowText).name()));
    chip->setFixedHeight(24);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 2, 4, 2);
    chipRow->setSpacing(4);
    chipRow->addWidget(Label::make(name, chip, {.text = TextStyle::caption}));
    auto* drop = new QToolButton(chip);
    drop->setObjectName(QStringLiteral("newRequest.removeAttachment"));
    drop->setAccessibleName(QStringLiteral("Retirer ") + name);
    drop->setToolTip(drop->accessibleName());
    drop->setIcon(Icons::icon(QStringLiteral("xmark.circle.fill")));
    drop->setIconSize(QSize(14, 14));
    drop->setAutoRaise(true);
    // The chip's style sheet leaves the button bare when it has the focus.
    Focus::frame(drop);
    connect(drop, &QToolButton::clicked, this, [this, path] { remove(path); });
    chipRow->addWidget(drop);
    stripRow_->addWidget(chip, 0, Qt::AlignVCenter);
  }
  stripRow_->addStretch(1);
  // Made after the rest of the sheet, the chips' buttons would come last for Tab, after
  // « Lancer »: they take their place under the instructions.
  Focus::followLayout(strip_);
}

void NewRequestForm::setAppearance(const qim::Appearance& appearance) {
  // The change of palette writes the form's style sheets again (see the follower in build()).
  setPalette(appearance.palette());
}

}  // namespace veldin
