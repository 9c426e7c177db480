/*
 * Lays the screen out once and then follows the model: each model signal connected in the
 * constructor leads to a refresh method that reads the model again. What the user does goes the
 * other way, into the model, and the result comes back through those signals. A stack holds the
 * busy page, the error and the board; the board's content is created with the first board and
 * updated in place after that. The toast's timer is a coroutine that compares its own wake with
 * `toastWake_`, which tells it whether it still counts.
 */
#include "app/dashboard/DashboardView.h"

#include "app/dashboard/DashboardContent.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Keys.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Look.h"
#include "app/widgets/Placeholder.h"
#include "core/base/Async.h"
#include "core/base/Fr.h"
#include "core/local/Shortcuts.h"
#include "kit/AppIdentity.h"
#include "kit/Appearance.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace veldin {

namespace {
// Counted from the first text of a toast: a second text set at 4 s replaces the first and goes
// with it at 6 s.
constexpr std::chrono::milliseconds kToastTime{6000};
}  // namespace

// The model is held by reference and must outlive the view. The four refreshes at the end draw
// what the model already holds, since no signal comes for changes made before the connections; a
// waiting notice is left to showEvent.
DashboardView::DashboardView(DashboardModel& model, Services services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
  setObjectName(QStringLiteral("dashboard"));
  setAccessibleName(QStringLiteral("Tableau de bord"));
  setWindowTitle(QStringLiteral("Tableau de bord"));
  const Look look = Look::of(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = Layouts::bar({12, 8, 12, 8});
  auto* familyLabel = new Label(QStringLiteral("Famille"), this);
  bar->addWidget(familyLabel);
  family_ = new QComboBox(this);
  family_->setObjectName(QStringLiteral("dashboard.family"));
  family_->setAccessibleName(QStringLiteral("Famille"));
  familyLabel->setBuddy(family_);
  bar->addWidget(family_);
  refresh_ = refreshButton(this, QStringLiteral("dashboard.refresh"), Shortcuts::refreshDashboard);
  connect(refresh_, &QToolButton::clicked, this, &DashboardView::refresh);
  bar->addWidget(refresh_);
  bar->addStretch(1);
  status_ = Label::make(
      {}, this, {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("dashboard.updated")});
  bar->addWidget(status_);
  layout->addLayout(bar);
  if (services_.ownShortcut) {
    // Only while this screen holds the focus: other screens bind the same key.
    auto* key = new QShortcut(Keys::sequence(Shortcuts::refreshDashboard), this);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, &DashboardView::refresh);
  }

  stack_ = new QStackedWidget(this);
  // Must stay the first page: refreshBody goes back to it by index 0.
  stack_->addWidget(busyPage(stack_, QStringLiteral("dashboard.busy")));

  scroll_ = new QScrollArea(stack_);
  scroll_->setObjectName(QStringLiteral("dashboard.scroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // With the bar always there, the column keeps its width when the board grows past the viewport.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Not a Tab stop of its own: Tab goes from control to control and scrolls each into view.
  scroll_->setFocusPolicy(Qt::NoFocus);
  column_ = new QWidget;
  // Up to this width the column takes all the room; past it, the stretches on both sides share the
  // rest and keep it centred. A viewport 1400 wide leaves 220, so 110 on each side.
  column_->setMaximumWidth(1180);
  auto* col = new QVBoxLayout(column_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* notesBox = new QWidget(column_);
  notes_ = new QVBoxLayout(notesBox);
  notes_->setContentsMargins(40, 0, 40, 0);
  notes_->setSpacing(0);
  col->addWidget(notesBox);
  auto* boardBox = new QWidget(column_);
  boardBox->setObjectName(QStringLiteral("dashboard.board"));
  auto* bl = new QVBoxLayout(boardBox);
  // 32 from the window's top at the start, as the board's picture has it: the page begins under
  // the accent strip (below).
  bl->setContentsMargins(40, 32 - qim::AppBackdrop::stripHeight, 40, 32);
  col->addWidget(boardBox, 1);
  auto* centred = new QWidget;
  auto* ch = new QHBoxLayout(centred);
  ch->setContentsMargins(0, 0, 0, 0);
  ch->addStretch(0);
  ch->addWidget(column_, 1);
  ch->addStretch(0);
  scroll_->setWidget(centred);
  // The board scrolls over the backdrop, which stays in place behind it.
  scroll_->viewport()->setAutoFillBackground(false);
  centred->setAutoFillBackground(false);
  stack_->addWidget(scroll_);
  // The busy, error and board pages all stand on the backdrop.
  auto* backdrop = new qim::AppBackdrop(qim::AppIdentity::veldin(), std::nullopt, qim::Appearance::forDark(look.dark), this);
  backdrop->setObjectName(QStringLiteral("dashboard.backdrop"));
  backdrop->setContent(stack_);
  // The strip lies over the backdrop's top: the pages start under it, so that a control scrolled
  // into view at the top shows whole, its focus frame too.
  backdrop->layout()->setContentsMargins(0, qim::AppBackdrop::stripHeight, 0, 0);
  layout->addWidget(backdrop, 1);

  toast_ = Label::make({}, this, {.text = TextStyle::callout, .name = QStringLiteral("dashboard.toast")});
  toast_->setAlignment(Qt::AlignCenter);
  toast_->setContentsMargins(8, 8, 8, 8);
  toast_->setAutoFillBackground(true);
  toast_->hide();
  layout->addWidget(toast_);

  // Refilling the picker changes its index too; `syncing_` keeps those changes from the model, and
  // a negative index means no entry is selected. The first entry was added without data, so its
  // invalid variant stands for no family.
  connect(family_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (syncing_ || index < 0) return;
    const QVariant slug = family_->itemData(index);
    model_.setFamily(slug.isValid() ? std::optional<QString>(slug.toString()) : std::nullopt);
  });
  connect(&model_, &DashboardModel::familiesChanged, this, &DashboardView::refreshFamilies);
  // The family may be set from elsewhere than the picker, so the picker is brought in line as
  // well; the board depends on the family and is read again.
  connect(&model_, &DashboardModel::familyChanged, this, [this] {
    refreshFamilies();
    refreshBody();
  });
  connect(&model_, &DashboardModel::inputChanged, this, &DashboardView::refreshBody);
  connect(&model_, &DashboardModel::pinsChanged, this, &DashboardView::refreshBody);
  connect(&model_, &DashboardModel::seenChanged, this, &DashboardView::refreshBody);
  connect(&model_, &DashboardModel::errorChanged, this, &DashboardView::refreshBody);
  connect(&model_, &DashboardModel::notesChanged, this, &DashboardView::refreshNotes);
  connect(&model_, &DashboardModel::updatedChanged, this, &DashboardView::refreshStatus);
  connect(&model_, &DashboardModel::noticeChanged, this, &DashboardView::refreshToast);
  refreshFamilies();
  refreshBody();
  refreshNotes();
  refreshStatus();
}

// Lets a sleeping toast timer end now instead of waiting out its time. If it resumes once the view
// is gone, its QPointer is null and it stops there.
DashboardView::~DashboardView() {
  if (toastWake_) toastWake_->wake();
}

// The load is spawned on the model and not on this view; what it brings shows through the model's
// signals.
void DashboardView::refresh() { Async::spawn(&model_, model_.load()); }

void DashboardView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A budget edited on the costs screen and pins changed elsewhere count at once.
  model_.rereadBudgets();
  model_.rereadPins();
  // A notice that came while the screen was hidden was left in the model; its toast and its six
  // seconds start here.
  refreshToast();
}

void DashboardView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  dropToast();
}

