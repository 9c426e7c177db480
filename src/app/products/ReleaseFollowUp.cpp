/*
 * Builds the sentences and widgets under a release card and runs the network work behind them as
 * coroutines. In Published, control passes from find to confirm to announce: the reports wait in
 * bugs_ between the search and the user's answer, and busy_ and message_ carry the progress that
 * sync puts on screen. RecentVersions works apart from that, loading on show or on a product
 * change and redrawing its rows from versions_. Each coroutine holds a QPointer to its own widget
 * and tests it after a wait before touching a member, because the widget can be destroyed
 * meanwhile.
 */
#include "app/products/ReleaseFollowUp.h"

#include "app/widgets/Focus.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Look.h"
#include "core/base/Fr.h"
#include "core/dashboard/Gathering.h"
#include "core/hub/FixLoop.h"
#include "core/hub/Tessaret.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

namespace FollowUp {

// French takes the plural from 2 up, so 0 and 1 both stay singular; the noun and the participle
// share the one suffix.
QString confirmTitle(qsizetype count, const QString& version) {
  const QString s = count >= 2 ? QStringLiteral("s") : QString();
  return QStringLiteral("Prévenir ") + QString::number(count) + QStringLiteral(" bug") + s +
         QStringLiteral(" corrigé") + s + QStringLiteral(" dans ") + version + QStringLiteral(" ?");
}

// Titles "A" and "B" with name "Veldin" and version "2.4.0" give two bullet lines, a blank line,
// then the sentence quoting "Veldin 2.4.0 est publiée". TessaretAPI::announce receives the name
// and version, not this text, so the quoted wording has to be kept in step with what it posts.
QString confirmMessage(const QList<Report>& reports, const QString& name, const QString& version) {
  QStringList lines;
  for (const Report& r : reports) lines << QString::fromUtf8("• ") + r.title;
  return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + QString::fromUtf8("Un commentaire « ") +
         name + QLatin1Char(' ') + version + QString::fromUtf8(" est publiée » sur chacun.");
}

// The first count is every report tried, refused ones included, so the successes are the
// difference: told(3, 3) reads "0 sur 3 prévenus…".
QString told(qsizetype sent, qsizetype refused) {
  if (refused == 0) {
    const QString s = sent >= 2 ? QStringLiteral("s") : QString();
    return QString::number(sent) + QStringLiteral(" bug") + s + QString::fromUtf8(" prévenu") + s +
           QLatin1Char('.');
  }
  return QString::number(sent - refused) + QStringLiteral(" sur ") + QString::number(sent) +
         QString::fromUtf8(" prévenus ; Tessaret a refusé les autres.");
}

QString noneFound(const QString& version) {
  return QString::fromUtf8("Aucun bug marqué « Corrigé dans ") + version + QString::fromUtf8(" ».");
}

// Kept apart from noneFound so that a failed request is not read as an empty result.
QString unavailable() { return QString::fromUtf8("Tessaret ne donne pas les bugs pour l’instant."); }

QString help(bool signedIn, const QString& version) {
  if (!signedIn) return QString::fromUtf8("Connecte Veldin à Tessaret d’abord.");
  return QString::fromUtf8("Cherche les bugs marqués « Corrigé dans ") + version +
         QString::fromUtf8(" » et propose de les prévenir.");
}

QString noNotes(const QString& version) {
  return QString::fromUtf8("Le CHANGELOG n’a pas d’entrée pour ") + version + QLatin1Char('.');
}

}  // namespace FollowUp

Disclosure::Disclosure(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(4);
  // Not checkable: an open disclosure's title looks as it did folded, never as a pressed button.
  head_ = new QToolButton(this);
  head_->setAutoRaise(true);
  head_->setArrowType(Qt::RightArrow);
  head_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  head_->setText(title);
  head_->setAccessibleName(title);
  outer->addWidget(head_, 0, Qt::AlignLeft);
  body_ = new QWidget(this);
  content_ = new QVBoxLayout(body_);
  content_->setContentsMargins(20, 0, 0, 0);
  content_->setSpacing(8);
  body_->setVisible(false);
  outer->addWidget(body_);
  // The click toggles from the body's own state; no separate open flag exists that could drift
  // from it.
  connect(head_, &QToolButton::clicked, this, [this] { setOpen(!isOpen()); });
}

// isHidden reflects the explicit hide alone. isVisible would also be false while a parent is
// hidden, and an open disclosure on a hidden page would then count as folded.
bool Disclosure::isOpen() const { return !body_->isHidden(); }
void Disclosure::setOpen(bool open) {
  head_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  body_->setVisible(open);
}
void Disclosure::setTitle(const QString& title) {
  head_->setText(title);
  head_->setAccessibleName(title);
}

