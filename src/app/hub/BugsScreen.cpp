/*
 * Shows the bugs in sections beside the report of the chosen one, with filters, triage, duplicate
 * marking and dashboard pins. User input changes the BugsModel or selected_, and render() redraws
 * the filters, menus, list and detail pane from those two. selected_ is the selection that counts:
 * the tree's own is rewritten from it while syncing_ is set, so its signal is ignored then.
 * renderList() builds fresh items on each pass and syncRows() merges them into the rows already on
 * display. build() has to run before the first render(), which uses its widgets.
 */
#include "app/hub/BugsScreen.h"

#include "app/services/TessaretSession.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Look.h"
#include "app/widgets/Palette.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Placeholder.h"
#include "app/widgets/Tint.h"
#include "core/base/Fr.h"
#include "core/base/Text.h"
#include "core/dashboard/Pins.h"
#include "core/local/Shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace veldin {

namespace {

// A gravity other than the three tested here, an empty one included, comes out yellow.
QColor gravityColor(const QString& gravity, const Look& look) {
  if (gravity == QLatin1String("critical")) return look.red;
  if (gravity == QLatin1String("high")) return look.orange;
  if (gravity == QLatin1String("low")) return look.secondary;
  return look.yellow;
}

// This tag is the key under which a bug is pinned: allPinned() and togglePins() both have to build
// it here, or they would look up different pins.
QString reportTag(const QString& id) { return ReportRef{ReportRef::Source::tracker, id}.tag(); }

// The pointer is taken by value so that the coroutine keeps its own copy while suspended. With the
// model gone, the task ends without loading anything.
QCoro::Task<void> reload(QPointer<BugsModel> model) {
  if (model) co_await model->load();
}

// Built on the first call and shared afterwards; the order here is the order of the status entries
// in triageMenu().
const QStringList& triageStatuses() {
  static const QStringList statuses{QStringLiteral("new"), QStringLiteral("in_progress"),
                                    QStringLiteral("resolved"), QStringLiteral("closed")};
  return statuses;
}

// A row without an id counts as a header, so every bug row must carry BugRows::id. An invalid
// index is neither bug nor header, which ends the loops in moveCursor().
bool isSection(const QModelIndex& index) { return index.isValid() && !index.data(BugRows::id).isValid(); }

// The bugs list: the arrow keys go from bug to bug across the sections, over their headers.
class BugList final : public QTreeView {
 public:
  using QTreeView::QTreeView;

 protected:
  // Lets the base class pick the target and corrects it only when that is a header. The search
  // then goes on in the direction of travel until it meets a bug; indexAbove() and indexBelow()
  // walk the visible rows, so bugs in a folded section are passed over.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const QModelIndex from = currentIndex();
    const QModelIndex to = QTreeView::moveCursor(action, modifiers);
    if (!isSection(to)) return to;
    const bool sideways = action == MoveLeft || action == MoveRight;
    // Left on a bug would otherwise take the keyboard to its section, the parent row.
    if (sideways && from.isValid() && !isSection(from)) return from;
    // MoveEnd counts as upward: when the last visible row is a header, as with a folded last
    // section, the nearest bug lies above it. MoveHome lands on the first header and searches
    // downward.
    const bool up = action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveEnd;
    QModelIndex bug = up ? indexAbove(to) : indexBelow(to);
    while (isSection(bug)) bug = up ? indexAbove(bug) : indexBelow(bug);
    if (bug.isValid()) return bug;
    // Above the first section: the bug the keyboard is on stays, or the first one takes it.
    if (from.isValid() && !isSection(from)) return from;
    // Reached when the search found no bug and the keyboard was not on one either. With no bug
    // below the header, the keyboard stays where it was.
    for (bug = indexBelow(to); isSection(bug);) bug = indexBelow(bug);
    return bug.isValid() ? bug : from;
  }
};

// What a row shows and says; what a refresh compares.
const int kRowRoles[] = {Qt::DisplayRole, Qt::ToolTipRole, Qt::AccessibleTextRole, Qt::FontRole,
                         BugRows::id, BugRows::gravity, BugRows::idea, BugRows::pending,
                         BugRows::duplicateOf, BugRows::detailsLine, BugRows::section};

// Identifies a row by content rather than position, so that renderList() can find it again after a
// refresh. The prefixes keep a bug and a section with the same id apart: id 7 gives "b:7" for the
// bug and "g:7" for the section.
QString rowKey(const QModelIndex& index) {
  if (!index.isValid()) return {};
  const QVariant id = index.data(BugRows::id);
  return id.isValid() ? QStringLiteral("b:") + id.toString() : QStringLiteral("g:") + index.data(BugRows::section).toString();
}

