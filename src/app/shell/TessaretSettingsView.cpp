/*
 * Builds a settings page of three group boxes and keeps two of them current. The account box holds
 * the widgets of both the signed-in and the signed-out state, and showSession() chooses the
 * visible ones from the session, so the page also follows changes made elsewhere. The phone box
 * shows share_, which changes only when the resend button runs runShare_. The forum box is filled
 * once. The session must not be null, since the constructor already reads it.
 */
#include "app/shell/TessaretSettingsView.h"

#include "app/services/TessaretSession.h"
#include "app/widgets/Label.h"
#include "app/widgets/Palette.h"
#include "app/widgets/Tint.h"
#include "core/hub/Forvale.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veldin {

namespace {

// The object name is kept apart from the text, so that finding the button does not depend on its
// French wording; the text doubles as the accessible name.
QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAccessibleName(text);
  return b;
}

}  // namespace

// Building the page runs no share: initialShare is shown as given, and the share function is first
// called by a click. Every widget that showSession() and showShare() touch has to exist before the
// two calls at the end.
TessaretSettingsView::TessaretSettingsView(TessaretSession* session, QString initialShare,
                                           std::function<QString()> share, QWidget* parent)
    : QWidget(parent), session_(session), share_(std::move(initialShare)), runShare_(std::move(share)) {
  setObjectName(QStringLiteral("settings.tessaret"));
  setAccessibleName(QStringLiteral("Tessaret"));
  setFixedWidth(460);
  auto* layout = new QVBoxLayout(this);

  // The hub account.
  auto* account = new QGroupBox(this);
  account->setObjectName(QStringLiteral("tessaret.account"));
  auto* accountLayout = new QVBoxLayout(account);
  // The label and the name share one container, so showSession() shows or hides both with one
  // call. Its layout has no margins, which would otherwise add to those of the box.
  connectedRow_ = new QWidget(account);
  auto* row = new QHBoxLayout(connectedRow_);
  row->setContentsMargins(0, 0, 0, 0);
  auto* connectedLabel = Label::make(QStringLiteral("Connecté"), connectedRow_,
                                     {.name = QStringLiteral("tessaret.connectedLabel"), .wrap = true});
  row->addWidget(connectedLabel);
  row->addStretch(1);
  connected_ = Label::make({}, connectedRow_, {.name = QStringLiteral("tessaret.connected"), .wrap = true});
  row->addWidget(connected_);
  invite_ = Label::make(QString::fromUtf8("Veldin lit dans Tessaret les versions, les téléchargements, les bugs et les idées de chaque produit."),
                        account, {.tint = Tint::secondary, .wrap = true});
  invite_->setObjectName(QStringLiteral("tessaret.invite"));
  signOut_ = button(QStringLiteral("Se déconnecter"), QStringLiteral("tessaret.signOut"), account);
  signIn_ = button(QStringLiteral("Se connecter avec Tessaret"), QStringLiteral("tessaret.signIn"), account);
  signIn_->setDefault(true);
  message_ = Label::make({}, account, {.name = QStringLiteral("tessaret.message"), .wrap = true});
  Palette::setWarning(message_, true);
  accountLayout->addWidget(connectedRow_);
  accountLayout->addWidget(invite_);
  accountLayout->addWidget(signOut_, 0, Qt::AlignLeft);
  accountLayout->addWidget(signIn_, 0, Qt::AlignLeft);
  accountLayout->addWidget(message_);
  layout->addWidget(account);

  // The phone.
  auto* phone = new QGroupBox(QString::fromUtf8("Veldin sur l’iPhone"), this);
  phone->setObjectName(QStringLiteral("tessaret.phone"));
  auto* phoneLayout = new QVBoxLayout(phone);
  shareStatus_ = Label::make({}, phone, {.name = QStringLiteral("tessaret.share"), .wrap = true});
  // Selectable, so that the line can be copied.
  shareStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* resend = button(QStringLiteral("Vérifier et renvoyer"), QStringLiteral("tessaret.resend"), phone);
  auto* footer = Label::make(QString::fromUtf8("La clé de la boîte d’Orvo passe par ton trousseau iCloud : rien à taper sur l’iPhone. La vérification relit la copie iCloud."),
                             phone, {.tint = Tint::secondary, .wrap = true});
  footer->setObjectName(QStringLiteral("tessaret.phoneFooter"));
  phoneLayout->addWidget(shareStatus_);
  phoneLayout->addWidget(resend, 0, Qt::AlignLeft);
  phoneLayout->addWidget(footer);
  layout->addWidget(phone);

  // The forum key.
  auto* forum = new QGroupBox(QStringLiteral("Forvale (") + Forvale::base().host() + QLatin1Char(')'), this);
  forum->setObjectName(QStringLiteral("tessaret.forum"));
  auto* forumLayout = new QFormLayout(forum);
  // Read once, while the page is built: a key that appears or disappears later shows only in a
  // newly made page.
  if (const auto problem = Forvale::problem()) {
    auto* line = Label::make(*problem, forum, {.name = QStringLiteral("tessaret.forumProblem"), .wrap = true});
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Palette::setWarning(line, true);
    forumLayout->addRow(line);
  } else {
    auto* key = Label::make(QStringLiteral("dans le Trousseau"), forum,
                            {.name = QStringLiteral("tessaret.forumKey"), .wrap = true});
    forumLayout->addRow(QStringLiteral("Clé"), key);
  }
  layout->addWidget(forum);
  layout->addStretch(1);

  connect(signIn_, &QPushButton::clicked, this, [this] { session_->start(); });
  connect(signOut_, &QPushButton::clicked, this, [this] { session_->signOut(); });
  connect(resend, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, so without a share function a click leaves the line
    // as it is.
    if (!runShare_) return;
    share_ = runShare_();
    showShare();
  });
  // The three signals lead to the same full redraw, so the order in which the session announces
  // its state, name and message does not matter.
  connect(session_, &TessaretSession::signedInChanged, this, &TessaretSettingsView::showSession);
  connect(session_, &TessaretSession::nameChanged, this, &TessaretSettingsView::showSession);
  connect(session_, &TessaretSession::messageChanged, this, &TessaretSettingsView::showSession);
  // The signals only tell of later changes, so the starting state is drawn here.
  showSession();
  showShare();
}

// Redraws the whole account box from the session's present values. The connected row and the
// sign-out button are visible exactly when the invitation and the sign-in button are not.
void TessaretSettingsView::showSession() {
  const bool in = session_->signedIn();
  // Without a name, the row still reads as a phrase: "Connecté", then "à Tessaret".
  connected_->setText(session_->name().value_or(QStringLiteral("à Tessaret")));
  connectedRow_->setVisible(in);
  signOut_->setVisible(in);
  invite_->setVisible(!in);
  signIn_->setVisible(!in);
  message_->setText(session_->message().value_or(QString()));
  // Visibility depends on there being a message, not on being signed in, so one can show in either
  // state; hidden, the label takes no room in the layout.
  message_->setVisible(session_->message().has_value());
}

void TessaretSettingsView::showShare() {
  shareStatus_->setText(share_);
  // The outcome is told from the wording alone: a line that starts with "Pas", capital included,
  // is drawn as a warning, any other as plain text. Rewording the share's lines means keeping this
  // prefix in step.
  Palette::setWarning(shareStatus_, share_.startsWith(QStringLiteral("Pas")));
}

}  // namespace veldin
