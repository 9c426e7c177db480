/*
 * Shows the products as a tree by family or as a flat list of search results, and pushes a
 * product's page over them. Rows are rebuilt from the ProductsModel on its signals and find their
 * project again through a key kept in column 0. User actions do not change pages directly: they
 * set the model's path or linking value, and the resulting signal brings up the page or the link
 * sheet. Of the two stacks, pages_ switches between the list and the pushed page, and content_
 * between error, busy, results and tree.
 */
#include "app/products/ProductsView.h"

#include "app/products/HealthBadge.h"
#include "app/products/LinkSheet.h"
#include "app/products/ProductsModel.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Formats.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Look.h"
#include "app/widgets/Placeholder.h"
#include "app/widgets/Selection.h"
#include "core/base/Text.h"
#include "core/dashboard/Pins.h"
#include "core/local/Shortcuts.h"
#include "kit/QimRef.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace veldin {

namespace ProductRows {

// Both sides go through the same folding before the comparison. An empty search is contained in
// every name, so fillResults() deals with that case before calling this.
bool matches(const Project& project, const QString& search) {
  return Text::fold(project.name).contains(Text::fold(search));
}

// Nothing when there is no report or the report has no line for this family; the tree then leaves
// the amount blank instead of showing zero.
std::optional<QString> familyCost(const std::optional<CostReport>& costs, const QString& slug) {
  if (!costs) return std::nullopt;
  const std::optional<ProjectCost> row = costs->familyCost(slug);
  if (!row) return std::nullopt;
  return Formats::eur(row->estEUR);
}

// menuFor() recognises the linking entry by comparing its title with the same text, so a change to
// "Rattacher…" has to be made in both places.
QStringList menuTitles(bool inSandbox, bool pinned) {
  QStringList titles;
  if (inSandbox) titles << QStringLiteral("Rattacher…");
  titles << (pinned ? QStringLiteral("Désépingler du tableau de bord")
                    : QStringLiteral("Épingler au tableau de bord"));
  return titles;
}

}  // namespace ProductRows

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;      // "p:<id>" or "g:<slug>": identity across reloads
constexpr int kProjectRole = Qt::UserRole + 2;  // index into the model's projects
// Holds a Project::Health as an int. Only the badge cell of a project row sets it, so its presence
// tells a project from a family in column 2.
constexpr int kHealthRole = Qt::UserRole + 3;
constexpr int kCaptionRole = Qt::UserRole + 4;
constexpr int kSecondaryRole = Qt::UserRole + 5;  // drawn in the look's secondary colour
constexpr int kSymbolRole = Qt::UserRole + 6;  // the row's symbol, drawn in the look's secondary colour

// The caption font when its digits already have one width (DejaVu's do), else the monospaced
// one: Qt 6.4 cannot ask a font for its tabular figures.
QFont digitsFont(TextStyle style) {
  const QFont font = styleFont(style);
  const QFontMetrics m(font);
  const int width = m.horizontalAdvance(QLatin1Char('0'));
  // One digit with another width than "0" is enough to fall back to the monospaced font, which
  // keeps the progress figures aligned from row to row.
  for (char c = '1'; c <= '9'; ++c)
    if (m.horizontalAdvance(QLatin1Char(c)) != width) return monoFont(style);
  return font;
}

QString productSymbol(const Project& project) {
  return project.isSuite() ? QStringLiteral("square.stack.3d.up") : QStringLiteral("square");
}

// Rows carry the project's studio reference when dragged: its own format and plain text.
class RowsModel final : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;
  QStringList mimeTypes() const override { return {qim::QimRef::mimeType(), QStringLiteral("text/plain")}; }
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  // The indexes of a dragged row can include each of its cells, so the key is read from column 0
  // and the first project found gives the data. Family rows ("g:") are skipped. Without any
  // reference the result is null, and Qt then starts no drag.
  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    for (const QModelIndex& index : indexes) {
      const QString key = index.siblingAtColumn(0).data(kKeyRole).toString();
      if (!key.startsWith(QLatin1String("p:"))) continue;
      if (const auto ref = qim::QimRef::make(qim::QimRef::Kind::peskProject, key.mid(2)))
        return ref->toMimeData();
    }
    return nullptr;
  }
};

