/*
 * Shows the releases held by TimelineList, one row each, narrowed to the picked app, and copies
 * the week's notes as Markdown. Showing the screen or pressing the reload button fetches; the
 * answer goes into the list, and its changed signal brings it back to refresh(), which picks the
 * busy, empty or rows page. Picking an app only redraws from the list already held. Both
 * coroutines hold a QPointer to the view and test it after each wait, since the view can be
 * destroyed meanwhile.
 */
#include "app/insights/TimelineView.h"

#include "app/insights/InsightWidgets.h"
#include "app/services/ShellServices.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "core/base/Async.h"
#include "core/local/Shortcuts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace veldin {

namespace {

const QString kCopyTitle = QStringLiteral("Notes de version de la semaine");
const QString kCopiedTitle = QStringLiteral("Copié");
}  // namespace

namespace TimelineScreen {

// Gives an empty list both before the first fetch and when nothing matches, so a caller that must
// tell the two apart tests the optional first, as refresh() does. The match is on the product,
// which is what the picker stores as item data, not on the app's display name.
QList<TimelineRelease> shown(const std::optional<QList<TimelineRelease>>& releases, const QString& app) {
  if (!releases) return {};
  if (app.isEmpty()) return *releases;
  QList<TimelineRelease> out;
  for (const TimelineRelease& r : *releases)
    if (r.product == app) out.append(r);
  return out;
}

QString nothing(const QString& host) {
  return QStringLiteral("Les flux de mise à jour (") + host +
         QStringLiteral(") n’ont rien donné. Vérifie ta connexion, puis « Actualiser ».");
}

}  // namespace TimelineScreen

// One release of the list: its line, which unfolds its notes. A reload shows the release's new
// values in the same row, so what the user opened stays open and the focus stays on it.
class TimelineRow final : public QWidget {
 public:
  explicit TimelineRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeline.row"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 2, 0, 2);
    line_ = new QHBoxLayout;
    open_ = new QToolButton(this);
    open_->setObjectName(QStringLiteral("timeline.disclose"));
    open_->setArrowType(Qt::RightArrow);
    open_->setAutoRaise(true);
    line_->addWidget(open_);
    app_ = Label::make({}, this, {.text = TextStyle::callout, .weight = QFont::Bold});
    line_->addWidget(app_);
    version_ = Label::make({}, this, {.text = TextStyle::callout, .mono = true, .name = QStringLiteral("timeline.version")});
    line_->addWidget(version_);
    line_->addStretch(1);
    v->addLayout(line_);
    notes_ = Label::make({}, this, {.text = TextStyle::callout, .wrap = true, .selectable = true});
    notes_->setObjectName(QStringLiteral("timeline.notes"));
    notes_->setContentsMargins(28, 0, 0, 4);
    notes_->setVisible(false);
    v->addWidget(notes_);
    // isHidden() reads the label's own flag. isVisible() would also be false whenever the screen
    // itself is not shown, and the toggle would then go the wrong way.
    connect(open_, &QToolButton::clicked, this, [this] {
      const bool on = notes_->isHidden();
      open_->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
      notes_->setVisible(on);
    });
  }

  // Runs for new and reused rows alike, so it must set or clear everything that depends on the
  // release. It leaves the arrow and the visibility of the notes alone: those belong to the user.
  void display(const TimelineRelease& r, const Calendar& calendar) {
    setProperty("releaseID", r.id());
    open_->setAccessibleName(r.app + u' ' + r.version);
    app_->setText(r.app);
    version_->setText(r.version);
    // An undated release has no date label.
    if (r.date && !date_) {
      // Created on demand and added after the stretch, which puts the date at the far end of the
      // line.
      date_ = Label::make({}, this, {.text = TextStyle::callout, .tint = Tint::secondary, .name = QStringLiteral("timeline.date")});
      line_->addWidget(date_);
    } else if (!r.date && date_) {
      Layouts::retire(date_);
      date_ = nullptr;
    }
    // After the branches above, date_ is set exactly when the release has a date, so the
    // dereference always finds a value.
    if (date_) date_->setText(Timeline::day(*r.date, calendar));
    notes_->setText(r.notes.value_or(TimelineScreen::noNotes));
    Tint::set(notes_, r.notes ? Tint::Pick(Tint::primary) : Tint::Pick(Tint::secondary));
  }

 private:
  QHBoxLayout* line_;
  QToolButton* open_;
  QLabel* app_;
  QLabel* version_;
  QLabel* date_ = nullptr;
  QLabel* notes_;
};

