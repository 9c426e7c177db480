#pragma once
// The "Produits" screen: one section per family group, each a tree of master products with their
// sub-projects (health, progress, the family's month cost), a search that flattens the tree, a
// row menu (link a sandbox product, pin it), rows dragged as studio references, and the product
// detail pushed from a row. Everything shown comes from the shared ProductsModel.
#include "core/orvo/models/CostReports.h"
#include "core/orvo/models/Projects.h"

#include "app/products/LinkSheet.h"
#include "app/products/ProductDetailView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QMenu;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace veldin {

class LinkSheet;
class Placeholder;
class ProductDetailView;
class ProductsModel;

// The screen's decisions, as plain functions.
namespace ProductRows {
// Only the name is searched; case and accents are ignored.
bool matches(const Project& project, const QString& search);
// The family's month cost as the header shows it, "1 235 €"; nothing without a report or row.
std::optional<QString> familyCost(const std::optional<CostReport>& costs, const QString& slug);
// The row menu's entries in order: "Rattacher…" for a sandbox project, then the pin entry.
QStringList menuTitles(bool inSandbox, bool pinned);
}  // namespace ProductRows

class ProductsView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProductsView)
 public:
  explicit ProductsView(ProductsModel* model, QWidget* parent = nullptr);
  ProductsView(ProductsModel* model, ProductDetailView::Services detail, QWidget* parent = nullptr);
  ~ProductsView() override;

  ProductsModel* model() const { return model_; }
  // "Actualiser": one load; nothing more while one runs.
  void refresh();
  // The row menu of one project (the caller owns it).
  QMenu* menuFor(const Project& project);
  // The open link sheet, if any.
  LinkSheet* linkSheet() const { return sheet_; }
  QTreeView* tree() const { return tree_; }
  QTreeView* results() const { return results_; }
  // The pushed product's page, if any.
  ProductDetailView* detail() const { return page_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void fillTree();
  void fillResults();
  void showContent();
  void showLinking();
  void openRow(const QModelIndex& index);
  // The keyboard to the row of that key in the list shown (the product just left).
  void focusRow(const QString& rowKey);
  void contextMenu(QTreeView* view, const QPoint& at);
  const Project* projectAt(const QModelIndex& index) const;

  ProductsModel* model_;
  QStackedWidget* pages_ = nullptr;   // the list, or the pushed product
  QStackedWidget* content_ = nullptr; // error, busy, search results, tree
  QLineEdit* search_ = nullptr;
  QToolButton* refresh_ = nullptr;
  Placeholder* error_ = nullptr;
  QTreeView* tree_ = nullptr;
  QTreeView* results_ = nullptr;
  QStandardItemModel* treeRows_ = nullptr;
  QStandardItemModel* resultRows_ = nullptr;
  QWidget* detail_ = nullptr;
  ProductDetailView* page_ = nullptr;
  ProductDetailView::Services detailServices_;
  QPointer<LinkSheet> sheet_;
  bool filledOnce_ = false;
};

}  // namespace veldin