// The name column draws a group's caption after its name; the last column the health badge.
class RowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Look look = Look::of(option.widget);
    if (index.column() == 2 && index.data(kHealthRole).isValid()) {
      // The cell's text is empty, so this draws just the background and the selection, over which
      // the badge is then painted.
      QStyledItemDelegate::paint(painter, option, index.siblingAtColumn(2));
      const auto health = Project::Health(index.data(kHealthRole).toInt());
      const QSize size = HealthBadge::sizeFor(health);
      // Placed 4 pixels from the right edge and centred in height: with the edge at 200 and a
      // badge 40 wide, it starts at 156.
      const QRect r(option.rect.right() - size.width() - 4, option.rect.center().y() - size.height() / 2,
                    size.width(), size.height());
      HealthBadge::paint(*painter, r, health, look, bool(option.state & QStyle::State_Selected));
      return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QColor faint = Selection::secondary(option.palette, look, selected);
    if (index.data(kSecondaryRole).toBool()) {
      QStyleOptionViewItem secondary(option);
      // Both colours are replaced because a selected row draws its text with HighlightedText;
      // changing Text alone would lose the secondary tone on selection.
      secondary.palette.setColor(QPalette::Text, faint);
      secondary.palette.setColor(QPalette::HighlightedText, faint);
      QStyledItemDelegate::paint(painter, secondary, index);
      return;
    }
    QStyledItemDelegate::paint(painter, option, index);
    const QString caption = index.data(kCaptionRole).toString();
    if (index.column() == 0 && !caption.isEmpty()) {
      // Family names are drawn bold through their item's font, which option.font does not carry
      // here. Measuring with the plain font would give too short a width and let the caption run
      // into the name.
      QFont bold = option.font;
      bold.setBold(true);
      const int start = option.rect.left() + QFontMetrics(bold).horizontalAdvance(index.data().toString()) + 14;
      painter->save();
      painter->setFont(styleFont(TextStyle::caption));
      painter->setPen(faint);
      painter->drawText(QRect(start, option.rect.top(), option.rect.right() - start, option.rect.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, caption);
      painter->restore();
    }
  }
  // The base class calls this both for painting and for measuring, so the symbol's width is
  // counted in the row's size too.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The symbol is tinted at drawing time, so that it follows the look of the view.
    const QString symbol = index.data(kSymbolRole).toString();
    if (symbol.isEmpty()) return;
    const bool selected = option->state & QStyle::State_Selected;
    option->icon = Icons::tinted(symbol, Selection::secondary(option->palette, Look::of(option->widget), selected));
    // The items carry no decoration of their own, so the flag has to be set by hand for the style
    // to draw the icon.
    option->features |= QStyleOptionViewItem::HasDecoration;
    if (option->decorationSize.isEmpty()) option->decorationSize = QSize(16, 16);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The column is sized to its contents, so it needs the badge's width plus 8 pixels: the 4 that
    // paint() leaves on the right and as many on the left.
    if (index.column() == 2 && index.data(kHealthRole).isValid())
      s.setWidth(HealthBadge::sizeFor(Project::Health(index.data(kHealthRole).toInt())).width() + 8);
    s.setHeight(std::max(s.height(), 24));
    return s;
  }
};

QTreeView* makeView(QWidget* parent, const QString& name, const QString& label, QStandardItemModel* rows) {
  auto* view = new QTreeView(parent);
  view->setObjectName(name);
  view->setAccessibleName(label);
  view->setModel(rows);
  view->setHeaderHidden(true);
  view->setItemDelegate(new RowDelegate(view));
  view->setDragEnabled(true);
  view->setDragDropMode(QAbstractItemView::DragOnly);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // Lets the view measure one row and apply its height to the rest, so a row must not need more
  // height than the others; the delegate gives them all a minimum of 24.
  view->setUniformRowHeights(true);
  view->header()->setStretchLastSection(false);
  return view;
}

// Needs the three columns to exist, so both fills call it after setColumnCount(3). The name takes
// the width that progress and badge leave free.
void layoutColumns(QTreeView* view) {
  view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  view->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
}

// Works from any cell of a row. An invalid index gives an empty string, which the callers read as
// "no row".
QString key(const QModelIndex& index) { return index.siblingAtColumn(0).data(kKeyRole).toString(); }

}  // namespace

