// The report screen's frame: its state, the scroll page that lays its sections out (the top
// from ReportHeader, the fix block from ReportFix, the actions from ReportActions), the closing
// bar of the sheet, the loading of the report's detail and what follows a launched request.
#include "app/hub/ReportView.h"

#include "app/hub/NewRequestForm.h"
#include "app/hub/ReportHeader.h"
#include "app/orvo/RunView.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "core/reports/ReportWrites.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <chrono>

namespace veldin {

namespace ReportScreen {

QString noun(const Report& report) {
  return report.type == QLatin1String("idee") ? QStringLiteral("sujet") : QStringLiteral("bug");
}

QString notice(const Report& report) {
  return QStringLiteral("Tessaret n’a pas donné le détail de ce ") + noun(report) +
         QStringLiteral(" : la fiche garde ce que la liste sait.");
}

// With the task "T1" and no note the line ends at "pris en charge."; a note follows after one
// space.
QString launchedLine(const QString& taskID, const std::optional<QString>& note) {
  QString line = QStringLiteral("« ") + taskID + QStringLiteral(" » lancée : pris en charge.");
  if (note) line += QStringLiteral(" ") + *note;
  return line;
}

}  // namespace ReportScreen

using namespace ReportScreen;

namespace {

bool isWeb(const QUrl& url) {
  return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The launched request's hand-over to the report, unless the report is gone by then.
QCoro::Task<void> handOver(QPointer<ReportView> view, QString taskID, QString runID, std::optional<QString> note) {
  // The view may have been closed between the launch and this call. The arguments are held by
  // value in this coroutine's frame, so they do not depend on the callback that started it.
  if (!view) co_return;
  co_await view->launched(taskID, runID, note);
}

}  // namespace

NewRequestForm::Services ReportView::requestServices(const Services& services) {
  NewRequestForm::Services s;
  s.orvo = services.orvo;
  s.hub = services.hub;
  return s;
}

// Each default below fills in only a service the caller left empty, so a single one can be
// replaced without giving the others.
ReportView::ReportView(Report report, bool isSheet, Changed changed, Services services, QWidget* parent)
    : QWidget(parent), isSheet_(isSheet), changed_(std::move(changed)), services_(std::move(services)) {
  state_.report = std::move(report);
  services_.hub.require("ReportView");
  if (!services_.openFile)
    services_.openFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  if (services_.cacheFolder.isEmpty())
    services_.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (!services_.copy)
    services_.copy = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
  if (!services_.showRun) {
    // A copy, so that the lambda carries its own services and needs neither this view nor its
    // members.
    const OrvoServices orvo = services_.orvo;
    services_.showRun = [orvo](QWidget* parent, const QString& runID, std::function<void()> closed) {
      auto* sheet = new RunView(runID, orvo, parent);
      sheet->setAttribute(Qt::WA_DeleteOnClose);
      sheet->setWindowModality(Qt::WindowModal);
      // QDialog emits finished for accept and reject alike, so `closed` runs in both cases.
      QObject::connect(sheet, &QDialog::finished, sheet, [closed] { closed(); });
      sheet->show();
    };
  }
  if (!services_.ask) {
    services_.ask = [](ReportView* view, const Report& report) {
      // The form's callbacks can run after the view is gone, hence the QPointer instead of the raw
      // pointer.
      QPointer<ReportView> self(view);
      auto* form = new NewRequestForm(
          NewRequestForm::Origin::report(report),
          [self](QString taskID, QString runID, std::optional<QString> note) {
            return handOver(self, std::move(taskID), std::move(runID), std::move(note));
          },
          requestServices(view->services_), view);
      form->setAttribute(Qt::WA_DeleteOnClose);
      // Leaving the form without a launch clears `asking` here; after a launch, launched clears
      // it.
      QObject::connect(form, &QDialog::rejected, view, [self] {
        if (self) self->state_.asking = false;
      });
      form->show();
    };
  }
  setObjectName(QStringLiteral("reportView"));
  setAccessibleName(QStringLiteral("Fiche"));
  // The widgets come first: render fills top_, which is null until build has run.
  build();
  connect(services_.hub.session, &TessaretSession::signedInChanged, this, &ReportView::renderActions);
  connect(services_.hub.session, &TessaretSession::nameChanged, this, &ReportView::renderActions);
  render();
}

ReportView::~ReportView() = default;

QDialog* ReportView::sheet(Report report, Services services, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("reportSheet"));
  dialog->setWindowModality(Qt::WindowModal);
  // The title is read here because the report is moved into the view further down.
  dialog->setWindowTitle(report.title);
  dialog->resize(720, 760);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  // The empty Changed means that launched skips its last step inside a sheet.
  layout->addWidget(new ReportView(std::move(report), true, {}, std::move(services), dialog));
  // The dialog is returned without being shown and without WA_DeleteOnClose: the caller shows it,
  // and it lives until the caller or `parent` deletes it.
  return dialog;
}

SendFunction ReportView::send() const {
  return services_.hub.send;
}

// Reads the token and remembers in hasToken_ whether there was one. An empty result means either
// no token or a view that is gone, so callers test their own QPointer before they touch a member.
QCoro::Task<std::optional<QString>> ReportView::token() {
  QPointer<ReportView> self(this);
  auto token = co_await TessaretSession::token(services_.hub.secrets);
  if (!self) co_return std::nullopt;
  const bool had = hasToken_;
  hasToken_ = token.has_value();
  // The top is rebuilt only when the presence of a token changes, since its attachment buttons
  // depend on it. A first read that finds a token goes from false to true and rebuilds; a second
  // one finds true again and does not.
  if (had != hasToken_) renderTop();
  co_return token;
}

void ReportView::signOut() { services_.hub.session->signOut(TessaretAPI::reconnect()); }

void ReportView::setVersion(const QString& text) {
  state_.version = text;
  renderActions();
}

// Loading waits for the first show. Later show events, such as a return to this pane, stop at
// started_.
void ReportView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  // The task is dropped on purpose: a QCoro task starts at once and runs on with nobody awaiting
  // it.
  load();
}