// Brings the rows under `parent` to `wanted` in place: each row keeps its item and only what
// differs is written, so the list keeps its scroll position and the keyboard's anchor; rows
// are added or dropped at the end only. Takes the wanted items; the sections it adds are
// returned to be unfolded.
void syncRows(QStandardItem* parent, const QList<QStandardItem*>& wanted, QList<QStandardItem*>& added) {
  for (int i = 0; i < wanted.size(); ++i) {
    QStandardItem* want = wanted.at(i);
    if (i >= parent->rowCount()) {
      // The parent now owns the item, and the children it already has come along with it, so there
      // is nothing to recurse into.
      parent->appendRow(want);
      // Bugs appended to an existing section land in this list too; the caller has to pick out the
      // sections.
      added << want;
      continue;
    }
    QStandardItem* have = parent->child(i);
    // Only the roles in kRowRoles are carried over to a reused row: a role newly set in
    // renderList() has to be added there, or it would show on appended rows only. A value absent
    // from the wanted item clears the old one, which is how a tooltip goes away once a bug is no
    // longer pending.
    for (int role : kRowRoles)
      if (have->data(role) != want->data(role)) have->setData(want->data(role), role);
    if (have->flags() != want->flags()) have->setFlags(want->flags());
    // The children are detached first because deleting `want` would delete those still attached;
    // the recursive call takes them over.
    QList<QStandardItem*> children;
    while (want->rowCount() > 0) children << want->takeRow(0).first();
    syncRows(have, children, added);
    delete want;
  }
  // With 5 rows present and 3 wanted, this removes 2 rows starting at row 3.
  if (parent->rowCount() > wanted.size()) parent->removeRows(int(wanted.size()), parent->rowCount() - int(wanted.size()));
}

}  // namespace

namespace BugRows {

// Joins the parts that exist with a middle dot. Gravity is there in every case; status, reporter
// and age are left out when empty or unset, so no separator is left dangling. The caller passes
// `now`, so the rows of one refresh are measured against the same instant.
QString details(const Bug& bug, const QDateTime& now, const QTimeZone& zone) {
  QStringList parts;
  parts << QStringLiteral("Gravité ") + Bug::gravityLabel(bug.gravity);
  if (!bug.statusLabel().isEmpty()) parts << bug.statusLabel();
  if (bug.reporter && !bug.reporter->isEmpty()) parts << *bug.reporter;
  if (bug.created) parts << Fr::relative(*bug.created, now, zone);
  return parts.join(QStringLiteral(" · "));
}

// The plural starts at 2, as in French: 0 and 1 give "changement", 3 gives "3 changements".
QString banner(qsizetype changes) {
  return QString::number(changes) + QStringLiteral(" changement") + (changes >= 2 ? QStringLiteral("s") : QString()) +
         QStringLiteral(" en attente de Tessaret : Veldin les renverra.");
}

QString pickerHeading(qsizetype chosen) {
  if (chosen < 2) return QStringLiteral("Ce bug est un doublon de…");
  return QStringLiteral("Ces ") + QString::number(chosen) + QStringLiteral(" bugs sont des doublons de…");
}

}  // namespace BugRows

// --- Row -------------------------------------------------------------------------------------

void BugRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!index.data(BugRows::id).isValid()) {  // a section header
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const QString title = opt.text;
  // The style draws the background, selection and focus from an option without text; the title is
  // kept aside and drawn by hand below, otherwise it would appear twice.
  opt.text.clear();
  const QWidget* widget = option.widget;
  (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  const Look look = Look::of(widget);
  const bool selected = option.state & QStyle::State_Selected;
  // On a selected row both text colours become the highlight's own, as the look's colours are
  // meant for the normal background.
  const QColor text = selected ? option.palette.color(QPalette::HighlightedText) : look.primary;
  const QColor faint = selected ? option.palette.color(QPalette::HighlightedText) : look.secondary;

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QRect r = option.rect.adjusted(4, 3, -4, -3);
  const QFontMetrics fm(option.font);
  painter->setPen(Qt::NoPen);
  painter->setBrush(gravityColor(index.data(BugRows::gravity).toString(), look));
  // Centres the 8-pixel dot on the title line: a font height of 17 puts it 4.5 pixels down, which
  // the division by 2.0 preserves.
  painter->drawEllipse(QRectF(r.left(), r.top() + (fm.height() - 8) / 2.0, 8, 8));
  // The 8 pixels of the dot plus a gap of 6; the lines under the title use the same 14 to align
  // with it.
  int x = r.left() + 14;
  painter->setFont(option.font);
  painter->setPen(text);
  QString shown = title;
  const bool idea = index.data(BugRows::idea).toBool();
  const bool pending = index.data(BugRows::pending).toBool();
  // Room kept free for the marks before the title is shortened. With 300 pixels available and both
  // marks present, the title gets 240.
  const int reserve = (idea ? 40 : 0) + (pending ? 20 : 0);
  shown = fm.elidedText(shown, Qt::ElideRight, r.right() - x - reserve);
  painter->drawText(QRect(x, r.top(), r.right() - x, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
  // Measured on the shortened text, so the marks follow directly after what is really drawn.
  x += fm.horizontalAdvance(shown) + 6;
  const QFont small = styleFont(TextStyle::caption2);
  if (idea) {
    const QFont f = styleFont(TextStyle::caption2, QFont::Bold);
    painter->setFont(f);
    painter->setPen(look.orange);
    painter->drawText(QRect(x, r.top(), 40, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Idée"));
    x += QFontMetrics(f).horizontalAdvance(QStringLiteral("Idée")) + 6;
  }
  if (pending) {
    // The sync symbol in the secondary colour, the size of the small text.
    const int side = QFontMetrics(small).height();
    Icons::tinted(QStringLiteral("arrow.triangle.2.circlepath"), faint)
        .paint(painter, QRect(x, r.top() + (fm.height() - side) / 2, side, side));
  }
  const QFont caption = styleFont(TextStyle::caption);
  const QFontMetrics cm(caption);
  painter->setFont(caption);
  painter->setPen(faint);
  int y = r.top() + fm.height() + 2;
  // This role holds the title of the other bug, not its id. When it is set, the extra line pushes
  // the details down by one caption line and 2 pixels, which sizeHint() has to allow for.
  const QString duplicate = index.data(BugRows::duplicateOf).toString();
  if (!duplicate.isEmpty()) {
    painter->drawText(QRect(r.left() + 14, y, r.width() - 14, cm.height()), Qt::AlignLeft,
                      cm.elidedText(QStringLiteral("Doublon de « ") + duplicate + QStringLiteral(" »"), Qt::ElideRight, r.width() - 14));
    y += cm.height() + 2;
  }
  painter->drawText(QRect(r.left() + 14, y, r.width() - 14, cm.height()), Qt::AlignLeft,
                    cm.elidedText(index.data(BugRows::detailsLine).toString(), Qt::ElideRight, r.width() - 14));
  painter->restore();
}

QSize BugRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!index.data(BugRows::id).isValid()) return QStyledItemDelegate::sizeHint(option, index);
  const QFontMetrics fm(option.font);
  const QFontMetrics cm(styleFont(TextStyle::caption));
  // Must follow the layout in paint(): 3 pixels above and below, the title line, a gap of 2 and
  // the details line. With a title height of 16 and a caption height of 13 that makes 37, or 52
  // with the duplicate line; the return adds 4 more as spacing.
  int h = 6 + fm.height() + 2 + cm.height();
  if (!index.data(BugRows::duplicateOf).toString().isEmpty()) h += cm.height() + 2;
  return {200, h + 4};
}

// --- Duplicate picker ------------------------------------------------------------------------

QList<Bug> DuplicatePicker::candidates(const QList<Bug>& bugs, const QSet<QString>& chosen, const QString& search) {
  QList<Bug> out;
  for (const Bug& b : bugs) {
    // A bug being marked must not be offered as its own original.
    if (chosen.contains(b.id)) continue;
    // An empty search lets everything through. Otherwise the id has to match in full, while the
    // title goes through searchContains().
    if (!search.isEmpty() && b.id != search && !Text::searchContains(b.title, search)) continue;
    out.append(b);
  }
  return out;
}

DuplicatePicker::DuplicatePicker(BugsModel* model, QSet<QString> chosen, QWidget* parent)
    : QDialog(parent), model_(model), chosen_(std::move(chosen)) {
  setObjectName(QStringLiteral("duplicatePicker"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(460);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  layout->addWidget(Label::make(BugRows::pickerHeading(chosen_.size()), this, {.text = TextStyle::headline}));
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("duplicateSearch"));
  search_->setAccessibleName(QStringLiteral("Cherche un bug"));
  search_->setPlaceholderText(QStringLiteral("Cherche un bug"));
  connect(search_, &QLineEdit::textChanged, this, &DuplicatePicker::fill);
  layout->addWidget(search_);
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("duplicateCandidates"));
  list_->setAccessibleName(QStringLiteral("Bugs"));
  list_->setMinimumHeight(240);
  list_->setItemDelegate(new BugRow(list_));
  // This runs on later signals only: mark_ does not exist yet here, and the list stays empty until
  // fill() at the end of the constructor.
  connect(list_, &QListWidget::currentItemChanged, this, [this] { mark_->setEnabled(list_->currentItem()); });
  layout->addWidget(list_);
  layout->addWidget(Label::make(QStringLiteral("Veldin ajoute une note interne « Doublon de… » et ferme le bug dans Tessaret."),
                                this, {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true}));
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Annuler"));
  cancel->setAccessibleName(cancel->text());
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(cancel);
  mark_ = new QPushButton(QStringLiteral("Marquer en doublon"));
  mark_->setAccessibleName(mark_->text());
  mark_->setDefault(true);
  mark_->setEnabled(false);
  // The button is disabled without a current item, but both are checked again before use. The
  // chosen bugs are the duplicates and the current item is the one they point to; the dialog
  // closes without waiting for any result.
  connect(mark_, &QPushButton::clicked, this, [this] {
    QListWidgetItem* item = list_->currentItem();
    if (!item || !model_) return;
    model_->markDuplicate(chosen_, item->data(BugRows::id).toString());
    accept();
  });
  row->addWidget(mark_);
  layout->addLayout(row);
  // Has to come last, since fill() reads search_ and writes to list_ and mark_.
  fill();
}

// Rebuilds the whole list on each change of the search text, so the current item is lost each time
// and has to be picked again.
void DuplicatePicker::fill() {
  list_->clear();
  if (!model_) return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // Starts from all of the model's bugs with the queue applied, not from the groups shown in the
  // tree.
  for (const Bug& b : candidates(model_->queue().applied(model_->bugs()), chosen_, search_->text())) {
    // Passing the list as parent both inserts the item and hands over its ownership. The roles set
    // below are those BugRow reads; without the id the delegate would draw the row as a section
    // header.
    auto* item = new QListWidgetItem(b.title, list_);
    item->setData(BugRows::id, b.id);
    item->setData(BugRows::gravity, b.gravity);
    item->setData(BugRows::idea, b.isIdea);
    item->setData(BugRows::detailsLine, BugRows::details(b, now, QTimeZone::systemTimeZone()));
  }
  // Evaluated after the refill, so that the button cannot stay enabled for an item that is gone.
  mark_->setEnabled(list_->currentItem());
}

// --- Screen ----------------------------------------------------------------------------------

BugsScreen::BugsScreen(BugsModel* model, ReportView::Services report, Defaults pins, QWidget* parent)
    : QWidget(parent), model_(model), reportServices_(std::move(report)), pins_(std::move(pins)) {
  reportServices_.hub.require("BugsScreen");
  setObjectName(QStringLiteral("bugsScreen"));
  setAccessibleName(QStringLiteral("Bugs"));
  // The widgets have to exist before the signals below are connected, because render() uses them
  // unchecked.
  build();
  connect(model_, &BugsModel::changed, this, &BugsScreen::render);
  connect(reportServices_.hub.session, &TessaretSession::signedInChanged, this, [this] {
    render();
    // A screen that has not been shown yet leaves the loading to its first showEvent().
    if (shown_ && model_) model_->load();
  });
  render();
}

void BugsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each time the screen comes back: what changed on the hub meanwhile shows.
  shown_ = true;
  // A load already running is left to finish rather than joined by a second one.
  if (model_ && !model_->loading()) model_->load();
}

// The screen's colours come from the look through Tint, which follows a change of look.
void BugsScreen::setAppearance(const qim::Appearance&) {}

void BugsScreen::build() {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* split = new QSplitter(Qt::Horizontal, this);
  outer->addWidget(split);

  auto* left = new QWidget;
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(8, 8, 8, 0);
  column->setSpacing(6);
  column->addWidget(screenTitle(QStringLiteral("Bugs"), left, QStringLiteral("bugs.title")));
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("bugSearch"));
  search_->setAccessibleName(QStringLiteral("Rechercher"));
  search_->setPlaceholderText(QStringLiteral("Titre, site, personne…"));
  search_->setClearButtonEnabled(true);
  // The pane is at least 320 wide (less its margins), and wider when its pickers need it: a
  // fixed minimum on the pane would squeeze "Tous les projets" under the combo's arrow.
  search_->setMinimumWidth(320 - 16);
  fitPrompt(search_);
  // Each filter control copies the current filter, changes its own field and sets the whole back,
  // so the other criteria survive. render() does not write to this field, which leaves the caret
  // alone while typing.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    BugFilter f = model_->filter();
    f.search = text;
    model_->setFilter(f);
  });
  column->addWidget(search_);

  auto* filters = new QHBoxLayout;
  openOnly_ = new QButtonGroup(this);
  for (const auto& [label, open] : {std::pair{QStringLiteral("Ouverts"), true}, std::pair{QStringLiteral("Tous"), false}}) {
    auto* b = new QToolButton;
    b->setText(label);
    b->setAccessibleName(label);
    b->setCheckable(true);
    b->setChecked(open);
    // The ids carry the meaning, 1 for open bugs only and 0 for all; the handler below and
    // render() both rely on them.
    openOnly_->addButton(b, open ? 1 : 0);
    filters->addWidget(b);
  }
  // idClicked comes from clicks only, so the setChecked() in render() does not lead back here. A
  // click on the button already chosen ends at the comparison.
  connect(openOnly_, &QButtonGroup::idClicked, this, [this](int id) {
    BugFilter f = model_->filter();
    if (f.openOnly == (id == 1)) return;
    f.openOnly = id == 1;
    model_->setFilter(f);
    // Only this criterion also calls filterChanged(); search, gravity and project stop at
    // setFilter().
    model_->filterChanged();
  });
  gravity_ = new QComboBox;
  gravity_->setObjectName(QStringLiteral("gravityFilter"));
  gravity_->setAccessibleName(QStringLiteral("Gravité"));
  // The first entry has no data, and the handler turns that missing value into "no gravity
  // filter".
  gravity_->addItem(QStringLiteral("Toutes gravités"));
  for (const QString& g : Bug::gravities()) gravity_->addItem(Text::capitalized(Bug::gravityLabel(g)), g);
  connect(gravity_, &QComboBox::activated, this, [this](int index) {
    BugFilter f = model_->filter();
    const QVariant v = gravity_->itemData(index);
    f.gravity = v.isValid() ? std::optional(v.toString()) : std::nullopt;
    model_->setFilter(f);
  });
  filters->addWidget(gravity_);
  project_ = new QComboBox;
  project_->setObjectName(QStringLiteral("projectFilter"));
  project_->setAccessibleName(QStringLiteral("Projet"));
  // The pickers are as wide as their longest entry: the arrow never covers it.
  fitEntries(project_);
  fitEntries(gravity_);
  // `activated` reports only a choice by the user. With currentIndexChanged, the clear() and
  // setCurrentIndex() in render() would overwrite the filter on every redraw.
  connect(project_, &QComboBox::activated, this, [this](int index) {
    BugFilter f = model_->filter();
    const QVariant v = project_->itemData(index);
    f.project = v.isValid() ? std::optional(v.toString()) : std::nullopt;
    model_->setFilter(f);
  });
  filters->addWidget(project_, 1);
  column->addLayout(filters);

  auto* actions = new QHBoxLayout;
  // Starts without a menu; render() gives it one for the current selection.
  triage_ = menuButton(nullptr, QStringLiteral("triage"), QStringLiteral("Trier"));
  actions->addWidget(triage_);
  pin_ = new QPushButton;
  pin_->setObjectName(QStringLiteral("pinBugs"));
  connect(pin_, &QPushButton::clicked, this, [this] { togglePins(selected_); });
  actions->addWidget(pin_);
  actions->addStretch();
  // Ctrl+R is the main window's (one shortcut per key, handed to the screen on display).
  QToolButton* refresh = refreshButton(this, QStringLiteral("refreshBugs"), Shortcuts::refreshBugs);
  connect(refresh, &QToolButton::clicked, this, [this] { model_->load(); });
  actions->addWidget(refresh);
  column->addLayout(actions);

  listPane_ = new QStackedWidget;
  listState_ = new Placeholder;
  listState_->setObjectName(QStringLiteral("bugsState"));
  QPushButton* signIn = listState_->button(QStringLiteral("Se connecter avec Tessaret"), QStringLiteral("signIn"));
  connect(signIn, &QPushButton::clicked, this, [this] { reportServices_.hub.session->start(); });
  listPane_->addWidget(listState_);
  auto* listPage = new QWidget;
  {
    auto* box = new QVBoxLayout(listPage);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    tree_ = new BugList;
    tree_->setObjectName(QStringLiteral("bugsList"));
    tree_->setAccessibleName(QStringLiteral("Liste des bugs"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setUniformRowHeights(false);
    tree_->setItemDelegate(new BugRow(tree_));
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    rows_ = new QStandardItemModel(this);
    tree_->setModel(rows_);
    // Connected after setModel(), which gives the view a new selection model. A change by the user
    // replaces selected_ entirely, so ids that were kept but are not listed drop out at this
    // point.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
      if (syncing_) return;
      QSet<QString> ids;
      for (const QModelIndex& i : tree_->selectionModel()->selectedIndexes())
        if (i.data(BugRows::id).isValid()) ids.insert(i.data(BugRows::id).toString());
      selected_ = ids;
      render();
    });
    connect(tree_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
      const QModelIndex index = tree_->indexAt(at);
      if (!index.data(BugRows::id).isValid()) return;
      const QString id = index.data(BugRows::id).toString();
      // A right click inside the selection acts on all of it, one elsewhere on that row alone:
      // with A and B selected, B gives a menu for both and C a menu for C.
      const QSet<QString> ids = selected_.contains(id) ? selected_ : QSet<QString>{id};
      QMenu* menu = rowMenu(ids, this);
      // popup() returns at once, so the menu lives on the heap and deletes itself on closing.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(tree_->viewport()->mapToGlobal(at));
    });
    box->addWidget(tree_, 1);
    errorRow_ = new QWidget;
    auto* errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(8, 8, 8, 8);
    errorText_ = Label::make({}, nullptr,
                             {.text = TextStyle::caption, .name = QStringLiteral("triageError"), .wrap = true});
    errorText_->setAccessibleName(QStringLiteral("Erreur de tri"));
    Palette::setWarning(errorText_, true);
    auto* warningSign = new QLabel;
    Icons::set(warningSign, QStringLiteral("exclamationmark.triangle"), 12, Tint::orange);
    errorLine->addWidget(warningSign, 0, Qt::AlignTop);
    errorLine->addWidget(errorText_, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("dismissTriageError"));
    ok->setAccessibleName(ok->text());
    connect(ok, &QPushButton::clicked, this, [this] { model_->setTriageError(std::nullopt); });
    errorLine->addWidget(ok);
    box->addWidget(errorRow_);
    // The changes still to send: the sync symbol and the count, in the secondary colour.
    bannerRow_ = new QWidget;
    auto* bannerLine = new QHBoxLayout(bannerRow_);
    bannerLine->setContentsMargins(8, 8, 8, 8);
    bannerLine->setSpacing(4);
    auto* sync = new QLabel;
    Icons::set(sync, QStringLiteral("arrow.triangle.2.circlepath"), 12, Tint::secondary);
    bannerLine->addWidget(sync, 0, Qt::AlignTop);
    banner_ = Label::make({}, nullptr,
                          {.text = TextStyle::caption, .tint = Tint::secondary,
                           .name = QStringLiteral("pendingBanner")});
    banner_->setAccessibleName(QStringLiteral("En attente"));
    bannerLine->addWidget(banner_, 1);
    box->addWidget(bannerRow_);
  }
  listPane_->addWidget(listPage);
  column->addWidget(listPane_, 1);
  split->addWidget(left);

  detail_ = new QStackedWidget;
  detail_->setMinimumWidth(360);
  detailState_ = new Placeholder;
  detailState_->setObjectName(QStringLiteral("bugsDetailState"));
  // This page stays for the life of the screen, while report pages are added and removed beside
  // it.
  detail_->addWidget(detailState_);
  split->addWidget(detail_);
  // Extra width goes to the detail pane; the list keeps its own when the window grows.
  split->setStretchFactor(1, 1);
  split->setSizes({380, 600});
}