ProductsView::ProductsView(ProductsModel* model, QWidget* parent)
    : ProductsView(model, ProductDetailView::Services{}, parent) {}

ProductsView::ProductsView(ProductsModel* model, ProductDetailView::Services detail, QWidget* parent)
    : QWidget(parent), model_(model), detailServices_(std::move(detail)) {
  setObjectName(QStringLiteral("products"));
  setAccessibleName(QStringLiteral("Produits"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);

  auto* list = new QWidget(pages_);
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(16, 12, 16, 12);
  auto* header = new QHBoxLayout;
  header->addWidget(screenTitle(QStringLiteral("Produits"), list, QStringLiteral("products.title")));
  header->addStretch(1);
  search_ = new QLineEdit(list);
  search_->setObjectName(QStringLiteral("products.search"));
  search_->setAccessibleName(QStringLiteral("Chercher un produit"));
  search_->setPlaceholderText(QStringLiteral("Chercher un produit"));
  search_->setClearButtonEnabled(true);
  search_->setMinimumWidth(220);
  fitPrompt(search_);
  header->addWidget(search_);
  refresh_ = refreshButton(list, QStringLiteral("products.refresh"), Shortcuts::refreshProducts);
  header->addWidget(refresh_);
  layout->addLayout(header);

  content_ = new QStackedWidget(list);
  error_ = new Placeholder(content_);
  error_->setObjectName(QStringLiteral("products.error"));
  content_->addWidget(error_);
  // Has to be the second page added: rebuild() shows it by index 1.
  content_->addWidget(busyPage(content_, QStringLiteral("products.busy")));
  resultRows_ = new RowsModel(this);
  results_ = makeView(content_, QStringLiteral("products.results"), QStringLiteral("Résultats"), resultRows_);
  results_->setRootIsDecorated(false);
  content_->addWidget(results_);
  treeRows_ = new RowsModel(this);
  tree_ = makeView(content_, QStringLiteral("products.tree"), QStringLiteral("Produits par famille"), treeRows_);
  content_->addWidget(tree_);
  layout->addWidget(content_, 1);
  // The list is added first and stays at index 0, which showContent() relies on to come back to
  // it.
  pages_->addWidget(list);

  connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  // A double click can send both activated and doubleClicked. The second openRow() then sets an
  // equal path, for which the model emits nothing, so the page is not built twice.
  for (QTreeView* view : {tree_, results_}) {
    connect(view, &QTreeView::activated, this, [this](const QModelIndex& i) { openRow(i); });
    connect(view, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) { openRow(i); });
    connect(view, &QTreeView::customContextMenuRequested, this,
            [this, view](const QPoint& at) { contextMenu(view, at); });
  }
  // familiesChanged is not needed here, as groupsChanged follows it in each load. One load can
  // emit several of these signals, so rebuild() may run several times in a row and has to keep the
  // user's place each time.
  for (auto signal : {&ProductsModel::groupsChanged, &ProductsModel::projectsChanged,
                      &ProductsModel::costsChanged, &ProductsModel::escalatedChanged,
                      &ProductsModel::sandboxChanged, &ProductsModel::errorChanged,
                      &ProductsModel::loadedChanged})
    connect(model_, signal, this, [this] { rebuild(); });
  connect(model_, &ProductsModel::linkingChanged, this, [this] { showLinking(); });
  connect(model_, &ProductsModel::pathChanged, this, [this] { showContent(); });
  // The model may already hold projects or a path before this view exists, and no signal would
  // announce them.
  rebuild();
  showContent();
}

ProductsView::~ProductsView() = default;

void ProductsView::refresh() {
  // The callback is empty because the outcome arrives through the model's change signals, errors
  // included.
  QCoro::connect(model_->load(), this, [] {});
}

void ProductsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing loads by itself. The model counts as loaded after a failed load too, so
  // from then on a new read takes the refresh button or another caller.
  if (!model_->loaded() && !model_->loading()) refresh();
}

// The pointer leads into the model's own list and holds only until the next load replaces it.
// Callers copy the project before control returns to the event loop.
const Project* ProductsView::projectAt(const QModelIndex& index) const {
  const QString k = key(index);
  if (!k.startsWith(QLatin1String("p:"))) return nullptr;
  const QString id = k.mid(2);
  for (const Project& p : model_->projects())
    if (p.id == id) return &p;
  return nullptr;
}

