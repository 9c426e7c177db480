/*
 * Lays out one week's report as a column of labels and hosts it in a scrolling screen with a week
 * switch, a send button and an export menu. Control runs in a circle: clicks and the showing of
 * the screen act on the model, the model's signals call refresh, and refresh rewrites the controls
 * from what the model then holds. The screen stores no report of its own, so the page and the
 * exports each ask the model for it when they need it. A page is built once from a report and a
 * time zone and has no way to update, so new data means a new page.
 */
#include "app/insights/WeeklyView.h"

#include "app/insights/WeeklyModel.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "core/reports/Roadmap.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

namespace {

// Every text of the page is a Tab stop, framed (the report has no other control), so the keyboard
// reaches and scrolls to each; the spacing between them counts the room kept for the frames.
Label* text(const QString& text, QWidget* parent, const Label::Style& style) {
  Label* l = Label::make(text, parent, style);
  Focus::textStop(l);
  return l;
}

// Adds a line of a section: wrapped and selectable; a line that says there is nothing is secondary.
void addLine(QVBoxLayout* box, const QString& line, QWidget* parent, bool secondary = false) {
  Label* l = text(line, parent, {.text = TextStyle::callout, .tint = secondary ? Tint::secondary : Tint::Pick{},
                                 .wrap = true, .selectable = true});
  l->setObjectName(QStringLiteral("weekly.line"));
  box->addWidget(l);
}

// The returned box is already in the page, so lines added to it afterwards land under their
// heading. Its own spacing is 0; the gap between two sections comes from the page layout.
QVBoxLayout* section(QVBoxLayout* page, QWidget* parent, const QString& heading) {
  auto* box = new QVBoxLayout;
  box->setSpacing(0);
  Label* h = text(heading, parent,
                  {.text = TextStyle::headline,
                   .name = QStringLiteral("weekly.heading"), .wrap = true, .selectable = true});
  box->addWidget(h);
  page->addLayout(box);
  return box;
}

// Adds a cell of the runs' table: a header in bold secondary caption; a count or an amount, and
// its header, against the right of the column (a cell the grid aligns shrinks to its text, where
// the label's own alignment does nothing: those fill their column).
void addCell(QGridLayout* grid, int row, int column, const QString& cell, QWidget* parent, bool header, bool digits) {
  Label* l = header ? text(cell, parent, {.text = TextStyle::caption, .weight = QFont::Bold, .tint = Tint::secondary,
                                          .selectable = true})
                    : text(cell, parent, {.text = TextStyle::callout, .selectable = true});
  l->setObjectName(QStringLiteral("weekly.cell"));
  if (digits) {
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(l, row, column);
  } else {
    grid->addWidget(l, row, column, Qt::AlignLeft);
  }
}

}  // namespace

