/*
 * Shows the messages of a DebugModel in a list and sends the user's choices back to it. The
 * controls write to the model (filter, pause, keep, clear); its signals come back to
 * DebugListModel, which patches its rows, and to DebugView::refresh, which rereads the model for
 * the pickers, buttons and status. The row model is created, and so connected, before refresh is,
 * so its rows are up to date when refresh picks the page to show. Its aboutToReload and reloaded
 * signals bracket the patching, which lets the view hold its scroll place. DebugRowDelegate takes
 * whole messages from the row model to measure and paint them.
 */
#include "app/insights/DebugView.h"

#include "app/insights/InsightWidgets.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Keys.h"
#include "app/widgets/ListPane.h"
#include "app/widgets/Look.h"
#include "app/widgets/SymbolLabel.h"
#include "core/base/Fr.h"
#include "core/local/Shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

namespace DebugConsole {

QString tint(const DebugMessage& message) {
  // An error is red whatever colour the message carries.
  if (message.isError()) return QStringLiteral("red");
  // A name added here needs its line in colorNamed too, which otherwise paints it in the row's
  // secondary colour.
  static const QStringList named = {QStringLiteral("green"), QStringLiteral("orange"), QStringLiteral("purple"),
                                    QStringLiteral("blue"), QStringLiteral("red")};
  if (message.color && named.contains(*message.color)) return *message.color;
  return QStringLiteral("secondary");
}

// Both sizeHint and paint go through this, so the height reserved and the lines drawn agree. Ten
// lines give the first eight; an empty text still gives one empty line, since split keeps empty
// parts.
QString visibleText(const QString& text) {
  const QStringList lines = text.split(u'\n');
  return lines.mid(0, maxLines).join(u'\n');
}

QString time(const QDateTime& at, const QTimeZone& zone) {
  return Fr::locale().toString(at.toTimeZone(zone).time(), QStringLiteral("HH:mm:ss"));
}

// The order of the tests matters: messages that the filter hides are reported as such even when
// the receiver is not listening.
QString emptyTitle(bool anyMessage, bool listening) {
  if (anyMessage) return QStringLiteral("Aucun message pour ces filtres");
  if (listening) return QStringLiteral("Rien reçu pour l’instant");
  return QStringLiteral("Le récepteur n’écoute pas");
}

// A problem takes the place of the usual help text rather than being added to it.
QString emptyDescription(const std::optional<QString>& problem) {
  if (problem) return *problem;
  return QStringLiteral("Les apps qui utilisent qim-debug (PHP, TypeScript) envoient ici leurs messages, sur 127.0.0.1:") +
         QString::number(DebugWire::port) + u'.';
}

QString status(bool listening) {
  return listening ? QStringLiteral("Écoute 127.0.0.1:") + QString::number(DebugWire::port)
                   : QStringLiteral("N’écoute pas");
}

// The held count shows only during a pause: with 12 messages waiting the label is "Reprendre
// (12)".
QString pauseLabel(bool paused, qsizetype held) {
  return paused ? QStringLiteral("Reprendre (") + QString::number(held) + u')' : QStringLiteral("Pause");
}

}  // namespace DebugConsole

DebugListModel::DebugListModel(DebugModel* model, QObject* parent) : QAbstractListModel(parent), model_(model) {
  connect(model_, &DebugModel::messagesChanged, this, &DebugListModel::reload);
  connect(model_, &DebugModel::filterChanged, this, [this] {
    reload();
    // A project chosen or no longer chosen changes what every row shows.
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
  });
  // The first rows are set without insertion signals: no view can be attached to the model while
  // it is being constructed.
  rows_ = model_->shown();
}