void DashboardView::refreshFamilies() {
  syncing_ = true;
  family_->clear();
  family_->addItem(QStringLiteral("Toutes les familles"));
  // A family missing from the list selects nothing (-1), rather than claiming that all families
  // are shown. With three families, the last one sits at index 3, after the entry for all.
  int selected = model_.family() ? -1 : 0;
  for (const Family& f : model_.families()) {
    family_->addItem(f.name, f.slug);
    if (model_.family() == f.slug) selected = family_->count() - 1;
  }
  // An empty picker selects its first entry by itself when it is filled, so the index is set even
  // when it is -1.
  family_->setCurrentIndex(selected);
  syncing_ = false;
}

// Picks the stack's page. The error counts only without a board, so a failed reload does not take
// away a board that the model can still give.
void DashboardView::refreshBody() {
  const auto board = model_.board();
  if (!board) {
    if (model_.error()) {
      // Each error text gets a new page. removeWidget only takes the old one out of the stack
      // without deleting it, so without these lines old pages would pile up.
      if (error_) {
        stack_->removeWidget(error_);
        error_->deleteLater();
      }
      error_ = new Placeholder(*model_.error(), QStringLiteral("bolt.horizontal.circle"), stack_);
      error_->setObjectName(QStringLiteral("dashboard.error"));
      stack_->addWidget(error_);
      stack_->setCurrentWidget(error_);
    } else {
      stack_->setCurrentIndex(0);
    }
    return;
  }
  if (!content_) {
    DashboardContent::Actions actions;
    actions.open = [this](const Blocker::Target& t) {
      // Calling an empty std::function throws, so without a navigation the click does nothing.
      if (services_.open) services_.open(t);
    };
    actions.unpin = [this](const QString& ref) { model_.unpin(ref); };
    // How it went comes back as the model's notice, which refreshToast shows.
    actions.createCards = [this] { Async::spawn(&model_, model_.createMissing()); };
    actions.allSeen = [this] { model_.allSeen(); };
    content_ = new DashboardContent(*board, model_.morning(), model_.pinned(), actions);
    // Found by the object name given in the constructor; the two must change together, or
    // findChild returns null.
    auto* box = column_->findChild<QWidget*>(QStringLiteral("dashboard.board"));
    qobject_cast<QVBoxLayout*>(box->layout())->addWidget(content_);
  } else {
    content_->setBoard(*board, model_.morning(), model_.pinned());
  }
  stack_->setCurrentWidget(scroll_);
}