// Redraws everything from the model and selected_, and may be called at any time. The setters used
// on the filter controls do not fire the signals build() listens to, so a redraw leaves the filter
// unchanged.
void BugsScreen::render() {
  if (!model_) return;
  // Filters.
  const BugFilter& f = model_->filter();
  if (QAbstractButton* b = openOnly_->button(f.openOnly ? 1 : 0)) b->setChecked(true);
  gravity_->setCurrentIndex(f.gravity ? gravity_->findData(*f.gravity) : 0);
  project_->clear();
  project_->addItem(QStringLiteral("Tous les projets"));
  for (const BugsModel::Choice& c : model_->projectChoices()) project_->addItem(c.title, c.key);
  // findData() gives -1 for a project that is not among the choices, which would leave the picker
  // blank; the first entry is shown instead.
  project_->setCurrentIndex(f.project ? std::max(0, project_->findData(*f.project)) : 0);

  QMenu* old = triage_->menu();
  // The menu's actions hold a copy of the ids, so a new menu is needed whenever the selection may
  // have changed.
  triage_->setMenu(triageMenu(selected_, triage_));
  delete old;
  triage_->setEnabled(!selected_.isEmpty());
  pin_->setEnabled(!selected_.isEmpty());
  pin_->setText(pinTitle(selected_));
  pin_->setAccessibleName(pin_->text());
  renderList();
  renderDetail();
}