namespace {

// The three items belong to the caller until appendRow() hands them to the rows model.
QList<QStandardItem*> projectRow(const Project& project, const ProductsModel& model) {
  auto* name = new QStandardItem(project.name);
  name->setData(QStringLiteral("p:") + project.id, kKeyRole);
  name->setData(productSymbol(project), kSymbolRole);
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A project whose identifier cannot form a reference can still be selected and opened, but not
  // dragged.
  if (qim::QimRef::isValidID(project.id)) flags |= Qt::ItemIsDragEnabled;
  name->setFlags(flags);
  name->setAccessibleText(project.name);
  auto* progress = new QStandardItem(project.progress().value_or(QString()));
  progress->setFlags(flags);
  progress->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progress->setFont(digitsFont(TextStyle::caption));
  progress->setData(true, kSecondaryRole);
  auto* badge = new QStandardItem;
  // An escalation is not part of the project itself, so the health is worked out with the model's
  // escalated set; escalatedChanged therefore has to rebuild the rows.
  const Project::Health health = project.health(model.escalated().contains(project.id));
  badge->setData(int(health), kHealthRole);
  badge->setText({});
  badge->setAccessibleText(rawValue(health));
  badge->setFlags(flags);
  return {name, progress, badge};
}

void addNode(QStandardItem* parent, const ProductNode& node, const ProductsModel& model) {
  QList<QStandardItem*> row = projectRow(node.project, model);
  // Children hang under the name item, since a tree view shows only the children of column 0. The
  // recursion follows the nodes to whatever depth they have.
  if (node.children)
    for (const ProductNode& child : *node.children) addNode(row[0], child, model);
  parent->appendRow(row);
}

}  // namespace

void ProductsView::fillTree() {
  // A reload keeps what the user unfolded, selected and scrolled to.
  QSet<QString> expanded;
  // Stays true through fills made before any group has arrived, so the first fill with real
  // content is the one that opens the sections.
  bool first = !filledOnce_;
  // Collects keys rather than indexes, because clear() below invalidates every index.
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int r = 0; r < treeRows_->rowCount(parent); ++r) {
      const QModelIndex i = treeRows_->index(r, 0, parent);
      if (tree_->isExpanded(i)) expanded.insert(key(i));
      walk(i);
    }
  };
  walk({});
  const QString selected = key(tree_->currentIndex());
  const int scroll = tree_->verticalScrollBar()->value();
  // Tells a section the user folded from one that is new. Without it, a folded section would
  // either open again at each reload or a new one would arrive closed.
  QSet<QString> knownGroups;
  for (int r = 0; r < treeRows_->rowCount(); ++r) knownGroups.insert(key(treeRows_->index(r, 0)));

  treeRows_->clear();
  treeRows_->setColumnCount(3);
  QFont bold = font();
  bold.setBold(true);
  for (const FamilyGroup& group : model_->groups()) {
    auto* name = new QStandardItem(group.name);
    name->setData(QStringLiteral("g:") + group.slug, kKeyRole);
    name->setFont(bold);
    // Enabled but not selectable: a family can be unfolded, while selection stays with the
    // products.
    name->setFlags(Qt::ItemIsEnabled);
    if (group.slug == Family::sandbox)
      name->setData(QStringLiteral("rattachés à rien dans Tessaret, restent sur ce Mac"), kCaptionRole);
    // The amount in the badges' column, its right edge on theirs.
    auto* middle = new QStandardItem;
    middle->setFlags(Qt::ItemIsEnabled);
    auto* cost = new QStandardItem(ProductRows::familyCost(model_->costs(), group.slug).value_or(QString()));
    cost->setFlags(Qt::ItemIsEnabled);
    cost->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!cost->text().isEmpty()) cost->setToolTip(QStringLiteral("Coût estimé du mois"));
    for (const ProductNode& node : group.nodes) addNode(name, node, *model_);
    treeRows_->appendRow({name, middle, cost});
  }
  layoutColumns(tree_);

  std::function<void(const QModelIndex&)> restore = [&](const QModelIndex& parent) {
    for (int r = 0; r < treeRows_->rowCount(parent); ++r) {
      const QModelIndex i = treeRows_->index(r, 0, parent);
      const QString k = key(i);
      // Sections start open; a section the user never saw before opens too.
      const bool section = !parent.isValid();
      // If "g:a" was folded before the reload and "g:b" has just appeared, "g:a" is known but not
      // in the expanded set and stays closed, while "g:b" is unknown and opens. Rows below the
      // sections open only if they were open before.
      if (expanded.contains(k) || (section && (first || !knownGroups.contains(k)))) tree_->expand(i);
      if (k == selected && !selected.isEmpty()) tree_->setCurrentIndex(i);
      restore(i);
    }
  };
  restore({});
  // Comes last because the scroll range depends on which rows are unfolded, and because making a
  // row current can itself move the view.
  tree_->verticalScrollBar()->setValue(scroll);
  filledOnce_ = filledOnce_ || !model_->groups().isEmpty();
}