// Each function left empty in the services gets a default here, before refresh() or a signal can
// call it. The connections come after the widgets are built and the picker is filled: adding its
// first item changes the current index, which would otherwise call setApp() too early.
TimelineView::TimelineView(TimelineList* list, Services services, QWidget* parent)
    : QWidget(parent), list_(list), services_(std::move(services)) {
  if (!services_.fetch) services_.fetch = [] { return ShellServices::fetchTimeline(HttpSession::shared()); };
  if (!services_.clock) services_.clock = [] { return QDateTime::currentDateTimeUtc(); };
  if (!services_.sleep)
    services_.sleep = [](std::chrono::milliseconds d) -> QCoro::Task<void> { co_await QCoro::sleepFor(d); };
  if (!services_.copy) services_.copy = [](const QString& text) { QApplication::clipboard()->setText(text); };
  setObjectName(QStringLiteral("timeline"));
  setAccessibleName(QStringLiteral("Releases"));
  setWindowTitle(QStringLiteral("Releases"));
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  picker_ = new QComboBox(this);
  picker_->setObjectName(QStringLiteral("timeline.app"));
  picker_->setAccessibleName(QStringLiteral("App"));
  // The empty product stands for no filter; it matches the initial app_, so the first entry and
  // the starting state agree.
  picker_->addItem(QStringLiteral("Toutes les apps"), QString());
  for (const Timeline::App& a : Timeline::apps()) picker_->addItem(a.name, a.product);
  copy_ = new QToolButton(this);
  copy_->setObjectName(QStringLiteral("timeline.copy"));
  copy_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  copy_->setToolTip(QStringLiteral(
      "Copie en Markdown les versions de cette semaine (de l’app choisie), avec leurs notes du CHANGELOG, pour Mireu."));
  // Ctrl+R is shared by every "Actualiser": the main window binds it to the screen shown.
  reload_ = refreshButton(this, QStringLiteral("timeline.refresh"), Shortcuts::refreshTimeline);
  bar->addWidget(screenTitle(QStringLiteral("Releases"), this, QStringLiteral("screen.title")));
  bar->addStretch(1);
  bar->addWidget(new Label(QStringLiteral("App"), this));
  bar->addWidget(picker_);
  bar->addWidget(copy_);
  bar->addWidget(reload_);
  layout->addLayout(bar);

  const Insight::StatePages pages = Insight::statePages(this, QStringLiteral("timeline"), QStringLiteral("Versions publiées"));
  stack_ = pages.stack;
  busy_ = pages.busy;
  empty_ = pages.empty;
  scroll_ = pages.list;
  // It only scrolls: no Tab stop of its own, where the keyboard would sit unseen between the bar
  // and the releases' buttons.
  scroll_->setFocusPolicy(Qt::NoFocus);
  auto* rows = new QWidget(scroll_);
  rows_ = new QVBoxLayout(rows);
  rows_->setSpacing(2);
  // The stretch stays last and keeps a short list packed at the top; refresh() inserts its rows
  // before it.
  rows_->addStretch(1);
  scroll_->setWidget(rows);
  layout->addWidget(stack_, 1);

  connect(picker_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) setApp(picker_->itemData(i).toString());
  });
  connect(copy_, &QToolButton::clicked, this, &TimelineView::copyWeek);
  connect(reload_, &QToolButton::clicked, this, [this] { Async::spawn(this, reload()); });
  connect(list_, &TimelineList::changed, this, &TimelineView::refresh);
  refresh();
  refreshCopy();
}

void TimelineView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Async::spawn(this, reload());
}

// The number taken at the start tells whether a later reload has begun. With two overlapping,
// generation_ is 2, so the first one holds 1 and drops its answer, whichever ends first.
QCoro::Task<void> TimelineView::reload() {
  const quint64 generation = ++generation_;
  QPointer<TimelineView> self(this);
  QPointer<TimelineList> list(list_);
  QList<TimelineRelease> releases = co_await services_.fetch();
  // A fetch started later is still running, or has set the list: this one is outdated.
  if (!self || !list || generation != generation_) co_return;
  // The redraw comes through the list's changed signal, which stays silent when the answer equals
  // what is held; the rows are then not touched at all.
  list_->setReleases(std::move(releases));
}

