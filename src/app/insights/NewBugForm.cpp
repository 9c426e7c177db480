/*
 * Builds a modal dialog whose fields write straight into a draft, then sends that draft to the hub
 * from a coroutine. Text edits, sign-in changes and the stages of a send all end in refresh(),
 * which derives the visible lines and the button's state from the members. create() reads the
 * token, waits for the hub's answer, and either accepts the dialog or leaves it open with the
 * draft intact. The dialog can be destroyed during either wait, so no member may be touched after
 * a co_await until the guard pointer is tested.
 */
#include "app/insights/NewBugForm.h"

#include "app/services/TessaretSession.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "core/base/Text.h"
#include "core/hub/Bugs.h"
#include "core/hub/Tessaret.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace veldin {

NewBugForm::NewBugForm(BugDraft draft, Services services, QWidget* parent)
    : QDialog(parent), draft_(std::move(draft)), services_(std::move(services)) {
  // Comes before the first use of the session, which the connection and refresh() below
  // dereference without a test.
  services_.hub.require("NewBugForm");
  setObjectName(QStringLiteral("newBug"));
  setAccessibleName(QStringLiteral("Créer un bug"));
  setWindowTitle(QStringLiteral("Créer un bug"));
  setWindowModality(Qt::WindowModal);
  resize(600, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);

  layout->addWidget(Label::make(QStringLiteral("Créer un bug"), this, {.text = TextStyle::title2, .weight = QFont::Bold, .wrap = true}));

  auto* form = new QFormLayout;
  subject_ = new QLineEdit(draft_.subject, this);
  subject_->setObjectName(QStringLiteral("newBug.subject"));
  subject_->setAccessibleName(QStringLiteral("Titre"));
  url_ = new QLineEdit(draft_.url, this);
  url_->setObjectName(QStringLiteral("newBug.url"));
  url_->setAccessibleName(QStringLiteral("Page"));
  url_->setToolTip(QStringLiteral("Le bug est rangé sous le nom de domaine de la page (ici, le projet)."));
  severity_ = new QComboBox(this);
  severity_->setObjectName(QStringLiteral("newBug.severity"));
  severity_->setAccessibleName(QStringLiteral("Gravité"));
  // The user sees the capitalized label; the raw value travels as item data, and that is what the
  // draft stores.
  for (const QString& g : Bug::gravities()) severity_->addItem(Text::capitalized(Bug::gravityLabel(g)), g);
  // findData gives -1 for a severity that is not in the list; max turns it into 0, the first
  // entry.
  severity_->setCurrentIndex(std::max(0, severity_->findData(draft_.severity)));
  form->addRow(QStringLiteral("Titre"), subject_);
  form->addRow(QStringLiteral("Page"), url_);
  form->addRow(QStringLiteral("Gravité"), severity_);
  layout->addLayout(form);

  description_ = new QPlainTextEdit(this);
  description_->setObjectName(QStringLiteral("newBug.description"));
  description_->setAccessibleName(QStringLiteral("Description"));
  description_->setPlainText(draft_.description);
  description_->setFont(monoFont(TextStyle::callout));
  description_->setMinimumHeight(200);
  // Prose, not code: Tab goes on to the buttons rather than writing a tab in it.
  description_->setTabChangesFocus(true);
  layout->addWidget(description_, 1);

  // This line and the error line are always in the layout; refresh() decides which of them show.
  signedOut_ = Label::make(QStringLiteral("Connecte Veldin à Tessaret pour créer un bug."), this,
                           {.text = TextStyle::callout, .tint = Tint::secondary, .wrap = true});
  signedOut_->setObjectName(QStringLiteral("newBug.signedOut"));
  layout->addWidget(signedOut_);
  errorLine_ = Label::make({}, this,
                           {.text = TextStyle::callout, .tint = Tint::red,
                            .name = QStringLiteral("newBug.error"), .wrap = true});
  layout->addWidget(errorLine_);

  auto* buttons = Layouts::bar({});
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
  cancel->setObjectName(QStringLiteral("newBug.cancel"));
  cancel->setAccessibleName(cancel->text());
  // Push buttons in a QDialog are auto-default and take over Return when focused. With this off,
  // "Créer" stays the default button even while "Annuler" has the focus.
  cancel->setAutoDefault(false);
  create_ = new QPushButton(QStringLiteral("Créer"), this);
  create_->setObjectName(QStringLiteral("newBug.create"));
  create_->setAccessibleName(create_->text());
  create_->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(create_);
  layout->addLayout(buttons);

  // Escape rejects the dialog by itself; Return presses the default button.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // create() itself tests only busy_, so the draft's validity and the sign-in must be tested here,
  // at the press.
  connect(create_, &QPushButton::clicked, this, [this] {
    if (canCreate()) QCoro::connect(create(), this, [] {});
  });
  // textEdited fires for the user's typing only, not for setText. The draft is updated before
  // refresh(), which judges its validity.
  connect(subject_, &QLineEdit::textEdited, this, [this](const QString& t) { draft_.subject = t; refresh(); });
  connect(url_, &QLineEdit::textEdited, this, [this](const QString& t) { draft_.url = t; refresh(); });
  // An index of -1 means no selection; the draft then keeps its last severity.
  connect(severity_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) draft_.severity = severity_->itemData(i).toString();
  });
  // Connected after setPlainText above, so filling in the initial text does not run this handler.
  connect(description_, &QPlainTextEdit::textChanged, this, [this] {
    draft_.description = description_->toPlainText();
    refresh();
  });
  // A sign-in or sign-out elsewhere updates the open sheet, so "Créer" can come back without
  // reopening it.
  connect(services_.hub.session, &TessaretSession::signedInChanged, this, &NewBugForm::refresh);
  refresh();
}