void ProductsView::fillResults() {
  // A reload keeps the row the user selected and where the list was scrolled, as the tree does.
  const QString selected = key(results_->currentIndex());
  const int scroll = results_->verticalScrollBar()->value();
  resultRows_->clear();
  resultRows_->setColumnCount(3);
  const QString text = search_->text();
  // Leaves after the clearing, so an empty search gives an empty list and not every project.
  if (text.isEmpty()) return;
  // Goes through the flat project list and not the groups, so a sub-project appears as a row of
  // its own, without its parent.
  for (const Project& project : model_->projects())
    if (ProductRows::matches(project, text)) resultRows_->appendRow(projectRow(project, *model_));
  layoutColumns(results_);
  for (int r = 0; r < resultRows_->rowCount() && !selected.isEmpty(); ++r)
    if (key(resultRows_->index(r, 0)) == selected) results_->setCurrentIndex(resultRows_->index(r, 0));
  results_->verticalScrollBar()->setValue(scroll);
}

// The error takes the whole page only when there is no project to show; after a failed reload the
// rows already read stay in view. The busy page comes next, until a first load has ended, and a
// search text then chooses between results and tree.
void ProductsView::rebuild() {
  if (model_->error() && model_->projects().isEmpty()) {
    error_->show(QStringLiteral("bolt.horizontal.circle"), *model_->error());
    content_->setCurrentWidget(error_);
  } else if (!model_->loaded()) {
    content_->setCurrentIndex(1);
  } else if (!search_->text().isEmpty()) {
    fillResults();
    content_->setCurrentWidget(results_);
  } else {
    content_->setCurrentWidget(tree_);
  }
  // The tree is refilled even when another page is in front, so that clearing the search shows it
  // up to date with its folding kept.
  fillTree();
  // Dropping the old rows also drops their selection, so the next search does not bring back a
  // choice made in the previous one.
  if (search_->text().isEmpty()) resultRows_->clear();
}

void ProductsView::openRow(const QModelIndex& index) {
  // The path is replaced by this one product, copied out of the model's list; pathChanged then
  // leads to showContent().
  if (const Project* p = projectAt(index)) model_->setPath({*p});
}

// The caller decides when the menu is deleted; being a child of this view, it otherwise lives as
// long as the view does. The actions hold copies of the project's data, because a load can replace
// the model's list while the menu is open.
QMenu* ProductsView::menuFor(const Project& project) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("products.menu"));
  const QString ref = Pin::project(project.id);
  Pins pins(model_->services().defaults);
  const bool inSandbox = model_->sandbox().contains(project.id);
  const QStringList titles = ProductRows::menuTitles(inSandbox, pins.isPinned(ref));
  for (const QString& title : titles) {
    QAction* action = menu->addAction(title);
    if (title == QStringLiteral("Rattacher…")) {
      connect(action, &QAction::triggered, this, [this, project] { model_->setLinking(project); });
    } else {
      // Builds a new Pins when the entry is chosen, as the local one above is gone once this
      // method returns. A returned text is a failure and is shown to the user.
      connect(action, &QAction::triggered, this, [this, ref, name = project.name] {
        if (const auto failure = Pins(model_->services().defaults).toggle(ref, name))
          QMessageBox::warning(this, QString(), *failure);
      });
    }
  }
  return menu;
}