void BugsScreen::renderList() {
  // Shows the placeholder page and hides its button, so the sign-in case has to show the button
  // again after calling this.
  auto state = [&](const QString& icon, const QString& title, const QString& description = {}) {
    listState_->show(icon, title, description);
    listState_->setButtonVisible(false);
    listPane_->setCurrentIndex(0);
  };
  // The first state that applies wins: sign-in, then the model's note, then loading, then an empty
  // result. Each returns before the tree is touched, so its rows and folding are still there when
  // the list comes back. The error and banner rows sit on the list page and are not updated in
  // these cases.
  if (model_->needsSignIn()) {
    state(QStringLiteral("ant"), QStringLiteral("Bugs"),
          QStringLiteral("Connecte Veldin à Tessaret pour voir les bugs de tous les projets."));
    listState_->setButtonVisible(true);
    return;
  }
  if (model_->note()) {
    state(QStringLiteral("ant"), *model_->note());
    return;
  }
  if (!model_->loaded()) {
    listState_->showBusy();
    listPane_->setCurrentIndex(0);
    return;
  }
  const QList<BugGroup> groups = model_->groups();
  if (groups.isEmpty()) {
    state(QStringLiteral("checkmark.circle"),
          model_->filter().openOnly ? QStringLiteral("Aucun bug ouvert") : QStringLiteral("Aucun bug"));
    return;
  }
  listPane_->setCurrentIndex(1);
  // Rewriting rows can change the tree's selection. Without this flag the handler would take that
  // for the user's choice, overwrite selected_ and call render() again from within.
  syncing_ = true;
  // Read before the rows are rewritten: items are reused by position, so the same index may stand
  // for another bug afterwards.
  const QString current = rowKey(tree_->currentIndex());
  QList<QStandardItem*> sections;
  const QDateTime now = reportServices_.orvo.clock();
  const QTimeZone zone = QTimeZone::systemTimeZone();
  const TriageQueue& queue = model_->queue();
  for (const BugGroup& g : groups) {
    auto* section = new QStandardItem(g.title + QStringLiteral(" (") + QString::number(g.bugs.size()) + QStringLiteral(")"));
    section->setData(g.id, BugRows::section);
    // Keeps headers out of the selection; they can still be the current row, which is why rowKey()
    // covers them too.
    section->setSelectable(false);
    QFont f = section->font();
    f.setBold(true);
    section->setFont(f);
    for (const Bug& b : g.bugs) {
      auto* row = new QStandardItem(b.title);
      row->setData(b.id, BugRows::id);
      row->setData(b.gravity, BugRows::gravity);
      row->setData(b.isIdea, BugRows::idea);
      row->setData(queue.isPending(b.id), BugRows::pending);
      const auto dup = queue.duplicates.find(b.id);
      // The queue maps a bug to the id of the one it duplicates; the row gets that bug's title.
      if (dup != queue.duplicates.end()) row->setData(model_->title(*dup), BugRows::duplicateOf);
      const QString details = BugRows::details(b, now, zone);
      row->setData(details, BugRows::detailsLine);
      row->setData(b.title + QStringLiteral(" · ") + details, Qt::AccessibleTextRole);
      if (queue.isPending(b.id)) row->setToolTip(QStringLiteral("En attente de Tessaret"));
      section->appendRow(row);
    }
    sections << section;
  }
  QList<QStandardItem*> added;
  syncRows(rows_->invisibleRootItem(), sections, added);
  // Only top-level items have no parent, so this unfolds new sections and skips new bugs. Reused
  // rows keep the folding they had.
  for (QStandardItem* item : std::as_const(added))
    if (!item->parent()) tree_->expand(item->index());
  // The keyboard stays on its bug (or section) when a refresh moved it to another row.
  if (!current.isEmpty() && rowKey(tree_->currentIndex()) != current)
    for (int g = 0; g < rows_->rowCount(); ++g) {
      const QModelIndex section = rows_->index(g, 0);
      // NoUpdate moves the keyboard position without touching the selection. If the bug or section
      // has gone, nothing matches and the position stays as it is.
      if (rowKey(section) == current) tree_->selectionModel()->setCurrentIndex(section, QItemSelectionModel::NoUpdate);
      for (int r = 0; r < rows_->rowCount(section); ++r)
        if (rowKey(rows_->index(r, 0, section)) == current)
          tree_->selectionModel()->setCurrentIndex(rows_->index(r, 0, section), QItemSelectionModel::NoUpdate);
    }
  // Has to follow the row changes, since it looks the ids up in the new rows, and to precede the
  // reset of syncing_.
  syncSelection();
  syncing_ = false;

  errorRow_->setVisible(bool(model_->triageError()));
  errorText_->setText(model_->triageError().value_or(QString()));
  bannerRow_->setVisible(!queue.isEmpty());
  banner_->setText(BugRows::banner(queue.changes.size()));
}