// The shown messages keep their order across a change (new ones come first, a filter or a
// removal only leaves some out), so one walk over the old rows and the new list matches them by
// id; each run of rows that went, or came, is removed or inserted at once.
void DebugListModel::reload() {
  // Sent before any row moves: DebugView::holdScroll has to measure the rows where they still
  // stand.
  emit aboutToReload();
  const QList<DebugMessage> next = model_->shown();
  // A repeated id overwrites its earlier position, so a row counts as gone only once its last
  // occurrence has been passed.
  QHash<QString, qsizetype> last;  // where each id stands last in the new list
  for (qsizetype j = 0; j < next.size(); ++j) last.insert(next[j].id, j);
  // rows_[0, i) is next[0, j).
  qsizetype i = 0;
  qsizetype j = 0;
  // Reads j as it stands at the call. An id absent from the new list gives -1, which is below any
  // j; one found at j or later is still to come, and its row must stay.
  auto gone = [&](qsizetype row) { return last.value(rows_[row].id, -1) < j; };
  while (j < next.size()) {
    if (i < rows_.size() && rows_[i].id == next[j].id) {
      // The same message with changed contents is updated in place, so the row keeps its selection
      // and its persistent indexes.
      if (rows_[i] != next[j]) {
        rows_[i] = next[j];
        emit dataChanged(index(int(i)), index(int(i)));
      }
      ++i;
      ++j;
    } else if (i < rows_.size() && gone(i)) {
      // With rows A B C and a new list N A C, N is inserted at 0 and A matches; at i = j = 2, B is
      // absent from the new list while C stands at 2, so the run to remove is B alone, and C then
      // matches.
      qsizetype end = i + 1;
      while (end < rows_.size() && gone(end)) ++end;
      // The view is told the range before rows_ changes, and both bounds are inclusive, hence end
      // - 1.
      beginRemoveRows({}, int(i), int(end - 1));
      rows_.remove(i, end - i);
      endRemoveRows();
    } else {
      // The run of new messages extends until the one that the current old row holds, or to the
      // end of the list when no old row is left.
      qsizetype end = j + 1;
      while (end < next.size() && !(i < rows_.size() && rows_[i].id == next[end].id)) ++end;
      // The last row is inclusive: three messages arriving at i = 2 take rows 2 to 4.
      beginInsertRows({}, int(i), int(i + end - j - 1));
      for (; j < end; ++j, ++i) rows_.insert(i, next[j]);
      endInsertRows();
    }
  }
  // Old rows left once the new list is used up have no counterpart. An empty new list skips the
  // loop and removes everything here in one go.
  if (i < rows_.size()) {
    beginRemoveRows({}, int(i), int(rows_.size() - 1));
    rows_.resize(i);
    endRemoveRows();
  }
  emit reloaded();
}

// A flat list: rows have no children, so a valid parent counts zero.
int DebugListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant DebugListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const DebugMessage& m = rows_[index.row()];
  // The whole text, not the eight lines painted: assistive tools and the view's type-ahead search
  // read it from here, while the delegate goes through at().
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return m.text;
  if (role == Qt::ToolTipRole) return m.origin.value_or(QString());
  return {};
}

namespace {

// A tint the message names, from the look; any other is the row's secondary colour.
QColor colorNamed(const QString& name, const Look& look, const QColor& secondary) {
  if (name == u"red") return look.red;
  if (name == u"green") return look.green;
  if (name == u"orange") return look.orange;
  if (name == u"purple") return look.purple;
  if (name == u"blue") return look.blue;
  return secondary;
}

// The row's spacing in pixels, above and below, between header and text, and at the sides.
// sizeHint and paint must use the same values, or the text would leave its row.
constexpr int kPad = 3;
constexpr int kGap = 4;
constexpr int kSide = 8;

}  // namespace

QSize DebugRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  // The cast is unchecked: the delegate works only on a view whose model is a DebugListModel
  // itself, not a proxy over one.
  const auto* rows = static_cast<const DebugListModel*>(index.model());
  const DebugMessage& m = rows->at(index.row());
  const QFontMetrics head(styleFont(TextStyle::caption, QFont::Bold));
  const QFontMetrics body(monoFont(TextStyle::callout));
  // Counted on the cut text: three lines hold two line breaks, so 2 + 1. With a header 14 high and
  // a line spacing of 16, the height is 3 + 14 + 4 + 48 + 3 + 2 = 74.
  const int lines = int(DebugConsole::visibleText(m.text).count(u'\n')) + 1;
  // The width the row needs (its time; the rest is cut to fit): the list widens every row to the
  // viewport as it is now. The viewport's width given here would be kept until the next layout,
  // and a vertical bar coming back would leave the rows wider than the list.
  const QFontMetrics mono(monoFont(TextStyle::caption));
  const int width = kSide + mono.horizontalAdvance(DebugConsole::time(m.receivedAt)) + kSide;
  return QSize(width, kPad + head.height() + kGap + lines * body.lineSpacing() + kPad + 2);
}

void DebugRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* rows = static_cast<const DebugListModel*>(index.model());
  const DebugMessage& m = rows->at(index.row());
  // The delegate shares the view's painter with the other rows, so the pen and font set below are
  // undone by restore at the end.
  painter->save();
  const QPalette& pal = option.palette;
  const Look look = Look::of(option.widget);
  ListPane::paintChosen(painter, option);
  const QColor text = pal.color(QPalette::Text);
  const QColor secondary = pal.color(QPalette::PlaceholderText);
  const QColor tertiary = withAlpha(secondary, 0.7);
  QRect r = option.rect.adjusted(kSide, kPad, -kSide, -kPad);

  // The header: kind, label, project … origin, time.
  const QFont bold = styleFont(TextStyle::caption, QFont::Bold);
  const QFont caption = styleFont(TextStyle::caption);
  const QFont mono = monoFont(TextStyle::caption);
  const int headHeight = QFontMetrics(bold).height();
  // x is the left edge still free and right, below, the right edge: each piece drawn moves its
  // edge inwards by its width plus 8, and the origin gets what remains between them.
  int x = r.left();
  auto draw = [&](const QString& s, const QFont& f, const QColor& c) {
    painter->setFont(f);
    painter->setPen(c);
    const int w = QFontMetrics(f).horizontalAdvance(s);
    painter->drawText(QRect(x, r.top(), w + 1, headHeight), Qt::AlignLeft | Qt::AlignVCenter, s);
    x += w + 8;
  };
  draw(m.kind, bold, colorNamed(DebugConsole::tint(m), look, secondary));
  if (m.label) draw(*m.label, caption, secondary);
  if (rows->showsProject()) draw(m.project, caption, tertiary);
  int right = r.right();
  auto drawRight = [&](const QString& s, const QFont& f, const QColor& c) {
    painter->setFont(f);
    painter->setPen(c);
    const int w = QFontMetrics(f).horizontalAdvance(s);
    painter->drawText(QRect(right - w, r.top(), w + 1, headHeight), Qt::AlignRight | Qt::AlignVCenter, s);
    right -= w + 8;
  };
  // The time goes first to take the far right; the origin then ends to its left.
  drawRight(DebugConsole::time(m.receivedAt), mono, secondary);
  // With no room left the origin is dropped. Otherwise it is cut in the middle, which keeps both
  // its start and its end readable.
  if (m.origin && right > x) {
    painter->setFont(mono);
    painter->setPen(secondary);
    const QString origin = QFontMetrics(mono).elidedText(*m.origin, Qt::ElideMiddle, right - x);
    painter->drawText(QRect(x, r.top(), right - x, headHeight), Qt::AlignRight | Qt::AlignVCenter, origin);
  }

  // The text, eight lines at most, each cut to the row's width.
  const QFont body = monoFont(TextStyle::callout);
  const QFontMetrics fm(body);
  painter->setFont(body);
  painter->setPen(text);
  // The first text line starts below the header by the same gap that sizeHint counted.
  int y = r.top() + headHeight + kGap;
  for (const QString& line : DebugConsole::visibleText(m.text).split(u'\n')) {
    painter->drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(line, Qt::ElideRight, r.width()));
    y += fm.lineSpacing();
  }
  painter->setPen(withAlpha(secondary, 0.3));
  painter->drawLine(option.rect.bottomLeft() + QPoint(kSide, 0), option.rect.bottomRight() - QPoint(kSide, 0));
  // The row the keyboard is on, which the arrows move from, gets the frame.
  if (Focus::shows(option)) Focus::paintRing(*painter, QRectF(option.rect), option.widget);
  painter->restore();
}