UnreleasedNotes::UnreleasedNotes(const QString& text, QWidget* parent)
    : Disclosure(QStringLiteral("Pas encore publié (CHANGELOG)"), parent) {
  setObjectName(QStringLiteral("release.unreleased"));
  text_ = Label::make(text, this,
                      {.text = TextStyle::callout,
                       .name = QStringLiteral("release.unreleased.text"), .wrap = true, .selectable = true});
  // Adding the label to the content layout reparents it to the body, which is why folding hides
  // it.
  content()->addWidget(text_);
}

void UnreleasedNotes::setText(const QString& text) { text_->setText(text); }

// The title starts empty because setInfo, the last call here, writes it. That call must stay last:
// it runs sync, which uses the button, the busy bar and the message label.
Published::Published(ReleaseInfo info, std::optional<QString> notes, Services services, QWidget* parent)
    : Disclosure(QString(), parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("release.published"));
  services_.hub.require("Published");
  notesLabel_ = Label::make({}, this,
                            {.text = TextStyle::callout,
                             .name = QStringLiteral("release.published.notes"), .wrap = true, .selectable = true});
  content()->addWidget(notesLabel_);
  auto* row = new QHBoxLayout;
  button_ = new QPushButton(QString::fromUtf8("Prévenir dans Tessaret…"), this);
  button_->setAccessibleName(button_->text());
  button_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);  // its text's width, not the row's
  row->addWidget(button_);
  spinner_ = busyBar(this, 60);
  row->addWidget(spinner_);
  messageLabel_ = Label::make({}, this,
                              {.text = TextStyle::callout, .tint = Tint::secondary,
                               .name = QStringLiteral("release.published.message")});
  row->addWidget(messageLabel_, 1);
  // The room the hidden busy bar and message leave goes after them: the button stays at the
  // row's start, under the notes.
  row->addStretch();
  content()->addLayout(row);
  connect(button_, &QPushButton::clicked, this, [this] { QCoro::connect(find(), this, [] {}); });
  // Signing in or out changes both whether the button is enabled and its tooltip, so sync runs
  // again; it starts no search.
  connect(services_.hub.session, &TessaretSession::signedInChanged, this, &Published::sync);
  setInfo(info, std::move(notes));
}

// The fields are stored before sync because the tooltip names info_.released. An absent note is
// replaced by a sentence in the secondary tint, which sets it apart from real notes. message_ is
// left as it was.
void Published::setInfo(const ReleaseInfo& info, std::optional<QString> notes) {
  info_ = info;
  notes_ = std::move(notes);
  setTitle(QStringLiteral("Publiée : ") + info_.released);
  notesLabel_->setText(notes_ ? *notes_ : FollowUp::noNotes(info_.released));
  if (notes_)
    Tint::set(notesLabel_, Tint::primary);
  else
    Tint::set(notesLabel_, Tint::secondary);
  sync();
}

// Repeating the same value does nothing, so true, true starts one search, while true, false, true
// starts two. The flag is recorded even when signed out, and a later sign-in does not trigger the
// search by itself.
void Published::setJustPublished(bool just) {
  if (just == just_) return;
  just_ = just;
  if (just_ && services_.hub.session->signedIn()) {
    setOpen(true);
    QCoro::connect(find(), this, [] {});
  }
}

// Derives the widgets from busy_, message_ and the session, so callers change those fields first
// and call this after. It emits changed on each call, even when nothing differs.
void Published::sync() {
  const bool in = services_.hub.session->signedIn();
  Focus::setEnabledInPlace(button_, !busy_ && in);
  button_->setToolTip(FollowUp::help(in, info_.released));
  spinner_->setVisible(busy_);
  messageLabel_->setVisible(message_.has_value());
  messageLabel_->setText(message_.value_or(QString()));
  emit changed();
}

QCoro::Task<void> Published::find() {
  QPointer<Published> self(this);
  const std::optional<QString> hubToken = co_await TessaretSession::token(services_.hub.secrets);
  // Without a token the search ends here, before busy_ is set, so there is no state to undo.
  if (!self || !hubToken) co_return;
  busy_ = true;
  message_.reset();
  sync();
  // A copy, since setInfo may replace info_ during the wait; the request and the "none found"
  // sentence then name the same release.
  const ReleaseInfo info = info_;
  const auto answer = co_await TessaretAPI::fixedBugs(info.product, info.released, *hubToken, services_.hub.send);
  if (!self) co_return;
  using Kind = TessaretAPI::Answer<QList<Report>>::Kind;
  // The two failure kinds are tested first because the branches after them dereference the
  // answer's value.
  if (answer.kind == Kind::signedOut) {
    services_.hub.session->signOut(TessaretAPI::reconnect());
  } else if (answer.kind == Kind::unavailable) {
    message_ = FollowUp::unavailable();
  } else if (answer.value->isEmpty()) {
    message_ = FollowUp::noneFound(info.released);
  } else {
    bugs_ = *answer.value;
  }
  busy_ = false;
  sync();
  // Comes after busy_ is cleared and shown, so the busy bar is gone before the question opens.
  if (bugs_) confirm();
}