// Builds the sections from top to bottom with the page itself as the labels' parent. That creation
// order matters beyond the look, because texts() reads the labels back as children of the page.
WeeklyPage::WeeklyPage(const WeeklyReport& report, const QTimeZone& zone, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("weekly.page"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(6);

  Label* title = text(report.title(zone), this,
                      {.text = TextStyle::title2, .weight = QFont::Bold,
                       .name = QStringLiteral("weekly.title"), .wrap = true, .selectable = true});
  page->addWidget(title);

  QVBoxLayout* releases = section(page, this, QStringLiteral("Sorties"));
  if (report.releases.isEmpty()) addLine(releases, QStringLiteral("Aucune version publiée cette semaine."), this, true);
  for (const auto& r : report.releases) addLine(releases, r.app + QStringLiteral(" : ") + r.versions.join(QStringLiteral(", ")), this);

  QVBoxLayout* bugs = section(page, this, QStringLiteral("Bugs (Tessaret)"));
  // An absent count means the hub gave no answer, which is not the same as zero: a week without
  // bugs has a value and reads "Ouverts : 0".
  if (!report.bugsOpened) {
    addLine(bugs, QStringLiteral("Tessaret n’a pas répondu : connecte-toi avec Tessaret, puis rouvre le rapport."), this, true);
  } else {
    addLine(bugs, QStringLiteral("Ouverts : ") + QString::number(*report.bugsOpened), this);
    // The fixed count can be missing on its own while the opened one is known, so it has its own
    // fallback text.
    addLine(bugs, QStringLiteral("Corrigés : ") + (report.bugsFixed ? QString::number(*report.bugsFixed)
                                                                    : QStringLiteral("Tessaret ne donne pas encore la date du changement")),
            this);
  }

  QVBoxLayout* orvo = section(page, this, QStringLiteral("Orvo"));
  if (report.families.isEmpty()) {
    addLine(orvo, QStringLiteral("Aucun run cette semaine."), this, true);
  } else {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    // The month is added to the amount's header when the report names one: "mars" gives "€ IA
    // (mars, à ce jour)", no month gives a bare "€ IA".
    const QString eur = QStringLiteral("€ IA") + (report.eurMonth ? QStringLiteral(" (") + *report.eurMonth + QStringLiteral(", à ce jour)") : QString());
    const QStringList heads = {QStringLiteral("Famille"), QStringLiteral("Runs"), QStringLiteral("Échecs"), eur};
    // Row 0 holds the headers, so the families start at row 1. Column 0 is the name and the others
    // are figures, hence c > 0 for the right alignment, matching the flags passed for the cells
    // below.
    for (int c = 0; c < heads.size(); ++c) addCell(grid, 0, c, heads[c], this, true, c > 0);
    int row = 1;
    for (const auto& f : report.families) {
      addCell(grid, row, 0, f.name, this, false, false);
      addCell(grid, row, 1, QString::number(f.runs), this, false, true);
      addCell(grid, row, 2, QString::number(f.failed), this, false, true);
      addCell(grid, row, 3, WeeklyReport::euros(f.eur), this, false, true);
      ++row;
    }
    // Column 4 holds no cell. It takes the spare width, which keeps the four real columns packed
    // to the left instead of spread over the page.
    grid->setColumnStretch(4, 1);
    orvo->addLayout(grid);
  }

  QVBoxLayout* hours = section(page, this, QStringLiteral("Heures"));
  addLine(hours, QStringLiteral("Humains : ") + WeeklyReport::hours(report.humanHours), this);
  addLine(hours, QStringLiteral("Agents : ") + WeeklyReport::hours(report.agentHours), this);

  QVBoxLayout* done = section(page, this, QStringLiteral("Fait sur les feuilles de route"));
  if (report.done.isEmpty()) addLine(done, QStringLiteral("Aucune carte passée à « Fait » cette semaine."), this, true);
  for (const RoadmapCard& card : report.done)
    addLine(done, Roadmap::productName(card.tool) + QStringLiteral(" — ") + card.title, this);
  // Takes the height left over, so that a short report stays at the top with its sections close
  // together.
  page->addStretch(1);
}

// Relies on Qt listing children in the order they were created, which the constructor makes the
// reading order. A label created early but placed lower would come out in the wrong position here.
QStringList WeeklyPage::texts() const {
  QStringList out;
  for (const QLabel* l : findChildren<QLabel*>()) out.append(l->text());
  return out;
}

// The model is used but not owned. The widgets are all made before the signals are connected and
// refresh() is called, since refresh() writes to them without checking for null.
WeeklyView::WeeklyView(WeeklyModel* model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("weekly"));
  setAccessibleName(QStringLiteral("Rapport de la semaine"));
  setWindowTitle(QStringLiteral("Rapport de la semaine"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("weekly.scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // It only scrolls: no Tab stop of its own. Tab goes through the bar and the report's texts,
  // each brought into view.
  scroll->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(scroll);
  auto* inner = new QWidget;
  // The side margins below take 24 on each side, so the content itself is at most 720 wide.
  inner->setMaximumWidth(720 + 48);
  auto* stack = new QVBoxLayout(inner);
  stack->setContentsMargins(24, 24, 24, 24);
  stack->setSpacing(16);
  stack->addWidget(screenTitle(QStringLiteral("Rapport de la semaine"), inner, QStringLiteral("weekly.screenTitle")));

  auto* bar = new QHBoxLayout;
  // A button group is exclusive by default, so checking one week's segment unchecks the other.
  auto* week = new QButtonGroup(this);
  auto segment = [&](const QString& text, bool previous) {
    auto* b = new QToolButton(inner);
    b->setText(text);
    b->setAccessibleName(text);
    b->setObjectName(previous ? QStringLiteral("weekly.last") : QStringLiteral("weekly.current"));
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    week->addButton(b);
    bar->addWidget(b);
    // A click changes the model and nothing else here; the segments' checked state is set from the
    // model in refresh().
    connect(b, &QToolButton::clicked, model_, [this, previous] { model_->setPrevious(previous); });
    return b;
  };
  last_ = segment(QStringLiteral("La semaine dernière"), true);
  current_ = segment(QStringLiteral("Cette semaine"), false);
  bar->setSpacing(0);
  bar->addStretch(1);
  send_ = new QToolButton(inner);
  send_->setObjectName(QStringLiteral("weekly.send"));
  send_->setText(QStringLiteral("Envoyer en note Tessaret"));
  send_->setAccessibleName(send_->text());
  send_->setToolTip(QStringLiteral("Crée la note dans Wesk (Zid), qui l’envoie dans Tessaret. Sans Wesk : copie le texte."));
  export_ = menuButton(inner, QStringLiteral("weekly.export"), QStringLiteral("Exporter"));
  auto* menu = new QMenu(export_);
  QAction* pdf = menu->addAction(QStringLiteral("PDF…"));
  pdf->setObjectName(QStringLiteral("weekly.pdf"));
  QAction* md = menu->addAction(QStringLiteral("Markdown…"));
  md->setObjectName(QStringLiteral("weekly.markdown"));
  export_->setMenu(menu);
  bar->addSpacing(8);
  bar->addWidget(send_);
  // The week's segments join (the bar has no spacing); the two actions do not.
  bar->addSpacing(Layouts::controlGap);
  bar->addWidget(export_);
  stack->addLayout(bar);
  // Each export takes the report of the week shown when it is pressed.
  connect(send_, &QToolButton::clicked, this, [this] {
    if (auto r = model_->report()) model_->sendToTessaret(*r);
  });
  connect(pdf, &QAction::triggered, this, [this] {
    if (auto r = model_->report()) model_->savePDF(*r);
  });
  connect(md, &QAction::triggered, this, [this] {
    if (auto r = model_->report()) model_->saveMarkdown(*r);
  });

  notice_ = Label::make({}, inner,
                        {.text = TextStyle::callout, .tint = Tint::secondary,
                         .name = QStringLiteral("weekly.notice"), .wrap = true});
  stack->addWidget(notice_);
  error_ = Label::make({}, inner,
                       {.text = TextStyle::callout, .tint = Tint::red,
                        .name = QStringLiteral("weekly.error"), .wrap = true});
  stack->addWidget(error_);
  busy_ = busyBar(inner);
  busy_->setObjectName(QStringLiteral("weekly.busy"));
  stack->addWidget(busy_, 0, Qt::AlignHCenter);
  // The page alone in its box: what a rebuild keeps the focus in.
  pageBox_ = new QWidget(inner);
  content_ = new QVBoxLayout(pageBox_);
  content_->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(pageBox_);
  stack->addStretch(1);
  // The scroll area takes ownership of the parentless inner widget. It is handed over once its
  // layout is set, because a layout given later would leave the content invisible.
  scroll->setWidget(inner);

  // Four signals share one slot, as refresh() redraws from the whole state and needs no hint of
  // what changed. lastSeenChanged is left out: nothing on this screen shows that value.
  for (auto signal : {&WeeklyModel::inputChanged, &WeeklyModel::previousChanged, &WeeklyModel::errorChanged,
                      &WeeklyModel::noticeChanged})
    connect(model_, signal, this, &WeeklyView::refresh);
  refresh();
}

// Loads again at each show event, including those the window system sends when a minimised window
// comes back. Loads may therefore overlap, which the model settles in favour of the last one
// started. The task's context is the model rather than this view.
void WeeklyView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QCoro::connect(model_->load(), model_, [] {});
}

// Null as long as the model has no report. Each refresh() replaces the page, so the pointer should
// not be kept across model changes.
WeeklyPage* WeeklyView::page() const { return page_; }

// Can run at any time and any number of times, since it reads everything from the model and adds
// nothing to it.
void WeeklyView::refresh() {
  // setChecked does not emit clicked, so following the model here cannot call setPrevious back and
  // loop.
  last_->setChecked(model_->previous());
  current_->setChecked(!model_->previous());
  // The report is computed at each read; one copy serves this whole pass, so the buttons, the busy
  // bar and the page agree with each other.
  const auto report = model_->report();
  send_->setVisible(report.has_value());
  export_->setVisible(report.has_value());
  notice_->setText(model_->notice().value_or(QString()));
  notice_->setVisible(model_->notice().has_value());
  error_->setText(model_->error().value_or(QString()));
  error_->setVisible(model_->error().has_value());
  // Busy means neither a report nor an error yet. When a report is there, a reload shows no bar
  // and the page stays; when there is an error as well, both are visible together.
  busy_->setVisible(!report && !model_->error());
  // Made before the old page goes and alive until the new one is in place, so it spans the whole
  // replacement.
  const Focus::Keeper keep(pageBox_);
  if (page_) {
    // deleteLater waits for the event loop, so without hide() the old page would still show beside
    // the new one. The pointer is cleared at once because there may be no report to replace it,
    // and page() must not return a widget about to be deleted.
    page_->hide();
    page_->deleteLater();
    page_ = nullptr;
  }
  if (report) {
    page_ = new WeeklyPage(*report, model_->zone(), pageBox_);
    content_->addWidget(page_);
  }
}

}  // namespace veldin