// Writes selected_ into the tree in one step. Selected bugs that are not listed, for instance
// filtered out, are skipped but stay in selected_. Callers set syncing_ around this, or the
// handler would drop those ids.
void BugsScreen::syncSelection() {
  QItemSelection selection;
  for (int g = 0; g < rows_->rowCount(); ++g) {
    const QModelIndex section = rows_->index(g, 0);
    for (int r = 0; r < rows_->rowCount(section); ++r) {
      const QModelIndex i = rows_->index(r, 0, section);
      if (selected_.contains(i.data(BugRows::id).toString())) selection.select(i, i);
    }
  }
  tree_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// The tree is brought in line here as well as in render(), because renderList() returns early
// while a placeholder is shown.
void BugsScreen::setSelected(QSet<QString> ids) {
  selected_ = std::move(ids);
  syncing_ = true;
  syncSelection();
  syncing_ = false;
  render();
}

// Shows a report for exactly one selected bug that the model knows, and a message otherwise. The
// report view is kept across redraws as long as the bug stays the same.
void BugsScreen::renderDetail() {
  auto showState = [&](const QString& title, const QString& description = {}) {
    detailState_->show(QStringLiteral("ant"), title, description);
    detail_->setCurrentWidget(detailState_);
    if (report_) {
      detail_->removeWidget(report_);
      report_->deleteLater();
    }
    // report_ is not reset here and its deletion is only scheduled. Clearing the id stops the
    // comparison below from bringing back a view that is about to go.
    reportFor_.clear();
  };
  if (selected_.size() >= 2) {
    showState(QString::number(selected_.size()) + QStringLiteral(" bugs choisis"),
              QStringLiteral("Change leur statut ou leur gravité avec « Trier » ou le clic droit."));
    return;
  }
  std::optional<Bug> bug;
  if (selected_.size() == 1) {
    const QString id = *selected_.begin();
    // Searches all of the model's bugs rather than the groups on display, so a bug missing from
    // the list can keep its report open.
    for (const Bug& b : model_->queue().applied(model_->bugs()))
      if (b.id == id) {
        bug = b;
        break;
      }
  }
  if (!bug) {
    showState(QStringLiteral("Choisis un bug"));
    return;
  }
  // render() runs on each model change; rebuilding the view each time would discard whatever state
  // it holds, such as its scroll position.
  if (report_ && reportFor_ == bug->id) {
    detail_->setCurrentWidget(report_);
    return;
  }
  if (report_) {
    detail_->removeWidget(report_);
    report_->deleteLater();
  }
  // The callback lives in the report view and holds a guarded pointer, so it does not keep a
  // dangling one if the model is destroyed first.
  QPointer<BugsModel> model = model_;
  report_ = new ReportView(Report(*bug), false, [model] { return reload(model); }, reportServices_);
  reportFor_ = bug->id;
  detail_->addWidget(report_);
  detail_->setCurrentWidget(report_);
}

// Builds the entries shared by the triage button and the right-click menu. Each action keeps its
// own copy of the ids, so it applies to the bugs the menu was built for even if the selection
// changes meanwhile.
QMenu* BugsScreen::triageMenu(const QSet<QString>& ids, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("triageMenu"));
  QPointer<BugsModel> model = model_;
  menu->addSection(QStringLiteral("Statut"));
  for (const QString& s : triageStatuses())
    menu->addAction(Report::statusLabel(s), this, [model, ids, s] {
      // set() takes a status and a gravity; nullopt marks the one this entry does not change. The
      // gravity entries below do the reverse.
      if (model) model->set(ids, s, std::nullopt);
    });
  menu->addSection(QStringLiteral("Gravité"));
  for (const QString& g : Bug::gravities())
    menu->addAction(Text::capitalized(Bug::gravityLabel(g)), this, [model, ids, g] {
      if (model) model->set(ids, std::nullopt, g);
    });
  menu->addSeparator();
  menu->addAction(QStringLiteral("Doublon de…"), this, [this, ids] { pickDuplicate(ids); });
  return menu;
}

