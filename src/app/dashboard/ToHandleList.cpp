/*
 * Shows a list of reports under foldable project headers and lets the keyboard or a click pick
 * one. The reports stay as given at construction; what changes is the state, that is, the folded
 * projects and the current report. A step or a fold updates the state, has rebuild() make the
 * widgets again from it, then emits stateChanged(), so a listener that reads state() finds the new
 * value. visible() gives the order the keys walk through. A click on a line records the choice,
 * emits and opens the report without a rebuild.
 */
#include "app/dashboard/ToHandleList.h"

#include "app/dashboard/BoardParts.h"
#include "app/widgets/Clickable.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Look.h"
#include "core/base/Fr.h"
#include "core/reports/ToHandle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

ToHandleList::ToHandleList(QList<Report> list, std::function<void(const Report&)> open, QDateTime now, State state,
                           QWidget* parent)
    : QWidget(parent), list_(std::move(list)), open_(std::move(open)), now_(std::move(now)), state_(std::move(state)),
      column_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("toHandle"));
  setAccessibleName(QString::fromUtf8("À traiter"));
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(4);
  // An empty list keeps the widget's default policy of no focus, so Tab passes it by.
  if (!list_.isEmpty()) setFocusPolicy(Qt::StrongFocus);
  rebuild();
}

// Groups the reports anew with the same call as rebuild(), so the order matches the lines on
// screen.
QList<Report> ToHandleList::visible() const {
  QList<Report> out;
  for (const ToHandle::Group& g : ToHandle::grouped(list_))
    if (!state_.folded.contains(g.project)) out << g.reports;
  return out;
}

void ToHandleList::move(int step) {
  QList<ReportRef> refs;
  for (const Report& r : visible()) refs << r.ref;
  // The step is given the refs of the visible lines, so j and k pass over folded groups.
  state_.current = ToHandle::step(state_.current, step, refs);
  rebuild();
  emit stateChanged();
}

void ToHandleList::setFolded(const QString& project, bool folded) {
  if (folded)
    state_.folded.insert(project);
  else
    state_.folded.remove(project);
  // Folding leaves state_.current alone. If the current line is in the folded group, no visible
  // line matches it and Return is passed on; unfolding the group highlights it again.
  rebuild();
  emit stateChanged();
}

void ToHandleList::keyPressEvent(QKeyEvent* event) {
  if (list_.isEmpty()) return QWidget::keyPressEvent(event);
  // The test for no modifier lets combinations such as Ctrl+J fall through to QWidget.
  if (event->key() == Qt::Key_J && event->modifiers() == Qt::NoModifier) return move(+1);
  if (event->key() == Qt::Key_K && event->modifiers() == Qt::NoModifier) return move(-1);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    for (const Report& r : visible())
      if (state_.current == r.ref) {
        // The key counts as handled even when no callback was given.
        if (open_) open_(r);
        return;
      }
    event->ignore();  // nothing highlighted: the key goes on to the window
    return;
  }
  QWidget::keyPressEvent(event);
}