DebugView::DebugView(DebugModel* model, Services services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
  // Filled in once here, so the copy button and copyRow can call it without testing for an empty
  // function.
  if (!services_.copy) services_.copy = [](const QString& text) { QApplication::clipboard()->setText(text); };
  setObjectName(QStringLiteral("debug"));
  setAccessibleName(QStringLiteral("Debug"));
  setWindowTitle(QStringLiteral("Debug"));
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  bar->addWidget(screenTitle(QStringLiteral("Debug"), this, QStringLiteral("screen.title")));
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("debug.search"));
  search_->setAccessibleName(QStringLiteral("Rechercher"));
  search_->setPlaceholderText(QStringLiteral("Texte, étiquette, fichier…"));
  search_->setClearButtonEnabled(true);
  fitPrompt(search_);
  bar->addWidget(search_, 1);
  level_ = new QComboBox(this);
  level_->setObjectName(QStringLiteral("debug.level"));
  level_->setAccessibleName(QStringLiteral("Niveau"));
  fitEntries(level_);
  project_ = new QComboBox(this);
  project_->setObjectName(QStringLiteral("debug.project"));
  project_->setAccessibleName(QStringLiteral("Projet"));
  fitEntries(project_);
  // The filters and actions on a second row: on one row with the search they do not fit the
  // window's default width, and the search's prompt would be cut.
  auto* tools = new QHBoxLayout;
  tools->addWidget(level_);
  tools->addWidget(project_);
  auto tool = [this, tools](const QString& name, const QString& text, const QString& icon) {
    auto* b = Insight::toolButton(this, name, text, icon);
    tools->addWidget(b);
    return b;
  };
  // The pause button's text follows the model (refresh).
  pause_ = tool(QStringLiteral("debug.pause"), {}, QStringLiteral("pause.fill"));
  copy_ = tool(QStringLiteral("debug.copy"), QStringLiteral("Copier en Markdown"), QStringLiteral("doc.on.doc"));
  copy_->setToolTip(QStringLiteral("Copie les messages affichés, en Markdown."));
  clear_ = tool(QStringLiteral("debug.clear"), QStringLiteral("Tout effacer"), QStringLiteral("trash"));
  clear_->setToolTip(QStringLiteral("Tout effacer (") + Keys::label(Shortcuts::clearDebug) + u')');
  more_ = moreButton(this, QStringLiteral("debug.more"), QStringLiteral("Plus d’options"), nullptr);
  tools->addWidget(more_);
  auto* menu = new QMenu(more_);
  keep_ = menu->addAction(QStringLiteral("Garder les 1 000 derniers sur ce Mac"));
  keep_->setObjectName(QStringLiteral("debug.keep"));
  keep_->setCheckable(true);
  more_->setMenu(menu);
  tools->addStretch(1);
  layout->addLayout(bar);
  layout->addLayout(tools);

  stack_ = new QStackedWidget(this);
  empty_ = new Placeholder(stack_);
  empty_->setObjectName(QStringLiteral("debug.empty"));
  list_ = new ListPane::ChosenByUser(stack_);
  list_->setObjectName(QStringLiteral("debug.list"));
  list_->setAccessibleName(QStringLiteral("Messages"));
  // Created before refresh is connected to the model below: slots run in the order of their
  // connection, so the rows follow a change first.
  rows_ = new DebugListModel(model_, this);
  list_->setModel(rows_);
  connect(rows_, &DebugListModel::aboutToReload, this, &DebugView::holdScroll);
  connect(rows_, &DebugListModel::reloaded, this, &DebugView::restoreScroll);
  // The view does not take ownership of its delegate; the parent given here is what deletes it.
  list_->setItemDelegate(new DebugRowDelegate(list_));
  // Row heights depend on how many lines a message has, so the view must ask for each row's size.
  list_->setUniformItemSizes(false);
  // restoreScroll adds pixel distances to the scroll bar's value, which holds only when the bar
  // counts pixels rather than rows.
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  stack_->addWidget(empty_);
  stack_->addWidget(list_);
  layout->addWidget(stack_, 1);

  status_ = new SymbolLabel(this);
  status_->setObjectName(QStringLiteral("debug.status"));
  status_->setFont(styleFont(TextStyle::caption));
  layout->addWidget(status_);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The filter is copied, changed in one field and set whole, so the level and project chosen
    // stay as they were; the two pickers below do the same.
    DebugFilter f = model_->filter();
    f.text = text;
    model_->setFilter(f);
  });
  connect(level_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // fillPickers changes the entries and the current index, which also lands here; without
    // syncing_ that would write back to the filter while the pickers are being filled from it. An
    // index below zero means a box with no current entry.
    if (syncing_ || i < 0) return;
    DebugFilter f = model_->filter();
    // Entry 0 is "all" and clears the criterion. The test is on the position, as its stored value
    // is an empty string and not a missing one.
    f.level = i == 0 ? std::nullopt : std::optional(level_->itemData(i).toString());
    model_->setFilter(f);
  });
  connect(project_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (syncing_ || i < 0) return;
    DebugFilter f = model_->filter();
    f.project = i == 0 ? std::nullopt : std::optional(project_->itemData(i).toString());
    model_->setFilter(f);
  });
  connect(pause_, &QToolButton::clicked, model_, &DebugModel::togglePause);
  connect(copy_, &QToolButton::clicked, this, [this] {
    // Copies what the filter leaves in view; with nothing shown the clipboard keeps its contents.
    if (!model_->shown().isEmpty()) services_.copy(DebugLog::markdown(model_->shown()));
  });
  connect(clear_, &QToolButton::clicked, this, [this] {
    if (!model_->shown().isEmpty()) model_->clear();
  });
  auto* shortcut = new QShortcut(Keys::sequence(Shortcuts::clearDebug), this);
  // Active while the focus is on this view or a widget inside it. It goes through the button's
  // click, so a disabled button ignores the shortcut as well.
  shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  connect(shortcut, &QShortcut::activated, clear_, &QToolButton::click);
  connect(keep_, &QAction::toggled, model_, &DebugModel::setKeep);
  connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    // Below the last row there is no message to act on, so no menu opens.
    if (!index.isValid()) return;
    const int row = index.row();
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Copier en Markdown")), &QAction::triggered, this, [this, row] { copyRow(row); });
    connect(menu.addAction(QStringLiteral("Créer un bug…")), &QAction::triggered, this, [this, row] { createBug(row); });
    // The position is in the viewport's coordinates, as indexAt expects, so the viewport and not
    // the list maps it to the screen.
    menu.exec(list_->viewport()->mapToGlobal(at));
  });
  for (auto signal : {&DebugModel::messagesChanged, &DebugModel::filterChanged, &DebugModel::pausedChanged,
                      &DebugModel::heldChanged, &DebugModel::listeningChanged, &DebugModel::problemChanged,
                      &DebugModel::keepChanged})
    connect(model_, signal, this, &DebugView::refresh);
  refresh();
}

