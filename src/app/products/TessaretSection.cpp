/*
 * Shows a product's forum space as rows redrawn from held state. load() asks for the token, then
 * the spaces, then the open topics, and stores what it learns in the members; fill() rebuilds the
 * rows from them. restart() decides whether a load is due by comparing a key made of the project
 * and the sign-in state; it runs when the section is shown, the project changes or the user signs
 * in or out. A counter lets a newer load overrule an older one still waiting.
 */
#include "app/products/TessaretSection.h"

#include "app/hub/DocsModel.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Look.h"
#include "core/hub/Forvale.h"
#include "core/hub/Tessaret.h"
#include "core/orvo/Models.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace veldin {

namespace HubSection {

// An absent field and an empty one count alike. Version "2.1" without a date gives "2.1", and a
// date alone gives a text starting with "du". Cutting at ten characters keeps the day of an ISO
// timestamp and drops its time.
QString published(const CommunitySpace& space) {
  QStringList parts;
  if (space.currentVersion && !space.currentVersion->isEmpty()) parts << *space.currentVersion;
  if (space.releaseDate && !space.releaseDate->isEmpty()) parts << QStringLiteral("du ") + space.releaseDate->left(10);
  const QString text = parts.join(QLatin1Char(' '));
  return text.isEmpty() ? QStringLiteral("aucune") : text;
}

// Strict parsing rejects malformed text instead of repairing it. A relative path such as
// "docs/start" has neither scheme nor host, and "mailto:" or "file:" fail the scheme test, so
// fill() makes no button for them.
std::optional<QUrl> link(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QUrl url(*text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
    return std::nullopt;
  return url;
}

}  // namespace HubSection

TessaretSection::TessaretSection(Project project, ReportView::Services services, QWidget* parent)
    : QGroupBox(QStringLiteral("Dans Tessaret"), parent), project_(std::move(project)), services_(std::move(services)) {
  setObjectName(QStringLiteral("Dans Tessaret"));
  // Checked on the member, since the parameter has been moved from, and before the connect below
  // dereferences the session. A missing service throws, so the widget is never built.
  services_.hub.require("TessaretSection");
  rows_ = new QVBoxLayout(this);
  rows_->setSpacing(6);
  // fill() swaps the rows at once; restart() then finds a key whose sign-in part differs and loads
  // if the section is visible.
  connect(services_.hub.session, &TessaretSession::signedInChanged, this, [this] {
    fill();
    restart();
  });
  fill();
}

void TessaretSection::setProject(const Project& project) {
  // Compared before project_ is overwritten. The same id takes the new fields without a load;
  // another id gives another key, so restart() loads if the section is visible.
  const bool same = project.id == project_.id;
  project_ = project;
  if (!same) restart();
}

void TessaretSection::showEvent(QShowEvent* event) {
  QGroupBox::showEvent(event);
  // Forgetting the key makes each showing start a load, even for the same project and sign-in
  // state.
  key_.clear();
  restart();
}

void TessaretSection::restart() {
  // One load per project and sign-in state while shown.
  const QString key = project_.id + QLatin1Char('-') +
                      (services_.hub.session->signedIn() ? QStringLiteral("true") : QStringLiteral("false"));
  // Project "p1" signed in gives "p1-true"; a second call with that key stops here. A hidden
  // section stops too and leaves key_ alone, and showEvent() catches up later.
  if (!isVisible() || key == key_) return;
  key_ = key;
  QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> TessaretSection::load() {
  // The widget can be destroyed while an answer is awaited. current() tests this guarded pointer
  // first, so started_ is not read through a dead object.
  QPointer<TessaretSection> self(this);
  const int mine = ++started_;
  // With loads 1 and 2 overlapping, started_ is 2 when load 1 resumes, so load 1 returns without
  // writing or emitting loadEnded(). The test must come after a co_await and before any member is
  // touched.
  const auto current = [self, mine] { return self && self->started_ == mine; };
  if (!services_.hub.session->signedIn()) {
    emit loadEnded();
    co_return;
  }
  const std::optional<QString> held = co_await TessaretSession::token(services_.hub.secrets);
  if (!current()) co_return;
  if (!held) {
    emit loadEnded();
    co_return;
  }
  const QString token = *held;
  const auto spaces = co_await TessaretAPI::spaces(token, services_.hub.send);
  if (!current()) co_return;
  using Kind = TessaretAPI::Answer<QList<CommunitySpace>>::Kind;
  if (spaces.kind == Kind::signedOut) {
    // No fill() here: redrawing is left to the signedInChanged handler set up in the constructor.
    services_.hub.session->signOut(TessaretAPI::reconnect());
    emit loadEnded();
    co_return;
  }
  if (spaces.kind == Kind::unavailable) {
    note_ = Forvale::problem().value_or(DocsModel::forumSilent());
    fill();
    emit loadEnded();
    co_return;
  }
  // The answer's value is dereferenced only now that signedOut and unavailable have returned.
  const std::optional<CommunitySpace> space = CommunitySpace::of(project_, *spaces.value);
  if (!space) {
    note_ = QString::fromUtf8("Pas d’espace pour ce produit dans Tessaret.");
    fill();
    emit loadEnded();
    co_return;
  }
  space_ = space;
  // Drawn before the topics are requested, so the version and the links do not wait for the second
  // answer.
  fill();
  const auto topics = co_await TessaretAPI::openTopics(space->alias, token, services_.hub.send);
  if (!current()) co_return;
  using TopicsKind = TessaretAPI::Answer<QList<CommunityTopic>>::Kind;
  if (topics.kind == TopicsKind::signedOut) {
    services_.hub.session->signOut(TessaretAPI::reconnect());
    emit loadEnded();
    co_return;
  }
  // The topics held stay on a failure, with the hub's sentence instead of a false "none".
  if (topics.isOk()) {
    topics_ = *topics.value;
    topicsError_.reset();
  } else {
    topicsError_ = Forvale::problem().value_or(DocsModel::forumSilent());
  }
  fill();
  emit loadEnded();
}

// Rebuilds everything from the members, so callers set the state first. The first matching case
// wins: signed out, no space, then the full view. All three paths end with changed().
void TessaretSection::fill() {
  Layouts::clear(rows_);
  if (!services_.hub.session->signedIn()) {
    auto* row = new QHBoxLayout;
    row->addWidget(Label::make(QString::fromUtf8("Connecte Veldin à Tessaret pour voir la version, les bugs et les idées."),
                               this, {.tint = Tint::secondary, .wrap = true}),
                   1);
    auto* connectButton = new QPushButton(QStringLiteral("Se connecter avec Tessaret"), this);
    connectButton->setAccessibleName(connectButton->text());
    TessaretSession* session = services_.hub.session;
    QObject::connect(connectButton, &QPushButton::clicked, this, [session] { session->start(); });
    row->addWidget(connectButton);
    rows_->addLayout(row);
    emit changed();
    return;
  }
  if (!space_) {
    QLabel* text = Label::make(note_.value_or(QString::fromUtf8("…")), this,
                               {.tint = Tint::secondary, .name = QStringLiteral("hub.note"), .wrap = true});
    rows_->addWidget(text);
    emit changed();
    return;
  }
  auto* version = new QHBoxLayout;
  version->addWidget(new Label(QString::fromUtf8("Version publiée"), this), 1);
  QLabel* value = Label::make(HubSection::published(*space_), this,
                              {.tint = Tint::secondary, .name = QStringLiteral("hub.version")});
  version->addWidget(value);
  rows_->addLayout(version);
  auto* links = new QHBoxLayout;
  const auto addLink = [&](const QString& title, const std::optional<QString>& text) {
    const std::optional<QUrl> url = HubSection::link(text);
    if (!url) return;
    auto* button = new QPushButton(title, this);
    button->setFlat(true);
    Tint::set(button, Tint::link);
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    // Copies, because the click comes after fill() has returned and its locals are gone.
    const QUrl target = *url;
    const auto openLink = services_.orvo.openLink;
    QObject::connect(button, &QPushButton::clicked, this, [target, openLink] {
      if (openLink) openLink(target);
    });
    links->addWidget(button);
  };
  addLink(QStringLiteral("Page de téléchargement"), space_->downloadURL);
  addLink(QStringLiteral("Documentation"), space_->docURL);
  links->addStretch(1);
  rows_->addLayout(links);
  // An error does not hide topics already held: the loop below still lists them under it. The
  // "none" line needs both no error and an empty list.
  if (topicsError_) {
    QLabel* error = Label::make(*topicsError_, this,
                                {.tint = Tint::red, .name = QStringLiteral("hub.topics.error"), .wrap = true});
    rows_->addWidget(error);
  } else if (topics_.isEmpty()) {
    QLabel* none = Label::make(QString::fromUtf8("Aucun bug ni idée ouverts."), this,
                               {.tint = Tint::secondary, .name = QStringLiteral("hub.topics.none")});
    rows_->addWidget(none);
  }
  // Of 20 topics, the first 15 get a row and the rest are left out.
  for (qsizetype i = 0; i < topics_.size() && i < HubSection::maxTopics; ++i) {
    const CommunityTopic topic = topics_[i];
    auto* row = new QHBoxLayout;
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("hub.topic"));
    button->setAutoRaise(true);
    button->setToolTip(QStringLiteral("Ouvrir dans Veldin"));
    button->setAccessibleName(topic.title);
    auto* face = new QHBoxLayout(button);
    face->setContentsMargins(4, 2, 4, 2);
    face->setSpacing(6);
    QLabel* kind = Label::make(topic.kindLabel(), button,
                               {.text = TextStyle::caption,
                                .weight = QFont::Bold,
                                .tint = topic.type == QLatin1String("bug") ? Tint::Pick(Tint::red) : Tint::orange});
    kind->setObjectName(QStringLiteral("hub.topic.kind"));
    face->addWidget(kind);
    face->addWidget(Label::make(topic.title, button, {.tint = Tint::fixed(Look::accent())}));
    // A tool button's own size hint counts its text and icon, not a layout placed on it, so
    // without this minimum the labels could be cropped.
    button->setMinimumSize(face->sizeHint());
    // The topic is captured by value, so the click does not depend on topics_, which a later load
    // may replace.
    QObject::connect(button, &QToolButton::clicked, this, [this, topic] { open(topic); });
    row->addWidget(button);
    row->addStretch(1);
    // Hub and forum statuses ("new", "planned", "resolved"…) in French, as on a report.
    QLabel* status = Label::make(Report::statusLabel(topic.status), this,
                                 {.tint = Tint::secondary, .name = QStringLiteral("hub.topic.status")});
    row->addWidget(status);
    rows_->addLayout(row);
  }
  emit changed();
}

void TessaretSection::open(const CommunityTopic& topic) {
  // One sheet at a time: a click while a sheet still exists is ignored.
  if (sheet_) return;
  opened_ = Report(topic);
  sheet_ = ReportView::sheet(*opened_, services_, this);
  // load() is called directly when the sheet closes, since restart() would stop on the unchanged
  // key.
  QObject::connect(sheet_, &QDialog::finished, this, [this] {
    opened_.reset();
    // The report may have changed in the sheet: read the topics again.
    QCoro::connect(load(), this, [] {});
  });
  sheet_->open();
}

}  // namespace veldin