// Moving the picker calls this method again through its signal. app_ is already set by then, so
// the nested call returns at the first test. An app the picker does not know still filters, with
// the picker left where it was.
void TimelineView::setApp(const QString& app) {
  if (app_ == app) return;
  app_ = app;
  const int i = picker_->findData(app);
  if (i >= 0 && picker_->currentIndex() != i) picker_->setCurrentIndex(i);
  refresh();
}

void TimelineView::copyWeek() {
  if (!list_->releases()) return;
  const QList<TimelineRelease> shown = TimelineScreen::shown(list_->releases(), app_);
  services_.copy(Timeline::weekNotes(shown, services_.clock(), services_.calendar));
  copied_ = true;
  refreshCopy();
  Async::spawn(this, uncopyLater());
}

QCoro::Task<void> TimelineView::uncopyLater() {
  QPointer<TimelineView> self(this);
  co_await services_.sleep(std::chrono::seconds(2));
  if (!self) co_return;
  copied_ = false;
  refreshCopy();
}

void TimelineView::refreshCopy() {
  copy_->setText(copied_ ? kCopiedTitle : kCopyTitle);
  copy_->setAccessibleName(copy_->text());
  Icons::set(copy_, copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
  // As wide with either text: the picker beside it stays where it is while « Copié » shows. Its
  // width with the text shown, and the room the longer one takes more.
  const QFontMetrics metrics = copy_->fontMetrics();
  const auto textWidth = [&metrics](const QString& text) { return metrics.size(Qt::TextShowMnemonic, text).width(); };
  const int longest = std::max(textWidth(kCopyTitle), textWidth(kCopiedTitle));
  // For example, with texts 200 and 40 wide and 30 of icon and padding, the long text gives 230 +
  // 200 - 200 and the short one 70 + 200 - 40, both 230. The size hint depends on the text and
  // icon, so they must be set first.
  copy_->setMinimumWidth(copy_->sizeHint().width() + longest - textWidth(copy_->text()));
  copy_->setEnabled(list_->releases().has_value());
}

void TimelineView::refresh() {
  refreshCopy();
  const auto& releases = list_->releases();
  if (!releases) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const QList<TimelineRelease> shown = TimelineScreen::shown(releases, app_);
  // The rows stay in byKey_ behind the empty page, so a later refresh can take them up again,
  // still unfolded.
  if (shown.isEmpty()) {
    empty_->show(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Aucune version publiée"),
                 TimelineScreen::nothing(Timeline::updateHost().host()));
    stack_->setCurrentWidget(empty_);
    return;
  }
  // Each release keeps its row, found by its id and, for a version a feed lists twice, by
  // which of them it is; the rows follow the list's order, and Tab goes down them.
  QHash<QString, TimelineRow*> kept;
  QHash<QString, int> seen;
  int index = 0;
  for (const TimelineRelease& r : shown) {
    // A version listed twice gets the same id followed by #0 and #1, so both rows have distinct
    // keys.
    const QString key = r.id() + u'#' + QString::number(seen[r.id()]++);
    // Taking the row out leaves in byKey_ only those no release has claimed, which are retired
    // after the loop.
    TimelineRow* row = byKey_.take(key);
    if (!row) row = new TimelineRow(scroll_->widget());
    row->display(r, services_.calendar);
    // A row already in place is not moved. A new one has index -1 and is always inserted. Going
    // from A, B, C to B, C, B moves to 0 and C to 1, which pushes A behind them until it is
    // retired.
    if (rows_->indexOf(row) != index) {
      rows_->removeWidget(row);
      rows_->insertWidget(index, row);
    }
    kept.insert(key, row);
    ++index;
  }
  for (TimelineRow* gone : std::as_const(byKey_)) Layouts::retire(gone);
  byKey_ = std::move(kept);
  // Needs the final layout, so it comes after the moves and the retired rows.
  Focus::followLayout(scroll_->widget());
  stack_->setCurrentWidget(scroll_);
}

}  // namespace veldin