void DebugView::fillPickers() {
  // Held until both boxes are filled: their index signals must not reach the filter meanwhile.
  syncing_ = true;
  const DebugFilter& f = model_->filter();
  auto fill = [](QComboBox* box, const QString& all, const QStringList& values, const std::optional<QString>& chosen) {
    // The entries: every value, and a chosen value whose messages were cleared, which stays
    // chosen.
    QList<std::pair<QString, QString>> wanted{{all, QString()}};  // text, value
    for (const QString& v : values) wanted.append({v, v});
    if (chosen && !values.contains(*chosen)) wanted.append({*chosen, *chosen});
    auto entry = [box](int i) { return std::pair(box->itemText(i), box->itemData(i).toString()); };
    // Changed in place, one entry at a time, only where they differ: an open popup keeps the
    // entry under the keyboard.
    for (int i = 0; i < wanted.size(); ++i) {
      while (i < box->count() && !wanted.contains(entry(i))) box->removeItem(i);
      // From "all, A, C" to "all, B, C": at 1, A is no longer wanted and is removed, C does not
      // match B, so B is inserted before it, and C then matches at 2.
      if (i < box->count() && entry(i) == wanted[i]) continue;
      for (int later = i + 1; later < box->count(); ++later)
        if (entry(later) == wanted[i]) {
          // A wanted entry that stands further down is moved, not doubled: it is taken out there
          // and inserted at i.
          box->removeItem(later);
          break;
        }
      box->insertItem(i, wanted[i].first, wanted[i].second);
    }
    while (box->count() > wanted.size()) box->removeItem(box->count() - 1);
    // Without a choice entry 0 stays current. The search starts at 1, past the "all" entry.
    int current = 0;
    if (chosen)
      for (int i = 1; i < box->count(); ++i)
        if (box->itemData(i).toString() == *chosen) current = i;
    // Insertions and removals shift the box's current index by themselves, so it is set only where
    // it ended up wrong.
    if (box->currentIndex() != current) box->setCurrentIndex(current);
  };
  fill(level_, QStringLiteral("Tous les niveaux"), model_->levels(), f.level);
  fill(project_, QStringLiteral("Tous les projets"), model_->projects(), f.project);
  syncing_ = false;
}

