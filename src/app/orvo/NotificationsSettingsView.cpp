/*
 * Keeps an editable draft of Orvo's notification settings beside the last answer from Orvo, and
 * shows a busy page, a message or the form depending on what has arrived. Showing the widget loads
 * the settings; edits go straight into the draft, and refresh() then works out from draft, saved
 * copy and typed token which buttons can be used. A save sends the draft, takes Orvo's answer as
 * both copies and builds the form anew. Loading, saving and testing are coroutines that share
 * state_, so after the await they check that the widget still exists before they touch it.
 */
#include "app/orvo/NotificationsSettingsView.h"

#include "app/widgets/Layouts.h"

#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Keys.h"
#include "app/widgets/Label.h"
#include "app/widgets/Placeholder.h"
#include "app/widgets/Tint.h"
#include "core/base/Async.h"
#include "core/local/Shortcuts.h"
#include "core/orvo/PeskEndpoints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veldin {

namespace NotificationSettings {

// The order makes the dereferences valid: past the first test, a present draft implies a present
// saved copy. With neither and an empty token nothing is dirty; a token of one space already is,
// although save() trims it and sends none.
bool dirty(const std::optional<NotifySettings>& draft, const std::optional<NotifySettings>& saved,
           const QString& token) {
  if (draft.has_value() != saved.has_value()) return true;
  if (draft && *draft != *saved) return true;
  return !token.isEmpty();
}

QString tested(std::optional<NotifyLevel> level) {
  if (!level) return QString::fromUtf8("Trois tests envoyés, regarde Tobrin.");
  return QString::fromUtf8("Test « ") + label(*level) + QString::fromUtf8(" » envoyé, regarde Tobrin.");
}

}  // namespace NotificationSettings

namespace {

// A switch with a second, smaller line under its title.
QWidget* twoLines(QCheckBox* box, const QString& second, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(1);
  v->addWidget(box);
  auto* under = Label::make(second, w, {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true});
  // Starts the caption under the title rather than under the tick box: an indicator of 14 pixels
  // gives a left margin of 20.
  under->setContentsMargins(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6, 0, 0, 0);
  v->addWidget(under);
  return w;
}

}  // namespace

// Requests nothing. With no draft and no message yet, showState() picks the busy page; the form
// and its controls are built after a load has answered, and their pointers are null until then.
NotificationsSettingsView::NotificationsSettingsView(OrvoServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("notifications"));
  setAccessibleName(QStringLiteral("Notifications"));
  setFixedSize(560, 640);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);

  busyPage_ = busyPage(pages_, QStringLiteral("notifications.busy"));
  pages_->addWidget(busyPage_);
  showState();
}

// A load still waiting is told to stop, and finds its QPointer null when it resumes. Saves and
// tests are not tied to this scope, so destroying the view does not call them off.
NotificationsSettingsView::~NotificationsSettingsView() {
  if (loadScope_) loadScope_->cancel();
}

bool NotificationsSettingsView::dirty() const {
  return NotificationSettings::dirty(state_.draft, state_.saved, state_.token);
}

void NotificationsSettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  load();
}

void NotificationsSettingsView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (loadScope_) loadScope_->cancel();
}

// Runs at each show event, so two loads can overlap. Example: load 1 waits, the tab is shown again
// and loads_ becomes 2; load 1 then finds 1 != 2 and is dropped, whatever it brought.
QCoro::Task<void> NotificationsSettingsView::load() {
  QPointer<NotificationsSettingsView> self(this);
  const int load = ++loads_;
  const int writes = writes_;
  // The counter has moved on before the old scope is cancelled, so the earlier load sees itself
  // outdated no matter when it resumes.
  if (loadScope_) loadScope_->cancel();
  auto scope = CancelScope::make();
  loadScope_ = scope;
  std::optional<NotifySettings> answer;
  std::exception_ptr failure;
  try {
    const PeskClient client = services_.client().within(scope);
    answer = co_await Pesk::notifySettings(client);
  } catch (...) {
    failure = std::current_exception();
  }
  // Only the latest load counts, and none that a save began after: it would put older
  // settings back.
  if (!self || load != loads_ || writes != writes_) co_return;
  // An answer replaces draft and saved together and drops the old message. A failure leaves both
  // alone, so settings already shown stay on screen with the message under them.
  if (answer) {
    state_.saved = answer;
    state_.draft = answer;
    state_.message.reset();
    rebuildForm();
  } else if (isHttpStatus(failure, 404)) {
    state_.message = QString::fromUtf8(
        "Cet Orvo ne connaît pas encore les réglages de notifications : il faut déployer la nouvelle version.");
  } else {
    state_.message = PeskError::unreachable(failure);
  }
  showState();
}

