#include "app/insights/TimelineView.h"

#include "app/insights/InsightWidgets.h"
#include "app/services/ShellServices.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Label.h"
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

namespace veldin {

namespace {

const QString kCopyTitle = QStringLiteral("Notes de version de la semaine");
}  // namespace

namespace TimelineScreen {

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

QCoro::Task<void> TimelineView::reload() {
  const quint64 generation = ++generation_;
  QPointer<TimelineView> self(this);
  QPointer<TimelineList> list(list_);
  QList<TimelineRelease> releases = co_await services_.fetch();
  // A fetch started later is still running, or has set the list: this one is outdated.
  if (!self || !list || generation != generation_) co_return;
  list_->setReleases(std::move(releases));
}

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
  copy_->setText(copied_ ? QStringLiteral("Copié") : kCopyTitle);
  copy_->setAccessibleName(copy_->text());
  Icons::set(copy_, copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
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
  if (shown.isEmpty()) {
    empty_->show(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Aucune version publiée"),
                 TimelineScreen::nothing(Timeline::updateHost().host()));
    stack_->setCurrentWidget(empty_);
    return;
  }
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setSpacing(2);
  for (const TimelineRelease& r : shown) {
    auto* row = new QWidget(list);
    row->setObjectName(QStringLiteral("timeline.row"));
    row->setProperty("releaseID", r.id());
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(0, 2, 0, 2);
    auto* line = new QHBoxLayout;
    auto* open = new QToolButton(row);
    open->setObjectName(QStringLiteral("timeline.disclose"));
    open->setAccessibleName(r.app + u' ' + r.version);
    open->setArrowType(Qt::RightArrow);
    open->setAutoRaise(true);
    line->addWidget(open);
    line->addWidget(Label::make(r.app, row, {.text = TextStyle::callout, .weight = QFont::Bold}));
    auto* version = Label::make(r.version, row,
                                {.text = TextStyle::callout, .mono = true, .name = QStringLiteral("timeline.version")});
    line->addWidget(version);
    line->addStretch(1);
    if (r.date) {
      auto* date = Label::make(Timeline::day(*r.date, services_.calendar), row,
                               {.text = TextStyle::callout, .tint = Tint::secondary,
                                .name = QStringLiteral("timeline.date")});
      line->addWidget(date);
    }
    v->addLayout(line);
    auto* notes = Label::make(r.notes.value_or(TimelineScreen::noNotes), row,
                              {.text = TextStyle::callout, .tint = r.notes ? Tint::Pick{} : Tint::secondary, .wrap = true, .selectable = true});
    notes->setObjectName(QStringLiteral("timeline.notes"));
    notes->setContentsMargins(28, 0, 0, 4);
    notes->setVisible(false);
    v->addWidget(notes);
    connect(open, &QToolButton::clicked, notes, [open, notes] {
      const bool on = !notes->isVisibleTo(notes->parentWidget());
      open->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
      notes->setVisible(on);
    });
    rows->addWidget(row);
  }
  rows->addStretch(1);
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  scroll_->setWidget(list);
  stack_->setCurrentWidget(scroll_);
}

}  // namespace veldin
