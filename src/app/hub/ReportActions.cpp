// The writing half of the report screen: the actions section (a new agent request, an answer or
// an internal note, status and gravity), the hub writes behind it, the opening of an attachment,
// and the one status line every write answer leaves.
#include "app/hub/ReportFix.h"
#include "app/hub/ReportParts.h"
#include "app/hub/ReportView.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Look.h"
#include "app/widgets/Tint.h"
#include "core/base/Text.h"
#include "core/hub/Bugs.h"
#include "core/hub/FixLoop.h"
#include "core/hub/Forvale.h"
#include "core/reports/Attachments.h"
#include "core/reports/PrivateFiles.h"
#include "core/reports/ReportWrites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace veldin {

using TessaretAPI::WriteAnswer;
using namespace ReportParts;

namespace ReportScreen {

namespace {

// Blank means empty once spaces and tabs (not line breaks) are gone.
std::optional<QString> nilIfBlank(const QString& text) {
  // The text comes back as it was given, not trimmed, so a caller that keeps it also keeps its
  // outer spaces.
  if (Text::trimHorizontal(text).isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

// Turns the answer of a write into the line under the actions. Each failing text gets `reverted`
// after a space, when there is one; a success ignores it. An empty result is meaningful: the
// writers assign it to state_.message, so a signed-out answer clears the line that was there.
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
      // Texts listed in Forvale::notices() are shown as they are. Another one is quoted as a
      // refusal: "x" becomes "Tessaret a refusé : x.", with the full stop added here.
      if (Forvale::notices().contains(answer.text)) return Message{answer.text + tail, false};
      return Message{QStringLiteral("Tessaret a refusé : ") + answer.text + QStringLiteral(".") + tail, false};
  }
  return std::nullopt;
}

// A report without a gravity reads as medium. renderActions() uses the same default to select the
// picker's entry, so the two have to change together.
QString gravityTitle(const std::optional<QString>& gravity) {
  return Text::capitalized(Bug::gravityLabel(gravity.value_or(QStringLiteral("medium"))));
}

// The folder name is a digest of the id, so it holds 32 hexadecimal digits whatever characters the
// id contains, and no slash or dot from it reaches the path. The same id gives the same folder
// each time, and two attachments with the same file name but different ids land in different
// folders.
QString attachmentFolder(const QString& root, const QString& attachmentID) {
  const QByteArray digest =
      QCryptographicHash::hash(attachmentID.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  return QDir(root).filePath(QStringLiteral("veldin-attachments/") + QString::fromLatin1(digest));
}

// Says whether the file itself is opened or only its folder. The comparison is on the exact type
// name, not on inheritance: a CSV or HTML file is a kind of text, but its own type is not in the
// list, so open() shows its folder instead.
bool opensDirectly(const QString& path) {
  static const QStringList direct{
      QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),      QStringLiteral("image/gif"),
      QStringLiteral("image/webp"), QStringLiteral("image/bmp"),       QStringLiteral("image/tiff"),
      QStringLiteral("image/heic"), QStringLiteral("application/pdf"), QStringLiteral("text/plain")};
  // The lookup uses the file's content as well as its name, so the file has to be on disk before
  // this is called.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  return direct.contains(type.name());
}

}  // namespace ReportScreen

using namespace ReportScreen;

// --- The section -----------------------------------------------------------------------------

void ReportView::buildActions(QVBoxLayout* column) {
  // The widgets are created once here and mostly left without values: texts that vary, visibility
  // and enabled states come from renderActions(), which needs all of them to exist.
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

  fix_ = new FixSection;
  connect(fix_, &FixSection::seeRun, this, [this] {
    // The run is read at the moment of the click, because the one shown when the block was drawn
    // may have been replaced or removed since.
    if (state_.fix) openRun(state_.fix->run.runID);
  });
  connect(fix_, &FixSection::versionEdited, this, &ReportView::setVersion);
  // The returned task is dropped on purpose: the coroutine starts at once and carries on after the
  // click handler has returned. The same goes for sendReply() and saveState() below.
  connect(fix_, &FixSection::resolve, this, [this] { markResolved(); });
  column->addWidget(fix_);

  buildReply(column);
  buildTriage(column);

  message_ = new SymbolLabel(nullptr, true);
  message_->setObjectName(QStringLiteral("statusLine"));
  message_->setFont(styleFont(TextStyle::callout));
  message_->textLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setAccessibleName(QStringLiteral("Message"));
  column->addWidget(message_);
}

// "Répondre": the editor, "Note interne" and the send button, and what an answer does.
void ReportView::buildReply(QVBoxLayout* column) {
  auto* box = block(column, QStringLiteral("Répondre"));
  replyEdit_ = new QPlainTextEdit;
  replyEdit_->setObjectName(QStringLiteral("reply"));
  replyEdit_->setAccessibleName(QStringLiteral("Réponse"));
  replyEdit_->setMinimumHeight(70);
  replyEdit_->setMaximumHeight(140);
  // Tab goes on to the next control rather than writing a tab in the answer.
  replyEdit_->setTabChangesFocus(true);
  // This also fires when setReply() fills the editor from code. renderActions() writes nothing
  // back to the editor, so the two don't call each other in a loop.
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
  replyCaption_ = Label::make(QString(), nullptr,
                              {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true, .selectable = true});
  box->addWidget(replyCaption_);
}

// "État": the status picker, and the forum's version field or the tracker's gravity picker.
void ReportView::buildTriage(QVBoxLayout* column) {
  auto* box = block(column, QStringLiteral("État"));
  stateRow_ = new QWidget;
  auto* row = new QHBoxLayout(stateRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new Label(QStringLiteral("Statut")));
  status_ = new QComboBox;
  status_->setObjectName(QStringLiteral("statusPicker"));
  status_->setAccessibleName(QStringLiteral("Statut"));
  // `activated` comes from a user's choice, not from setCurrentIndex(), and syncing_ also shuts
  // the handler while renderActions() refills the list. The empty second argument means that the
  // gravity is left as it is.
  connect(status_, &QComboBox::activated, this, [this](int index) {
    if (syncing_) return;
    saveState(status_->itemData(index).toString(), std::nullopt);
  });
  row->addWidget(status_);
  forumVersion_ = versionField(QStringLiteral("forumVersion"));
  // `textEdited` is emitted for typing but not for setText(), so the value renderActions() writes
  // into the field does not come back as an edit.
  connect(forumVersion_, &QLineEdit::textEdited, this, &ReportView::setVersion);
  row->addWidget(forumVersion_);
  auto* gravityLabel = new Label(QStringLiteral("Gravité"));
  gravityLabel->setObjectName(QStringLiteral("gravityLabel"));
  row->addWidget(gravityLabel);
  gravity_ = new QComboBox;
  gravity_->setObjectName(QStringLiteral("gravityPicker"));
  gravity_->setAccessibleName(QStringLiteral("Gravité"));
  // The item shows the label and carries the raw gravity as its data. Saving and selecting both
  // work on the data, so the label can change without touching either.
  for (const QString& g : Bug::gravities()) gravity_->addItem(gravityTitle(g), g);
  connect(gravity_, &QComboBox::activated, this, [this](int index) {
    if (syncing_) return;
    saveState(std::nullopt, gravity_->itemData(index).toString());
  });
  row->addWidget(gravity_);
  row->addStretch();
  box->addWidget(stateRow_);
}

// Setting the same text again would lose the cursor position and the undo history, hence the
// comparison. The assignment below is still needed when the editor already matches and no
// textChanged is emitted.
void ReportView::setReply(const QString& text) {
  if (replyEdit_->toPlainText() != text) replyEdit_->setPlainText(text);
  state_.reply = text;
}

// Copies state_ into the controls. It starts no write, so it can be called after any change of
// state, and the writers call it as soon as they set `busy` or leave early with a message.
void ReportView::renderActions() {
  const Report& r = state_.report;
  const bool tracker = isTracker(r);
  const bool signedIn = services_.hub.session->signedIn();

  ask_->setEnabled(bool(services_.ask));
  ask_->setToolTip(QStringLiteral("Écris tes consignes et lance une tâche Orvo sur ce ") + noun(r) +
                   QStringLiteral("."));

  fix_->setVisible(bool(state_.fix));
  if (state_.fix)
    fix_->setRun(r, *state_.fix, state_.version,
                 !state_.busy && signedIn && !Text::trimHorizontal(state_.version).isEmpty());

  // The title, and on the forum the caption too, follow the "Note interne" box. A forum note has
  // an empty caption, which is then hidden so that it leaves no gap.
  const QString sendTitle = state_.replyInternal ? QStringLiteral("Ajouter la note") : QStringLiteral("Envoyer la réponse");
  send_->setText(sendTitle);
  send_->setAccessibleName(sendTitle);
  // Pressed from the keyboard, it keeps the focus while the reply goes out.
  Focus::setEnabledInPlace(send_, !state_.busy && !state_.reply.trimmed().isEmpty() && signedIn);
  if (tracker)
    replyCaption_->setText(QStringLiteral("Signée de ton nom. Une réponse ne prévient pas la personne ; le statut « Résolu », si."));
  else
    replyCaption_->setText(state_.replyInternal ? QString()
                                                : QStringLiteral("Réponse publique sur le sujet, signée de ton nom : "
                                                                 "les personnes qui le suivent sont prévenues."));
  replyCaption_->setVisible(!replyCaption_->text().isEmpty());

  // Clearing and refilling a combo box moves its current index, so the picker handlers are held
  // off until everything below matches the report.
  syncing_ = true;
  // A picker changed from the keyboard keeps the focus while the change is saved.
  Focus::setEnabledInPlace(stateRow_, !state_.busy && signedIn);
  // The choices come from the report itself, so they are rebuilt on each draw. If the current
  // status is not among them, findData() gives -1 and the picker shows no selection.
  status_->clear();
  for (const QString& s : r.pickableStatuses()) status_->addItem(Report::statusLabel(s), s);
  status_->setCurrentIndex(status_->findData(r.status));
  forumVersion_->setVisible(!tracker);
  // setText() moves the cursor to the end, so a text that already matches is left alone; otherwise
  // a redraw while the user types in the middle would displace the cursor.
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

// --- Writes ----------------------------------------------------------------------------------
QCoro::Task<void> ReportView::sendReply() {
  // The view can be destroyed while a request is waiting. After each co_await the pointer is
  // tested before a member is touched; any new co_await in these coroutines needs the same test.
  QPointer<ReportView> self(this);
  // What is sent is what the editor held when the user asked.
  const QString text = state_.reply.trimmed();
  const bool internal = state_.replyInternal;
  const auto token = co_await this->token();
  // `busy` is tested after the wait for the token, since another write may have started meanwhile.
  // No co_await stands between this test and the assignment below, so two writes cannot both get
  // through.
  if (!self || !token || state_.busy || text.isEmpty()) co_return;
  state_.busy = true;
  renderActions();
  const WriteAnswer answer = co_await TessaretAPI::reply(state_.report.ref, text, internal, *token, send());
  if (!self) co_return;
  if (answer.kind == WriteAnswer::Kind::done) {
    // Text typed while the answer went out stays in the editor.
    if (state_.reply.trimmed() == text) setReply(QString());
    // The comment is added locally and drawn at once, so the user sees it before refresh() has
    // finished. It uses the text and the internal flag captured at the start, not what the
    // controls hold by now.
    Report::Comment comment;
    comment.author = services_.hub.session->name().value_or(QStringLiteral("Moi"));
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
  // The message is assigned after signOut(), so `line` has the last word on what the status line
  // shows; here it is empty.
  if (answer.kind == WriteAnswer::Kind::signedOut) signOut();
  state_.message = line;
  // Cleared before the redraw, because renderActions() reads it to enable the controls again.
  state_.busy = false;
  render();
}

// Saves a new status, a new gravity or both; the pickers pass one at a time. The change is put in
// the report and drawn before the request leaves, then undone unless the answer is `done`.
QCoro::Task<void> ReportView::saveState(std::optional<QString> status, std::optional<QString> gravity) {
  QPointer<ReportView> self(this);
  const auto token = co_await this->token();
  if (!self || !token || state_.busy) co_return;
  Report& report = state_.report;
  // Only a real change is kept: choosing the status the report already has gives nothing here, and
  // with no gravity change either the method ends without a request.
  const std::optional<QString> newStatus =
      status && *status != report.status ? status : std::nullopt;
  // A missing gravity differs from every choice. The picker shows medium for such a report, yet
  // choosing medium still sends it.
  const std::optional<QString> newGravity =
      gravity && (!report.gravity || *gravity != *report.gravity) ? gravity : std::nullopt;
  if (!newStatus && !newGravity) {
    renderActions();
    co_return;
  }
  const QString version = Text::trimHorizontal(state_.version);
  // The user has already moved the picker, but the report is untouched at this point, so the
  // redraw puts the picker back on the real status.
  if (newStatus && report.needsVersion(*newStatus) && version.isEmpty()) {
    state_.message = Message{QStringLiteral("Indique d’abord la version qui corrige (champ « Version »), "
                                            "puis choisis « Corrigé ». Rien n’a été envoyé."),
                             false};
    renderActions();
    co_return;
  }
  state_.busy = true;
  // Kept for the undo below. They must be read before the two assignments that follow overwrite
  // them.
  const QString previousStatus = report.status;
  const std::optional<QString> previousGravity = report.gravity;
  if (newStatus) report.status = *newStatus;
  if (newGravity) report.gravity = *newGravity;
  render();
  // One new key for each save, 36 characters in capitals, hyphens included.
  const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const ReportRef ref = report.ref;
  const WriteAnswer answer = co_await TessaretAPI::update(ref, newStatus, newGravity, version, key, *token, send());
  if (!self) co_return;
  std::optional<QString> reverted;
  if (answer.kind == WriteAnswer::Kind::done) {
    // The callback is optional and is itself awaited, so the view has to be checked again after
    // it.
    if (changed_) co_await changed_();
    if (!self) co_return;
  } else {
    // Both values are restored; the one that was not changed simply gets the same value back. The
    // sentence names the status when both were changed.
    state_.report.status = previousStatus;
    state_.report.gravity = previousGravity;
    reverted = newStatus ? QStringLiteral("Statut remis à « ") + Report::statusLabel(previousStatus) + QStringLiteral(" ».")
                         : QStringLiteral("Gravité remise à « ") + gravityTitle(previousGravity) + QStringLiteral(" ».");
  }
  // Only a tracker report set to "resolved" announces that the person is told, in line with the
  // caption under the reply editor.
  const QString done = newStatus && *newStatus == QLatin1String("resolved") && isTracker(state_.report)
                           ? QStringLiteral("Enregistré : la personne est prévenue.")
                           : QStringLiteral("Enregistré dans Tessaret.");
  if (answer.kind == WriteAnswer::Kind::signedOut) signOut();
  state_.message = say(state_.report, answer, done, QStringLiteral("les changements d’état"), reverted);
  state_.busy = false;
  render();
}

// Unlike saveState(), this changes nothing in the report beforehand, so there is nothing to undo
// on failure and say() gets no `reverted` text.
QCoro::Task<void> ReportView::markResolved() {
  QPointer<ReportView> self(this);
  const auto token = co_await this->token();
  if (!self || !token || state_.busy) co_return;
  const QString v = Text::trimHorizontal(state_.version);
  // The button is disabled for a blank version, but the field may have been emptied during the
  // wait for the token, so the version is read and tested again here.
  if (v.isEmpty()) co_return;
  state_.busy = true;
  renderActions();
  const WriteAnswer answer = co_await TessaretAPI::markResolved(state_.report, v, *token, send());
  if (!self) co_return;
  if (answer.kind == WriteAnswer::Kind::done) {
    // The report is reloaded before changed_() is told, and each wait is followed by its own check
    // of the view.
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

// Downloads an attachment, stores it and opens it. It neither tests nor sets `busy`, so it can run
// beside a write. The attachment is taken by value because the coroutine outlives the click that
// started it.
QCoro::Task<void> ReportView::open(Report::Attachment attachment) {
  QPointer<ReportView> self(this);
  const auto token = co_await this->token();
  if (!self || !token) co_return;
  const TessaretAPI::Download download = co_await TessaretAPI::download(attachment, *token, send());
  if (!self) co_return;
  // Handled apart from the other failures: a write that finds the user signed out clears the
  // status line, while this one leaves the reconnect text there.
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
  // The throw inside this block lands in the same handler as a failed save, so a file outside its
  // folder and a full disk give the user the same message.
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
  // A type that opensDirectly() does not list gets its folder shown, and the user decides what to
  // do with the file.
  services_.openFile(opensDirectly(path) ? path : folder);
}

}  // namespace veldin