void Published::confirm() {
  if (!bugs_ || bugs_->isEmpty()) {
    bugs_.reset();
    return;
  }
  const QString title = FollowUp::confirmTitle(bugs_->size(), info_.released);
  auto* box = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("release.confirmAnnounce"));
  box->setTextFormat(Qt::PlainText);
  box->setInformativeText(FollowUp::confirmMessage(*bugs_, info_.name, info_.released));
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* tell = box->addButton(QString::fromUtf8("Prévenir"), QMessageBox::AcceptRole);
  box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
  // The list the dialog shows is the one announced, whatever happens to `bugs` meanwhile.
  const QList<Report> shown = *bugs_;
  // open() returns at once, so the answer arrives here. Any way of closing other than the accept
  // button counts as a refusal, and bugs_ is emptied in both cases.
  connect(box, &QMessageBox::finished, this, [this, box, tell, shown] {
    const bool told = box->clickedButton() == tell;
    bugs_.reset();
    sync();
    if (told) QCoro::connect(announce(shown), this, [] {});
  });
  emit confirming();
  box->open();
}

QCoro::Task<void> Published::announce(QList<Report> reports) {
  QPointer<Published> self(this);
  const std::optional<QString> hubToken = co_await TessaretSession::token(services_.hub.secrets);
  // The empty list is refused here too, since announce is public and can be called without going
  // through confirm.
  if (!self || !hubToken || reports.isEmpty()) co_return;
  bugs_.reset();
  busy_ = true;
  sync();
  const ReleaseInfo info = info_;
  const QList<Report> missed =
      co_await TessaretAPI::announce(reports, info.name, info.released, *hubToken, services_.hub.send);
  if (!self) co_return;
  // announce returns the reports that were refused: 3 reports with 1 returned gives told(3, 1), "2
  // sur 3 prévenus…".
  message_ = FollowUp::told(reports.size(), missed.size());
  busy_ = false;
  sync();
}

RecentVersions::RecentVersions(QString product, std::function<PeskClient()> client, QWidget* parent)
    : QWidget(parent), product_(std::move(product)), client_(std::move(client)) {
  setObjectName(QStringLiteral("release.recent"));
  rows_ = new QVBoxLayout(this);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(2);
  fill();
}

void RecentVersions::setProduct(const QString& product) {
  if (product == product_) return;
  product_ = product;
  // A hidden widget that has never held versions waits for its next show event to load. One that
  // already holds some reloads even while hidden, as its rows belong to the previous product.
  if (isVisible() || !versions_.isEmpty()) QCoro::connect(load(), this, [] {});
}

void RecentVersions::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> RecentVersions::load() {
  QPointer<RecentVersions> self(this);
  // Numbers this load. If load 1 is still waiting when setProduct starts load 2, generation_ is 2,
  // and load 1 drops its list when it returns.
  const int mine = ++generation_;
  // Declared outside the try block so that the client lives in the coroutine through the wait
  // below.
  std::optional<PeskClient> made;
  try {
    made = client_();
  } catch (...) {
    // When the client can't be made, versions_ and its rows stay as they were, but loaded is still
    // emitted so a listener is not left waiting.
    emit loaded();
    co_return;
  }
  const QString product = product_;
  QList<AppcastVersion> read = co_await Pesk::recentVersions(*made, product, 5);
  // Of overlapping loads, the last one started stores its list.
  if (!self || mine != generation_) co_return;
  versions_ = std::move(read);
  fill();
  emit loaded();
}

void RecentVersions::fill() {
  // Runs after every stored load, so the old rows go first; otherwise the new ones would be added
  // below them.
  Layouts::clear(rows_);
  // Nothing is drawn without versions, yet the widget stays shown so that showing it loads.
  if (versions_.isEmpty()) return;
  rows_->addWidget(Label::make(QString::fromUtf8("Dernières versions"), this,
                               {.text = TextStyle::caption, .weight = QFont::Bold, .tint = Tint::secondary}));
  for (const AppcastVersion& v : versions_) {
    auto* row = new QHBoxLayout;
    QLabel* version = Label::make(v.version, this,
                                  {.text = TextStyle::callout, .mono = true,
                                   .name = QStringLiteral("release.recent.version")});
    row->addWidget(version);
    row->addStretch(1);
    // The date is optional: without one, the row shows the version alone.
    if (v.date) {
      // Converted to local time first, so the day can differ from the feed's: 23:30 UTC on 4 March
      // shows as 5 March at UTC+1.
      QLabel* date = Label::make(Fr::locale().toString(v.date->toLocalTime(), QStringLiteral("d MMM yyyy")), this,
                                 {.text = TextStyle::callout, .tint = Tint::secondary});
      date->setObjectName(QStringLiteral("release.recent.date"));
      row->addWidget(date);
    }
    rows_->addLayout(row);
  }
}

}  // namespace veldin