// Rereads the whole state whichever signal called it, so the handlers need no order among
// themselves and a further call changes nothing.
void DebugView::refresh() {
  fillPickers();
  const QList<DebugMessage> shown = model_->shown();
  if (shown.isEmpty()) {
    // Messages that exist but are not shown mean that the filter hides them; the title then speaks
    // of the filters rather than of the receiver.
    empty_->show(QStringLiteral("ladybug"), DebugConsole::emptyTitle(!model_->messages().isEmpty(), model_->listening()),
                 DebugConsole::emptyDescription(model_->problem()));
    stack_->setCurrentWidget(empty_);
  } else {
    stack_->setCurrentWidget(list_);
  }
  pause_->setText(DebugConsole::pauseLabel(model_->paused(), model_->held().size()));
  // The button was built with an empty text, and its accessible name does not follow later changes
  // by itself.
  pause_->setAccessibleName(pause_->text());
  Icons::set(pause_, model_->paused() ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
  pause_->setToolTip(model_->paused() ? QStringLiteral("Montre ce qui est arrivé pendant la pause.")
                                      : QStringLiteral("Fige la liste : les messages attendent."));
  // Pressed from the keyboard, or emptied by the sender while it has the focus, a button keeps
  // the focus beside it.
  Focus::setEnabledInPlace(copy_, !shown.isEmpty());
  Focus::setEnabledInPlace(clear_, !shown.isEmpty());
  {
    // setChecked would emit toggled and send the model's own value back through setKeep.
    const QSignalBlocker block(keep_);
    keep_->setChecked(model_->keep());
  }
  status_->set(model_->listening() ? QStringLiteral("dot.radiowaves.left.and.right") : QStringLiteral("wifi.slash"),
               DebugConsole::status(model_->listening()), Tint::secondary);
  status_->setToolTip(model_->problem().value_or(QString()));
}

void DebugView::holdScroll() {
  // Places noted for an earlier change must not serve for this one.
  heldTops_.clear();
  // At the top nothing is noted, so restoreScroll finds an empty list and leaves the bar alone.
  if (list_->verticalScrollBar()->value() == 0) return;
  const QRect area = list_->viewport()->rect();
  // Starts at the row under the viewport's top edge, often partly scrolled out with a negative
  // top, and ends at the first row below the view or after the last one, where siblingAtRow gives
  // an invalid index.
  for (QModelIndex i = list_->indexAt(area.topLeft()); i.isValid(); i = i.siblingAtRow(i.row() + 1)) {
    const int top = list_->visualRect(i).top();
    if (top > area.bottom()) break;
    // Persistent indexes follow their row through the insertions and removals that reload
    // announces, and turn invalid when it is removed. Several rows are noted in case the first
    // ones go.
    heldTops_.append({QPersistentModelIndex(i), top});
  }
}

void DebugView::restoreScroll() {
  // The exchange empties heldTops_ at once, so the model stops tracking these indexes after the
  // change.
  for (const auto& [index, top] : std::exchange(heldTops_, {})) {
    if (!index.isValid()) continue;
    QScrollBar* bar = list_->verticalScrollBar();
    // A row noted at -10 that stands at 50 after a 60-pixel row came above it moves the bar from
    // 200 to 200 + 50 + 10 = 260, which puts it back at -10.
    bar->setValue(bar->value() + list_->visualRect(index).top() - top);
    return;
  }
}

void DebugView::copyRow(int row) {
  // A row outside the list is ignored; at() itself does not check.
  if (row < 0 || row >= rows_->rowCount()) return;
  services_.copy(DebugLog::markdown({rows_->at(row)}));
}

NewBugForm* DebugView::createBug(int row) {
  if (row < 0 || row >= rows_->rowCount()) return nullptr;
  // One sheet at a time: an earlier one still open is deleted once control returns to the event
  // loop.
  if (sheet_) sheet_->deleteLater();
  sheet_ = new NewBugForm(BugDraft(rows_->at(row)), services_.bug, this);
  sheet_->setAttribute(Qt::WA_DeleteOnClose);
  // Accepting or rejecting the sheet emits finished, which schedules its deletion too; sheet_ is a
  // QPointer and goes back to null by itself.
  connect(sheet_, &QDialog::finished, sheet_, &QObject::deleteLater);
  // Window-modal and without waiting: open returns at once, so the caller gets the sheet while it
  // is on screen.
  sheet_->open();
  return sheet_;
}

}  // namespace veldin
