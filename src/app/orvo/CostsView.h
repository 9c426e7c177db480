#pragma once
// The screen "Coûts IA": the families and this month's projects with their euros and budget
// warnings on the left; on the right the detail of the one selected: six months as bars, the
// month by tool and by model, its budget and its dearest runs.
#include "app/orvo/CostsModel.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace veldin {

// The formats and decisions of the screen, as plain functions.
namespace CostsScreen {
// Whole euros: "1 235 €".
QString euro(double value);
// The abbreviated French month of a "yyyy-MM" key ("mars"); the key itself when it does not read.
QString monthName(const QString& month);
// A run's cost: "1,50 $US".
QString dollars(double usd);

struct BudgetState {
  double ratio = 0;
  bool warn = false;  // above 80 %
  QString text;
  friend bool operator==(const BudgetState&, const BudgetState&) = default;
};
BudgetState budget(double spent, double budget);

// What the budget field holds: a budget, no budget (empty or 0), or nothing usable (a text that
// is not a finite number), which keeps the stored budget.
struct BudgetInput {
  enum class Kind { amount, none, invalid };
  Kind kind = Kind::invalid;
  double euros = 0;
  friend bool operator==(const BudgetInput&, const BudgetInput&) = default;
};
BudgetInput readBudget(const QString& text);

// The month chart: one slot per month, the bar 0.6 of its slot, its height in proportion to
// the dearest month, its euros above it.
struct Bar {
  QRectF bar;
  QRectF value;  // where its euros are written
  QRectF label;  // where its month is written
  QString valueText;
  QString labelText;
  friend bool operator==(const Bar&, const Bar&) = default;
};
QList<Bar> bars(const QList<MonthCost>& months, const QRectF& area, double textHeight);
}  // namespace CostsScreen

class MonthChart final : public QWidget {
  Q_OBJECT
 public:
  explicit MonthChart(QWidget* parent = nullptr);
  void setMonths(QList<MonthCost> months);
  const QList<MonthCost>& months() const { return months_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<MonthCost> months_;
};

class CostDetail final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CostDetail)
 public:
  CostDetail(CostsModel* model, CostTarget target, QWidget* parent = nullptr);
  const CostTarget& target() const { return target_; }
  std::optional<double> budget() const { return budget_; }
  void refresh();

 signals:
  // The user changed the stored budget: the list's warnings follow at once.
  void budgetChanged();

 private:
  void showBudget();
  void showRuns();

  CostsModel* model_;
  CostTarget target_;
  std::optional<double> budget_;
  QVBoxLayout* layout_ = nullptr;
  QLabel* title_ = nullptr;
  MonthChart* chart_ = nullptr;
  QWidget* tools_ = nullptr;
  QWidget* byModel_ = nullptr;
  QLineEdit* budgetField_ = nullptr;
  QProgressBar* budgetBar_ = nullptr;
  QLabel* budgetLabel_ = nullptr;
  QLabel* budgetIcon_ = nullptr;
  QWidget* runs_ = nullptr;
};

class CostsView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CostsView)
 public:
  explicit CostsView(CostsModel* model, QWidget* parent = nullptr);

  CostsModel* model() const { return model_; }
  CostDetail* detail() const { return detail_; }
  // "Actualiser": the costs, then the runs of the selection.
  QCoro::Task<void> refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fillList();
  void showDetail();

  CostsModel* model_;
  QListWidget* list_ = nullptr;
  QStackedWidget* pane_ = nullptr;
  QPointer<CostDetail> detail_;
  bool filling_ = false;
};

}  // namespace veldin