bool NewBugForm::canCreate() const { return !busy_ && draft_.isValid() && services_.hub.session->signedIn(); }

// Reads the state and changes none of it, so it can run after any change, in any number.
void NewBugForm::refresh() {
  signedOut_->setVisible(!services_.hub.session->signedIn());
  errorLine_->setText(error_.value_or(QString()));
  errorLine_->setVisible(error_.has_value());
  // Pressed from the keyboard, it keeps the focus while the bug is sent.
  Focus::setEnabledInPlace(create_, canCreate());
}

// "signedOut" has no line because create() ends the session for it, and the sign-in line then
// tells the user what to do. A refusal carries the hub's own words: the text "titre vide" gives
// "Tessaret a refusé : titre vide".
std::optional<QString> NewBugForm::line(const TessaretAPI::WriteAnswer& answer) {
  using Kind = TessaretAPI::WriteAnswer::Kind;
  switch (answer.kind) {
    case Kind::done:
    case Kind::signedOut:
      return std::nullopt;
    case Kind::missing:
      return QStringLiteral("Tessaret ne sait pas encore créer de bug. Rien n’a été envoyé.");
    case Kind::failed:
      return QStringLiteral("Tessaret ne répond pas. Réessaie dans un moment.");
    case Kind::refused:
      return QStringLiteral("Tessaret a refusé : ") + answer.text;
  }
  return std::nullopt;
}

QCoro::Task<void> NewBugForm::create() {
  if (busy_) co_return;
  // Becomes null when the dialog is destroyed, which the coroutine outlives while it waits.
  QPointer<NewBugForm> self(this);
  // Busy from the token read on: a second press while the keychain answers sends nothing more.
  busy_ = true;
  refresh();
  // The copy lives in the coroutine's frame, so this handle does not go away with the dialog
  // during the read.
  auto secrets = services_.hub.secrets;
  const std::optional<QByteArray> token = co_await secrets->read(QString::fromLatin1(TessaretSession::account));
  if (!self) co_return;
  // Nothing is sent without a token. busy_ must be cleared on this path too, or "Créer" would stay
  // disabled for as long as the sheet is open.
  if (!token || token->isEmpty()) {
    busy_ = false;
    refresh();
    co_return;
  }
  const TessaretAPI::WriteAnswer answer =
      co_await TessaretAPI::createBug(draft_, QString::fromUtf8(*token), services_.hub.send);
  // Closing the dialog does not recall a request already sent; its answer is simply dropped here.
  if (!self) co_return;
  busy_ = false;
  using Kind = TessaretAPI::WriteAnswer::Kind;
  if (answer.kind == Kind::done) {
    accept();
    co_return;
  }
  if (answer.kind == Kind::signedOut) {
    // The sheet and the edited draft stay; "Créer" waits for a new sign-in.
    services_.hub.session->signOut(TessaretAPI::reconnect());
  } else {
    // Only missing, failed and refused get here, and each of them has a line, so refresh() below
    // shows an error.
    error_ = line(answer);
  }
  // Must follow the clearing of busy_, since canCreate() is false until then.
  refresh();
}

}  // namespace veldin