QMenu* BugsScreen::rowMenu(const QSet<QString>& ids, QWidget* parent) {
  QMenu* menu = triageMenu(ids, parent);
  menu->addSeparator();
  // The wording is fixed when the menu is built, while togglePins() looks at the pins again when
  // the entry is chosen.
  QAction* pin = menu->addAction(pinTitle(ids), this, [this, ids] { togglePins(ids); });
  pin->setObjectName(QStringLiteral("pinBugsEntry"));
  return menu;
}

// Selects the bugs first, so that the list shows which ones the dialog is about, even after a
// right click outside the selection. open() does not block and the dialog deletes itself on
// closing, so the returned pointer is good only until then.
DuplicatePicker* BugsScreen::pickDuplicate(const QSet<QString>& ids) {
  setSelected(ids);
  auto* picker = new DuplicatePicker(model_, ids, this);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->open();
  return picker;
}

bool BugsScreen::allPinned(const QSet<QString>& ids) const {
  // all_of() is true for an empty set, which would offer to unpin when nothing is selected.
  if (ids.isEmpty()) return false;
  const Pins pins(pins_);
  return std::all_of(ids.begin(), ids.end(), [&](const QString& id) { return pins.isPinned(reportTag(id)); });
}

QString BugsScreen::pinTitle(const QSet<QString>& ids) const {
  return allPinned(ids) ? QStringLiteral("Désépingler du tableau de bord") : QStringLiteral("Épingler au tableau de bord");
}

