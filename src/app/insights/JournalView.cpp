#include "app/insights/JournalView.h"

#include "app/insights/InsightWidgets.h"
#include "app/widgets/Clickable.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "core/base/Files.h"
#include "core/local/Shortcuts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veldin {

namespace {

// An entry's row: "journal.row.<line>".
constexpr auto kRow = "journal.row.";
// The room around an app's name for the focus frame the window's style draws on its button. The
// list lies that much further left, and its headings and texts that much in, so that the name
// stays in line with them.
constexpr int kFrameRoom = 5;

}  // namespace

namespace JournalScreen {

QList<JournalEntry> read(const QString& path) {
  const auto text = Files::readUtf8(path, maxBytes);
  if (!text) return {};
  return Journal::parse(*text);
}

QList<JournalEntry> shown(const JournalState& state) {
  return Journal::filter(state.entries.value_or(QList<JournalEntry>{}), state.app, state.day);
}

QStringList sections(const QList<JournalEntry>& shown) {
  QStringList out;
  for (const JournalEntry& e : shown)
    if (out.isEmpty() || out.last() != e.day) out.append(e.day);
  return out;
}

QStringList days(const QList<JournalEntry>& entries) {
  QStringList out;
  for (const JournalEntry& e : entries)
    if (!out.contains(e.day)) out.append(e.day);
  std::sort(out.begin(), out.end(), std::greater<QString>());
  return out;
}

Content content(const JournalState& state) {
  if (!state.entries) return Content::loading;
  if (state.entries->isEmpty()) return Content::empty;
  if (shown(state).isEmpty()) return Content::noMatch;
  return Content::list;
}

QString missing(const QString& path) {
  return QStringLiteral("Veldin lit ") + path +
         QStringLiteral(" : il manque, ou n’a pas encore de ligne datée.");
}

}  // namespace JournalScreen

JournalView::JournalView(std::function<QString()> path, QWidget* parent)
    : QWidget(parent), path_(std::move(path)) {
  setObjectName(QStringLiteral("journal"));
  setAccessibleName(QStringLiteral("Journal"));
  setWindowTitle(QStringLiteral("Journal"));
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  appPicker_ = new QComboBox(this);
  appPicker_->setObjectName(QStringLiteral("journal.app"));
  appPicker_->setAccessibleName(QStringLiteral("App"));
  fitEntries(appPicker_);
  dayPicker_ = new QComboBox(this);
  dayPicker_->setObjectName(QStringLiteral("journal.day"));
  dayPicker_->setAccessibleName(QStringLiteral("Jour"));
  fitEntries(dayPicker_);
  // Ctrl+R is shared by every "Actualiser": the main window binds it to the screen shown.
  refresh_ = refreshButton(this, QStringLiteral("journal.refresh"), Shortcuts::refreshJournal);
  connect(refresh_, &QToolButton::clicked, this, &JournalView::load);
  bar->addWidget(screenTitle(QStringLiteral("Journal"), this, QStringLiteral("journal.title")));
  bar->addSpacing(16);
  bar->addLayout(Layouts::labelled(new Label(QStringLiteral("App"), this), appPicker_));
  bar->addLayout(Layouts::labelled(new Label(QStringLiteral("Jour"), this), dayPicker_));
  bar->addStretch(1);
  bar->addWidget(refresh_);
  layout->addLayout(bar);

  const Insight::StatePages pages = Insight::statePages(this, QStringLiteral("journal"), QStringLiteral("Entrées du journal"));
  stack_ = pages.stack;
  busy_ = pages.busy;
  empty_ = pages.empty;
  scroll_ = pages.list;
  // It only scrolls: no Tab stop of its own, where the keyboard would sit unseen between the
  // bar and the entries.
  scroll_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(stack_, 1);

  connect(appPicker_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!syncing_ && i >= 0) setApp(appPicker_->itemData(i).toString());
  });
  connect(dayPicker_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!syncing_ && i >= 0) setDay(dayPicker_->itemData(i).toString());
  });
  refresh();
}

void JournalView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Read when the screen is shown, each time it is shown.
  load();
}

void JournalView::load() {
  state_.entries = JournalScreen::read(path_());
  refresh();
}

void JournalView::setApp(const QString& app) {
  if (state_.app == app) return;
  state_.app = app;
  refresh();
}

void JournalView::setDay(const QString& day) {
  if (state_.day == day) return;
  state_.day = day;
  refresh();
}

void JournalView::fillPickers() {
  syncing_ = true;
  const QList<JournalEntry> all = state_.entries.value_or(QList<JournalEntry>{});
  appPicker_->clear();
  appPicker_->addItem(QStringLiteral("Toutes les apps"), QString());
  for (const QString& site : Journal::chantiers(all)) appPicker_->addItem(site, site);
  // A choice that the file no longer holds stays chosen.
  int a = appPicker_->findData(state_.app);
  if (a < 0) {
    appPicker_->addItem(state_.app, state_.app);
    a = appPicker_->count() - 1;
  }
  appPicker_->setCurrentIndex(a);
  dayPicker_->clear();
  dayPicker_->addItem(QStringLiteral("Tous les jours"), QString());
  for (const QString& d : JournalScreen::days(all)) dayPicker_->addItem(Journal::title(d), d);
  int d = dayPicker_->findData(state_.day);
  if (d < 0) {
    dayPicker_->addItem(Journal::title(state_.day), state_.day);
    d = dayPicker_->count() - 1;
  }
  dayPicker_->setCurrentIndex(d);
  syncing_ = false;
}