void ProductsView::contextMenu(QTreeView* view, const QPoint& at) {
  const Project* project = projectAt(view->indexAt(at));
  // Empty space and family rows have no project and so get no menu.
  if (!project) return;
  QMenu* menu = menuFor(*project);
  // Each request builds a new menu, and without this they would pile up as children of the view.
  // popup() returns at once, so the menu cannot be deleted here.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(view->viewport()->mapToGlobal(at));
}

// Closing the sheet clears linking, which calls this again; clearing linking elsewhere closes the
// sheet, which clears it once more. Both ways end there, since the model emits nothing when the
// value is already empty.
void ProductsView::showLinking() {
  const std::optional<Project>& project = model_->linking();
  if (!project) {
    if (sheet_) sheet_->close();
    return;
  }
  // A sheet that has closed and waits for its deletion does not stand for the new value.
  if (sheet_ && sheet_->isVisible()) return;
  sheet_ = new LinkSheet(*project, model_, this);
  sheet_->setAttribute(Qt::WA_DeleteOnClose);
  connect(sheet_, &QDialog::finished, this, [this] { model_->setLinking(std::nullopt); });
  // open() returns without waiting, so the end of the dialog is known only through the finished
  // signal connected above.
  sheet_->open();
}

// Each change of path discards the pushed page and builds a new one, for the last product of the
// path only.
void ProductsView::showContent() {
  const QList<Project>& path = model_->path();
  // Going back from a page that held the keyboard: the focus goes to the product's row, not to
  // whatever Qt finds next once the page is gone.
  QString leftRow;
  // Has to be read before the page is removed, as the focus moves away with it. If the focus was
  // elsewhere, leftRow stays empty and the focus is left alone.
  if (detail_ && path.isEmpty() && page_) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && detail_->isAncestorOf(focus)) leftRow = QStringLiteral("p:") + page_->project().id;
  }
  if (detail_) {
    page_ = nullptr;
    pages_->removeWidget(detail_);
    // The back button's click reaches this point while the button, a child of this page, is still
    // handling it; an immediate delete would destroy it under its own signal. page_ is a child too
    // and was reset above for that reason.
    detail_->deleteLater();
    detail_ = nullptr;
  }
  if (path.isEmpty()) {
    pages_->setCurrentIndex(0);
    if (!leftRow.isEmpty()) focusRow(leftRow);
    return;
  }
  // The product pushed on the path: the way back, its name, then its page.
  const Project project = path.last();
  detail_ = new QWidget(pages_);
  detail_->setObjectName(QStringLiteral("products.pushed"));
  auto* layout = new QVBoxLayout(detail_);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(16, 12, 16, 0);
  auto* back = new QPushButton(QStringLiteral("Produits"), detail_);
  back->setObjectName(QStringLiteral("products.back"));
  back->setAccessibleName(QStringLiteral("Produits"));
  top->addWidget(back);
  top->addWidget(screenTitle(project.name, detail_, QStringLiteral("products.pushed.title")));
  top->addStretch(1);
  layout->addLayout(top);
  page_ = new ProductDetailView(project, model_, detailServices_, detail_);
  layout->addWidget(page_, 1);
  // Clears the whole path, so it leads to the list however many products the path held.
  connect(back, &QPushButton::clicked, this, [this] { model_->setPath({}); });
  pages_->addWidget(detail_);
  pages_->setCurrentWidget(detail_);
}

void ProductsView::focusRow(const QString& rowKey) {
  auto* view = qobject_cast<QTreeView*>(content_->currentWidget());
  // The error and busy pages are not tree views; the focus then goes to this widget itself.
  if (!view) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  QAbstractItemModel* rows = view->model();
  // match() needs a valid starting index, which an empty model cannot give. The recursive search
  // also reaches sub-projects, and one hit is enough.
  const QModelIndexList found = rows->rowCount() == 0 ? QModelIndexList()
                                                      : rows->match(rows->index(0, 0), kKeyRole, rowKey, 1,
                                                                    Qt::MatchExactly | Qt::MatchRecursive);
  if (!found.isEmpty()) {
    view->setCurrentIndex(found.first());
    view->scrollTo(found.first());
  }
  // Runs even when the row is not found, for instance when a search now hides the product, so the
  // keyboard still lands in the list.
  view->setFocus(Qt::OtherFocusReason);
}

}  // namespace veldin