void DashboardView::refreshNotes() {
  Layouts::clear(notes_);
  for (const QString& note : model_.sourceNotes()) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    // The gap belongs to the row and not to the box, so without notes the box takes no height.
    h->setContentsMargins(0, 12, 0, 0);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("dashboard.noteSymbol"));
    Icons::set(icon, QStringLiteral("exclamationmark.triangle"), 14);
    auto* text =
        Label::make(note, row, {.text = TextStyle::callout, .name = QStringLiteral("dashboard.note"), .wrap = true});
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Level with the note's first line, however many lines it wraps to.
    icon->setFixedHeight(std::max(text->fontMetrics().height(), 14));
    icon->setAlignment(Qt::AlignCenter);
    h->addWidget(icon, 0, Qt::AlignTop);
    h->addWidget(text, 1);
    notes_->addWidget(row);
  }
}

// Hidden until there is a first update. The time is shown in the system's zone: 12:05 UTC reads
// 14:05 on a machine two hours ahead.
void DashboardView::refreshStatus() {
  const auto& updated = model_.updated();
  status_->setVisible(updated.has_value());
  if (updated)
    status_->setText(QStringLiteral("À jour ") +
                     Fr::locale().toString(updated->toTimeZone(QTimeZone::systemTimeZone()), QStringLiteral("HH:mm")));
}

void DashboardView::refreshToast() {
  const auto& notice = model_.notice();
  if (!notice) {
    toast_->hide();
    return;
  }
  if (!isVisible()) return;  // waits in the model until the screen shows
  toast_->setText(*notice);
  toast_->show();
  if (toastWake_) return;  // a new text goes with the first timer
  toastWake_ = std::make_shared<Wake>();
  // Captures nothing on purpose: the lambda object is gone while the coroutine still sleeps, and
  // captures would go with it. Parameters passed by value live in the coroutine's own frame.
  auto timer = [](QPointer<DashboardView> self, Sleeper sleep, std::shared_ptr<Wake> wake) -> QCoro::Task<void> {
    co_await sleep(kToastTime, wake);
    // During the sleep the view may have gone, or the toast been dropped and another begun. A
    // different `toastWake_` means that the notice is no longer this timer's to clear.
    if (!self || self->toastWake_ != wake) co_return;
    // Emptied before the notice is cleared, so that a notice set in answer to that signal starts a
    // timer of its own.
    self->toastWake_.reset();
    self->model_.setNotice(std::nullopt);
  };
  Async::spawn(this, timer(QPointer<DashboardView>(this), services_.sleep, toastWake_));
}

void DashboardView::dropToast() {
  // isHidden() tells whether the toast itself was put away, whatever the state of the screen
  // around it. With no toast and no timer, a notice still waiting in the model is kept for the
  // next show.
  if (!toastWake_ && toast_->isHidden()) return;
  // Leaving the screen clears the toast at once.
  auto wake = std::move(toastWake_);
  // The member is empty before the wake goes out: the timer then finds that `toastWake_` is not
  // its own and leaves the notice alone.
  toastWake_.reset();
  if (wake) wake->wake();
  toast_->hide();
  if (model_.notice()) model_.setNotice(std::nullopt);
}

}  // namespace veldin