void JournalView::refresh() {
  fillPickers();
  using JournalScreen::Content;
  switch (JournalScreen::content(state_)) {
    case Content::loading:
      stack_->setCurrentWidget(busy_);
      break;
    case Content::empty:
      empty_->show(QStringLiteral("list.bullet.rectangle"), QStringLiteral("Rien pour l’instant"),
                   JournalScreen::missing(path_()));
      stack_->setCurrentWidget(empty_);
      break;
    case Content::noMatch:
      empty_->show(QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("Rien pour ce choix"),
                   QStringLiteral("Choisis une autre app ou un autre jour."));
      stack_->setCurrentWidget(empty_);
      break;
    case Content::list:
      fillList(JournalScreen::shown(state_));
      stack_->setCurrentWidget(scroll_);
      break;
  }
}

void JournalView::fillList(const QList<JournalEntry>& shown) {
  // The rows are made anew: the control with the keyboard focus keeps it on the same entry's new
  // control. A reload of the same choice stays where the user scrolled (below); another choice
  // shows its newest entries.
  const std::pair choice(state_.app, state_.day);
  const bool sameChoice = listed_ == choice;
  listed_ = choice;
  // A reload may bring entries above the one the user is on (the one with the keyboard, else the
  // first at the top of the view): that entry keeps its place in the view, not the scroll's pixels.
  const auto isRow = [](const QWidget* w) { return w && w->objectName().startsWith(QLatin1String(kRow)); };
  QString anchor;
  int anchorTop = 0;
  if (QWidget* old = scroll_->widget(); sameChoice && old) {
    const int scrolled = scroll_->verticalScrollBar()->value();
    QWidget* on = window()->focusWidget();
    while (on && on->parentWidget() != old) on = on->parentWidget();
    if (!isRow(on)) {
      const QList<QWidget*> rows = old->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      const auto first = std::find_if(rows.begin(), rows.end(),
                                      [&](const QWidget* w) { return isRow(w) && w->geometry().bottom() >= scrolled; });
      on = first == rows.end() ? nullptr : *first;
    }
    if (on) {
      anchor = on->objectName();
      anchorTop = on->y() - scrolled;
    }
  }
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("journal.rows"));
  auto* layout = new QVBoxLayout(list);
  layout->setSpacing(4);
  QMargins margins = layout->contentsMargins();
  margins.setLeft(std::max(0, margins.left() - kFrameRoom));
  layout->setContentsMargins(margins);
  for (const QString& day : JournalScreen::sections(shown)) {
    auto* heading = Label::make(Journal::title(day), list,
                                {.text = TextStyle::headline, .name = QStringLiteral("journal.section"), .wrap = true});
    heading->setContentsMargins(kFrameRoom, 0, 0, 0);
    layout->addSpacing(6);
    layout->addWidget(heading);
    for (const JournalEntry& e : shown) {
      if (e.day != day) continue;
      auto* row = new QWidget(list);
      row->setObjectName(QLatin1String(kRow) + QString::number(e.line));
      auto* rowLayout = new QVBoxLayout(row);
      rowLayout->setContentsMargins(0, 2, 0, 2);
      rowLayout->setSpacing(3);
      auto* top = new QHBoxLayout;
      auto* site = new QPushButton(e.chantier, row);
      // Named for its entry: the focus goes back to this entry's button after a reload, whatever
      // came above it.
      site->setObjectName(QStringLiteral("journal.site.") + QString::number(e.line));
      site->setAccessibleName(e.chantier);
      site->setFlat(true);
      site->setCursor(Qt::PointingHandCursor);
      site->setToolTip(QStringLiteral("Seulement ") + e.chantier);
      site->setFont(styleFont(TextStyle::body, QFont::Bold));
      // Its name and room for the focus frame the window's style draws on a flat button: a push
      // button's own width would centre the name away from the entry's text.
      site->setFixedSize(site->fontMetrics().size(Qt::TextShowMnemonic, e.chantier) + QSize(2 * kFrameRoom, 2 * 2));
      Tint::set(site, Tint::blue);
      const QString chosen = e.chantier;
      connect(site, &QPushButton::clicked, this, [this, chosen] {
        setApp(chosen);
        // The entry's button keeps the focus in the narrowed list: it is brought into view.
        if (QWidget* focused = focusWidget(); focused && scroll_->widget()->isAncestorOf(focused))
          scroll_->ensureWidgetVisible(focused);
      });
      clickOnReturn(site);  // Return and Enter narrow to it too, as on the other rows that lead somewhere
      top->addWidget(site);
      if (!e.audience.isEmpty()) {
        auto* audience = Label::make(QStringLiteral("pour ") + e.audience, row,
                                     {.text = TextStyle::caption, .tint = Tint::secondary,
                                      .name = QStringLiteral("journal.audience")});
        top->addWidget(audience);
      }
      top->addStretch(1);
      rowLayout->addLayout(top);
      auto* text = Label::make(e.text, row,
                               {.text = TextStyle::callout,
                                .name = QStringLiteral("journal.text"), .wrap = true, .selectable = true});
      text->setContentsMargins(kFrameRoom, 0, 0, 0);
      rowLayout->addWidget(text);
      layout->addWidget(row);
    }
  }
  layout->addStretch(1);
  Layouts::swapContent(scroll_, list, sameChoice);
  if (QWidget* row = anchor.isEmpty() ? nullptr : list->findChild<QWidget*>(anchor, Qt::FindDirectChildrenOnly)) {
    list->layout()->activate();  // the rows' places, now
    scroll_->verticalScrollBar()->setValue(row->y() - anchorTop);
  }
}

}  // namespace veldin