// Returns at once without a draft. Counting the save in writes_ before the request makes a load
// already on its way drop its answer. On failure draft and token stay, so the same save can be
// tried again.
QCoro::Task<void> NotificationsSettingsView::save() {
  QPointer<NotificationsSettingsView> self(this);
  if (!state_.draft) co_return;
  ++writes_;
  state_.busy = true;
  refresh();
  const QString trimmed = state_.token.trimmed();
  // Without a token in the request the stored one is kept, as the form tells the user; a field
  // with only spaces counts as empty here.
  const std::optional<QString> token = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  std::optional<NotifySettings> answer;
  std::exception_ptr failure;
  try {
    const PeskClient client = services_.client();
    answer = co_await Pesk::updateNotifySettings(client, NotifySettingsUpdate(*state_.draft, token));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  state_.busy = false;
  if (answer) {
    // The controls the save disabled come back first, the focus with them: the form built from
    // the answer then gives it to their match.
    refresh();
    // Orvo's answer, not the draft that was sent, becomes the new base of the form. The token is
    // cleared with it: left in place, it would keep dirty() true and the test buttons disabled.
    state_.saved = answer;
    state_.draft = answer;
    state_.token.clear();
    state_.message = QString::fromUtf8("C’est enregistré, Orvo l’applique tout de suite.");
    rebuildForm();
  } else {
    state_.message = QString::fromUtf8("Pas enregistré : ") + PeskError::description(failure);
  }
  showState();
}

// Tests run with the settings stored in Orvo, which is why refresh() offers the buttons only while
// nothing is unsaved. While busy is set, the save button is disabled too.
QCoro::Task<void> NotificationsSettingsView::test(std::optional<NotifyLevel> level) {
  QPointer<NotificationsSettingsView> self(this);
  state_.busy = true;
  refresh();
  std::exception_ptr failure;
  try {
    const PeskClient client = services_.client();
    co_await Pesk::sendNotifyTest(client, level);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) state_.message = NotificationSettings::tested(level);
  else if (isHttpStatus(failure, 409))
    state_.message = QString::fromUtf8("Tobrin est coupé ou sans jeton : active-le et enregistre un jeton.");
  else state_.message = QString::fromUtf8("Le test n’est pas parti : ") + PeskError::description(failure);
  state_.busy = false;
  showState();
}

// A draft wins over a message: once settings have been loaded, errors appear inside the form and
// do not replace it. Without a draft a message fills the page, and with neither the busy page
// shows.
void NotificationsSettingsView::showState() {
  if (state_.draft) {
    if (!formPage_) rebuildForm();
    pages_->setCurrentWidget(formPage_);
    refresh();
    return;
  }
  if (state_.message) {
    Layouts::retire(placeholder_);
    placeholder_ = new Placeholder(*state_.message, QStringLiteral("bolt.horizontal.circle"), pages_);
    placeholder_->setObjectName(QStringLiteral("notifications.placeholder"));
    pages_->addWidget(placeholder_);
    pages_->setCurrentWidget(placeholder_);
    return;
  }
  pages_->setCurrentWidget(busyPage_);
}

// Builds what outlives a rebuild: the bar with the save button, and the empty scroll area.
// rebuildForm() calls it only when there is no page yet, so the shortcut and its connection exist
// once.
void NotificationsSettingsView::makeFormPage() {
  formPage_ = new QWidget(pages_);
  formPage_->setObjectName(QStringLiteral("notifications.form"));
  auto* outer = new QVBoxLayout(formPage_);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* toolbar = Layouts::bar({12, 8, 12, 8});
  toolbar->addStretch(1);
  save_ = new QPushButton(QStringLiteral("Enregistrer"), formPage_);
  save_->setObjectName(QStringLiteral("notifications.save"));
  save_->setAccessibleName(QStringLiteral("Enregistrer"));
  save_->setShortcut(Keys::sequence(Shortcuts::saveNotifications));
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  toolbar->addWidget(save_);
  outer->addLayout(toolbar);

  scroll_ = new QScrollArea(formPage_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the fields inside
  outer->addWidget(scroll_, 1);
  pages_->addWidget(formPage_);
}

// Needs a draft. Fills a widget that has no parent yet and puts it in the scroll area as the last
// step. The member pointers move to the new controls on the way, while the old controls exist
// until that swap.
void NotificationsSettingsView::rebuildForm() {
  // The page and its scroll area stay: only the settings in it are built again.
  if (!formPage_) makeFormPage();
  eventControls_.clear();
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 4, 16, 16);
  const NotifySettings& draft = *state_.draft;

  // Tobrin
  auto* tobrin = sectionBox(QStringLiteral("Tobrin"), content);
  auto* tobrinForm = new QFormLayout(tobrin);
  auto field = [this, tobrin](const QString& title, const QString& text) {
    auto* edit = new QLineEdit(text, tobrin);
    edit->setObjectName(QStringLiteral("notifications.") + title);
    edit->setAccessibleName(title);
    return edit;
  };
  auto* server = field(QStringLiteral("Serveur"), draft.ntfy.server);
  // textEdited fires for the user's typing and not for setText(), so filling a field from code
  // does not count as an edit.
  connect(server, &QLineEdit::textEdited, this, [this](const QString& t) {
    state_.draft->ntfy.server = t;
    refresh();
  });
  auto* topic = field(QStringLiteral("Sujet"), draft.ntfy.topic);
  connect(topic, &QLineEdit::textEdited, this, [this](const QString& t) {
    state_.draft->ntfy.topic = t;
    refresh();
  });
  token_ = field(QStringLiteral("Jeton"), state_.token);
  token_->setEchoMode(QLineEdit::Password);
  token_->setPlaceholderText(draft.ntfy.tokenSet ? QString::fromUtf8("enregistré") : QStringLiteral("aucun jeton"));
  connect(token_, &QLineEdit::textEdited, this, [this](const QString& t) {
    state_.token = t;
    refresh();
  });
  tobrinForm->addRow(QStringLiteral("Serveur"), server);
  tobrinForm->addRow(QStringLiteral("Sujet"), topic);
  tobrinForm->addRow(QStringLiteral("Jeton"), token_);
  tobrinForm->addRow(Label::make(QString::fromUtf8("Laisse le jeton vide pour garder celui qui est enregistré."),
                                 tobrin, {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true}));
  layout->addWidget(tobrin);

  // Canaux
  auto* channels = sectionBox(QStringLiteral("Canaux"), content);
  auto* channelsLayout = new QVBoxLayout(channels);
  // The tick is set before the caller connects toggled, so building the form does not write to the
  // draft.
  auto channel = [this, channels](const QString& title, bool on, const QString& name) {
    auto* box = new QCheckBox(title, channels);
    box->setObjectName(QStringLiteral("notifications.") + name);
    box->setAccessibleName(title);
    box->setChecked(on);
    return box;
  };
  auto* ntfy = channel(QStringLiteral("Tobrin"), draft.channels.ntfy, QStringLiteral("ntfy"));
  connect(ntfy, &QCheckBox::toggled, this, [this](bool on) {
    state_.draft->channels.ntfy = on;
    refresh();
  });
  channelsLayout->addWidget(ntfy);
  auto* chat = channel(QStringLiteral("Google Chat"), draft.channels.googleChat, QStringLiteral("googleChat"));
  connect(chat, &QCheckBox::toggled, this, [this](bool on) {
    state_.draft->channels.googleChat = on;
    refresh();
  });
  channelsLayout->addWidget(twoLines(chat,
                                     draft.googleChat.configured
                                         ? QStringLiteral("Webhook : ") + draft.googleChat.webhook
                                         : QString::fromUtf8("Pas de webhook configuré"),
                                     channels));
  auto* banners = channel(QString::fromUtf8("Bannières macOS"), draft.channels.macos, QStringLiteral("macos"));
  connect(banners, &QCheckBox::toggled, this, [this](bool on) {
    state_.draft->channels.macos = on;
    refresh();
  });
  channelsLayout->addWidget(twoLines(banners, QString::fromUtf8("Masquées tant que Tobrin tourne sur ce Mac."), channels));
  layout->addWidget(channels);

  // Événements
  auto* events = sectionBox(QString::fromUtf8("Événements"), content);
  auto* eventsLayout = new QFormLayout(events);
  // The position i ties together the row, the draft's event and the entry in eventControls_, so
  // the three must keep the same order.
  for (int i = 0; i < draft.events.size(); ++i) {
    const NotifyEvent& event = draft.events[i];
    auto* name = new QWidget(events);
    auto* nameLayout = new QVBoxLayout(name);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(0);
    nameLayout->addWidget(new Label(event.label, name));
    nameLayout->addWidget(
        Label::make(event.ev, name, {.text = TextStyle::caption, .mono = true, .tint = Tint::secondary}));
    auto* controls = new QWidget(events);
    auto* h = new QHBoxLayout(controls);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    auto* level = new QComboBox(controls);
    level->setObjectName(QStringLiteral("notifications.level.") + event.type);
    level->setAccessibleName(QStringLiteral("Niveau"));
    for (NotifyLevel l : NotifyLevels::allCases()) level->addItem(label(l), int(l));
    // Combo positions are positions in allCases(), here and in the handler below. A level not
    // found there gives -1, an empty selection.
    level->setCurrentIndex(int(NotifyLevels::allCases().indexOf(event.level)));
    level->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* send = new QCheckBox(controls);
    send->setObjectName(QStringLiteral("notifications.send.") + event.type);
    send->setAccessibleName(QStringLiteral("Envoyer"));
    send->setChecked(event.send);
    h->addWidget(level);
    h->addWidget(send);
    // Captures the position and not the event, as the draft may be replaced while this control
    // lives. The bounds check covers a shorter list, and an index of -1 leaves the level as it
    // was.
    connect(level, &QComboBox::currentIndexChanged, this, [this, i](int index) {
      if (i < state_.draft->events.size() && index >= 0)
        state_.draft->events[i].level = NotifyLevels::allCases()[index];
      refresh();
    });
    connect(send, &QCheckBox::toggled, this, [this, i](bool on) {
      if (i < state_.draft->events.size()) state_.draft->events[i].send = on;
      refresh();
    });
    eventControls_.append({level, send});
    eventsLayout->addRow(name, controls);
  }
  layout->addWidget(events);

  // Envoyer un test
  auto* tests = sectionBox(QStringLiteral("Envoyer un test"), content);
  auto* testsLayout = new QVBoxLayout(tests);
  testRow_ = new QWidget(tests);
  testRow_->setObjectName(QStringLiteral("notifications.tests"));
  auto* row = new QHBoxLayout(testRow_);
  row->setContentsMargins(0, 0, 0, 0);
  for (NotifyLevel l : NotifyLevels::allCases()) {
    auto* b = new QPushButton(label(l), testRow_);
    b->setObjectName(QStringLiteral("notifications.test.") + rawValue(l));
    b->setAccessibleName(label(l));
    connect(b, &QPushButton::clicked, this, [this, l] { test(l); });
    row->addWidget(b);
  }
  row->addStretch(1);
  auto* all = new QPushButton(QStringLiteral("Les trois"), testRow_);
  all->setObjectName(QStringLiteral("notifications.test.all"));
  all->setAccessibleName(QStringLiteral("Les trois"));
  connect(all, &QPushButton::clicked, this, [this] { test(std::nullopt); });
  row->addWidget(all);
  testsLayout->addWidget(testRow_);
  testFooter_ = Label::make({}, tests,
                            {.text = TextStyle::caption,
                             .tint = Tint::secondary,
                             .name = QStringLiteral("notifications.testFooter"),
                             .wrap = true});
  testsLayout->addWidget(testFooter_);
  layout->addWidget(tests);

  message_ = Label::make({}, content,
                         {.tint = Tint::secondary, .name = QStringLiteral("notifications.message"), .wrap = true});
  layout->addWidget(message_);
  layout->addStretch(1);
  // Shown at once, so the focus can come back to it.
  pages_->setCurrentWidget(formPage_);
  // With the texts that follow the state, so that the new settings go in at their height: the
  // scroll is kept within that.
  refresh();
  // The control with the focus in the old settings hands it to its match in the new ones, and
  // the view stays where the user scrolled it.
  Layouts::swapContent(scroll_, content);
}

// Brings the existing widgets in line with state_, after edits and changes of state. Does nothing
// until both the form and a draft exist.
void NotificationsSettingsView::refresh() {
  if (!formPage_ || !state_.draft) return;
  const bool isDirty = dirty();
  Focus::setEnabledInPlace(save_, !state_.busy && isDirty);
  Focus::setEnabledInPlace(testRow_, !state_.busy && !isDirty);
  testFooter_->setText(isDirty
                           ? QString::fromUtf8("Enregistre d’abord, le test part avec les réglages enregistrés.")
                           : QString::fromUtf8("Un exemple par niveau arrive dans Tobrin."));
  // A level can be chosen only while its event is sent; switching the event off keeps the level in
  // the draft.
  for (int i = 0; i < eventControls_.size() && i < state_.draft->events.size(); ++i)
    eventControls_[i].first->setEnabled(state_.draft->events[i].send);
  // Set only when it differs: setText() moves the cursor to the end, which would disturb typing in
  // the middle of the token.
  if (token_->text() != state_.token) token_->setText(state_.token);
  token_->setPlaceholderText(state_.draft->ntfy.tokenSet ? QString::fromUtf8("enregistré")
                                                         : QStringLiteral("aucun jeton"));
  message_->setText(state_.message.value_or(QString()));
  message_->setVisible(state_.message.has_value());
}

}  // namespace veldin