// --- Loading ---------------------------------------------------------------------------------

QCoro::Task<void> ReportView::load() {
  QPointer<ReportView> self(this);
  // Set here as well, so that a direct call before the first show is not followed by a second
  // load.
  started_ = true;
  co_await refresh();
  if (!self) co_return;
  co_await loadFix();
  if (!self) co_return;
  // Loading ends whether or not the detail came. Only now can renderTop tell a detail that is
  // missing from one still on its way, and show the notice.
  state_.loading = false;
  render();
}

QCoro::Task<void> ReportView::refresh() {
  QPointer<ReportView> self(this);
  const auto token = co_await this->token();
  // Without a token the report stays as it was given and nothing is sent.
  if (!self || !token) co_return;
  // The token is passed by dereference, which the test above makes valid. The view can be deleted
  // during this wait, hence the new test right after it.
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
    // The report already held stays on screen; if it has no detail, the notice says so once
    // loading has ended.
    case TessaretAPI::Answer<Report>::Kind::unavailable:
      break;
  }
}

// --- After a launch, and the run sheet -------------------------------------------------------

QCoro::Task<void> ReportView::launched(QString taskID, QString runID, std::optional<QString> note) {
  // Runs in a fixed order: the run sheet opens after 400 ms, the status line is set, then the fix
  // run and the report are read again. The view may be closed during each wait, so self is tested
  // before the next step.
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
  // Awaited last, so the presenter's list is told only after this view has finished its own
  // reload. The callback is optional.
  if (changed_) co_await changed_();
}

void ReportView::openRun(const QString& runID) {
  // Set before showRun, so that a `closed` called at once still leaves runID empty.
  state_.runID = RunLink{runID};
  QPointer<ReportView> self(this);
  services_.showRun(this, runID, [self] {
    if (!self) return;
    self->state_.runID.reset();
    // The run may have moved on while its sheet was open, so the fix is looked up again.
    self->loadFix();
  });
}

void ReportView::openLink(const QUrl& url) {
  // A link that is not http or https is ignored without a message.
  if (isWeb(url)) services_.orvo.openLink(url);
}

// --- Frame -----------------------------------------------------------------------------------

void ReportView::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  // Lets the page follow the width of the viewport, up to its own maximum, instead of keeping its
  // size hint.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the report's controls
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("reportPage"));
  page->setMaximumWidth(720);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);
  top_ = new QVBoxLayout;
  top_->setSpacing(16);
  column->addLayout(top_);

  column->addWidget(divider(this));

  // The top is refilled through top_ on each render, whereas the actions are built once here,
  // below the divider; the stretch after them keeps everything at the top of a tall pane.
  buildActions(column);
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
      // In a sheet, window() is the enclosing QDialog, and reject also emits its finished signal.
      // A host that is not a dialog is simply closed.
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
  // Everything below is added again on each call, so the old content must go first. Do not keep
  // pointers to widgets of this section between renders.
  Layouts::clear(top_);
  const Report& r = state_.report;
  const QDateTime now = services_.orvo.clock();
  // Initialised by position: the order must stay that of the fields in TopLinks, which are open,
  // copy and attachment.
  const ReportParts::TopLinks links{
      [this](const QUrl& url) { openLink(url); },
      [this](const QString& text) { services_.copy(text); },
      [this](const Report::Attachment& attachment) { open(attachment); }};
  top_->addLayout(ReportParts::header(r, state_.loading, links));
  top_->addLayout(ReportParts::facts(r, now));
  // Both conditions count: while loading the detail may still arrive, and a detailed report has
  // nothing to excuse.
  if (!state_.loading && !r.detailed) {
    auto* note = Label::make(notice(r), nullptr,
                             {.text = TextStyle::callout, .tint = Tint::secondary, .wrap = true, .selectable = true});
    note->setObjectName(QStringLiteral("notice"));
    top_->addWidget(note);
  }
  // The order of the calls is the order on screen, so the notice sits between the facts and the
  // content.
  ReportParts::content(top_, r, now, hasToken_, links);
}

}  // namespace veldin