void ToHandleList::rebuild() {
  // Lives until the method returns, so it spans both the removal of the old widgets and the making
  // of the new ones.
  const Focus::Keeper keep(this);
  Layouts::clear(column_);
  const Look look = Look::of(this);
  if (list_.isEmpty()) {
    auto* row = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    Icons::set(symbol, QStringLiteral("checkmark.circle"), 14, Tint::secondary);
    row->addWidget(symbol);
    row->addWidget(Label::make(QString::fromUtf8("Tout est pris en charge."), this,
                               {.tint = Tint::secondary, .name = QStringLiteral("toHandle.none")}),
                   1);
    column_->addLayout(row);
    // The early return also leaves out the hint about j and k, which have nothing to move through
    // here.
    return;
  }
  for (const ToHandle::Group& g : ToHandle::grouped(list_)) {
    const bool open = !state_.folded.contains(g.project);
    auto* header = new QToolButton(this);
    header->setObjectName(QStringLiteral("toHandle.group"));
    header->setAccessibleName(g.project);
    header->setText(g.project + QString::fromUtf8(" · ") + QString::number(g.reports.size()));
    header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setAutoRaise(true);
    header->setFont(styleFont(TextStyle::headline));
    const QString project = g.project;
    // The captured value is the fold state to set: on an open group, open is true, so a click
    // calls setFolded(project, true). The rebuild that follows makes a new header with the
    // opposite value.
    connect(header, &QToolButton::clicked, this, [this, project, open] { setFolded(project, open); });
    column_->addWidget(header);
    if (!open) continue;
    for (const Report& r : g.reports) {
      // The report is captured by value because the groups it comes from end with this method. The
      // state is updated and announced before the report opens.
      auto* line = new Clickable([this, r] {
        state_.current = r.ref;
        emit stateChanged();
        if (open_) open_(r);
      }, this);
      line->setObjectName(QStringLiteral("toHandle.line"));
      // The lines are reached with j and k inside the list, which is the Tab stop.
      line->setFocusPolicy(Qt::NoFocus);
      line->setAttribute(Qt::WA_StyledBackground, true);  // the current line's plate
      line->setAccessibleName(r.kindLabel() + QStringLiteral(" : ") + r.title);
      const bool current = state_.current == r.ref;
      line->setProperty("current", current);
      // The dot in the object name is escaped, since a bare one would end the name in a style
      // sheet selector. HexArgb keeps the 0.15 opacity in the colour's text.
      if (current)
        line->setStyleSheet(QStringLiteral("#toHandle\\.line { background: %1; border-radius: 6px; }")
                                .arg(withAlpha(look.blue, 0.15).name(QColor::HexArgb)));
      auto* row = new QHBoxLayout(line);
      row->setContentsMargins(6, 6, 6, 6);
      const bool idea = r.isIdea();
      auto* symbol = new QLabel(line);
      symbol->setObjectName(QStringLiteral("toHandle.symbol"));
      symbol->setFixedWidth(18);
      // The symbol in the report's colour: severe first, then an idea's orange.
      const Tint::Pick colour = [severe = r.isSevere(), idea](const Look& l) {
        return severe ? Look::ko() : idea ? l.orange : l.secondary;
      };
      // The shape depends on the idea flag alone, so a severe idea keeps its lightbulb and changes
      // colour.
      Icons::set(symbol, idea ? QStringLiteral("lightbulb") : QStringLiteral("ant"), 14, colour);
      row->addWidget(symbol);
      auto* kind = Label::make(BoardParts::reportKind(r), line,
                               {.text = TextStyle::caption,
                                .weight = QFont::Bold,
                                .tint = Tint::secondary,
                                .name = QStringLiteral("toHandle.kind")});
      // One width for the kinds makes the titles start at the same place on each line.
      kind->setFixedWidth(150);
      row->addWidget(kind);
      row->addWidget(Label::make(r.title, line, {.name = QStringLiteral("toHandle.title")}), 1);
      if (r.created)
        row->addWidget(Label::make(
            Fr::relative(*r.created, now_, QTimeZone::systemTimeZone()), line,
            {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("toHandle.date")}));
      row->addWidget(Label::make(QString::fromUtf8("›"), line,
                                 {.tint = Tint::tertiary, .name = QStringLiteral("toHandle.chevron")}));
      column_->addWidget(line);
    }
  }
  auto* hint =
      Label::make(QString::fromUtf8("j / k pour passer d’une ligne à l’autre, Entrée pour ouvrir."), this,
                  {.text = TextStyle::caption, .tint = Tint::tertiary, .name = QStringLiteral("toHandle.hint")});
  hint->setContentsMargins(0, 4, 0, 0);
  column_->addWidget(hint);
}

void ToHandleList::paintEvent(QPaintEvent*) { Focus::paintRingIfFocused(this); }

}  // namespace veldin