// Brings all the bugs to the same state instead of flipping each one. With A pinned and B not, the
// first call pins B and leaves A alone; a second call finds both pinned and unpins both.
void BugsScreen::togglePins(const QSet<QString>& ids) {
  if (ids.isEmpty()) return;
  const bool unpin = allPinned(ids);
  Pins pins(pins_);
  const QList<Bug> shown = model_->queue().applied(model_->bugs());
  // A QSet has no dependable order; sorting makes the pins change in the same order each time.
  QStringList sorted(ids.begin(), ids.end());
  sorted.sort();
  for (const QString& id : std::as_const(sorted)) {
    const QString ref = reportTag(id);
    // Skips the bugs already in the target state, since toggle() would reverse them.
    if (pins.isPinned(ref) != unpin) continue;
    // Used when the bug is not in the model's list; otherwise the loop replaces it with the bug's
    // title.
    QString title = QStringLiteral("Bug ") + id;
    for (const Bug& b : shown)
      if (b.id == id) title = b.title;
    // The pins stay as they were stored; the line says so.
    if (const auto failure = pins.toggle(ref, title)) {
      // The first failure ends the loop: bugs handled before it keep their new state and the rest
      // are not tried. The message appears in the error row under the list.
      model_->setTriageError(failure);
      break;
    }
  }
  // Updates the pin button, whose wording depends on the pins just changed.
  render();
}

}  // namespace veldin
