#pragma once
// One product's page, pushed by the products screen: "Suivi" (health, sandbox, family, the
// month's cost with the sub-projects rolled in, missions and latest runs) and "Documentation".
// The project and the products model come from the opener; missions and runs are read from
// Orvo each time the page is shown.
#include "app/hub/ReportView.h"
#include "app/products/ProductsModel.h"
#include "core/orvo/models/CostReports.h"
#include "core/orvo/models/Projects.h"
#include "core/orvo/models/Runs.h"

#include <QAbstractButton>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace veldin {

class CancelScope;
class TessaretSection;
class TimeKeeper;

// The page's texts and decisions, as plain functions.
namespace ProductDetail {

enum class Tab { follow, docs };
inline const QList<Tab> allTabs{Tab::follow, Tab::docs};
QString label(Tab tab);

// "2026-03" gives "mars 2026"; a key that does not read comes back unchanged.
QString monthName(const QString& month);
// "Coût du mois" without a report, else "Coût de " and the report's month.
QString costTitle(const std::optional<CostReport>& costs);
// The project's line with every sub-project's line below it added in; nothing without a
// report or without any line.
std::optional<ProjectCost> cost(const std::optional<CostReport>& costs, const QString& projectID,
                                const QList<Project>& projects);
// The sentence shown in place of the cost rows.
QString noCost(const std::optional<CostReport>& costs);
// Hours with at most one decimal, and " h": "2,2 h", "3 h".
QString hours(double value);
// Euros with cents: "12,50 €".
QString euros(double value);
// The status label, " · " and the completed subtasks over all of them.
QString missionValue(const Mission& mission);
// The family the picker shows: the forced one, or nothing for the automatic choice.
std::optional<QString> familySelection(const Project& project);
// "Automatique" for a forced family, else with the family the automatic rule gave.
QString automaticChoice(const Project& project);
// A run's start: day, abbreviated month, hour and minute, in French ("12 mars 09:30").
QString runDate(const QDateTime& startedAt);
// "Ça n’a pas marché : " and the failure's description.
QString familyFailure(const QString& description);

}  // namespace ProductDetail

// A run as a row the whole of which opens the run's sheet.
class RunRow final : public QAbstractButton {
  Q_OBJECT
 public:
  RunRow(const Run& run, bool task, QWidget* parent = nullptr);
  const Run& run() const { return run_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Run run_;
};

// What a product page is given besides the project and the products model.
struct ProductPageServices {
  // The keeper that credits the open project; none leaves time alone.
  TimeKeeper* keeper = nullptr;
  // Builds the documentation tab for the product; none shows an empty tab.
  std::function<QWidget*(const Project&, QWidget* parent)> docs;
  // The hub and forum services of the "Dans Tessaret" section; none leaves the section out.
  std::optional<ReportView::Services> hub;
};

class ProductDetailView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProductDetailView)
 public:
  using Tab = ProductDetail::Tab;
  using Services = ProductPageServices;

  ProductDetailView(Project project, ProductsModel* model, Services services = {},
                    QWidget* parent = nullptr);
  ~ProductDetailView() override;

  const Project& project() const { return project_; }
  // The project as the products model holds it now, or as opened when it holds none.
  Project current() const;
  std::optional<ProjectCost> cost() const;
  Tab tab() const { return tab_; }
  void setTab(Tab tab);
  const std::optional<ProjectDetail>& detail() const { return detail_; }
  const QList<Run>& runs() const { return runs_; }
  const std::optional<QList<Run>>& automationRuns() const { return automationRuns_; }
  const std::optional<QString>& error() const { return error_; }
  const std::optional<QString>& familyError() const { return familyError_; }
  bool loading() const { return loading_; }

  // Starts the family change (nothing: back to the automatic family) and returns at once.
  void setFamily(std::optional<QString> slug);
  // The family picker, absent for a sub-project whose master is loaded.
  QComboBox* familyPicker() const { return picker_; }
  TessaretSection* hubSection() const { return hub_; }

 signals:
  void changed();
  void loadEnded();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QCoro::Task<void> load();
  void leave();
  void stop();
  void checkDocs();
  void showHeader();
  void showSandbox();
  void showFamily();
  void showCost();
  void showMissions();
  void showRuns();

  Project project_;
  ProductsModel* model_ = nullptr;
  Services services_;
  std::optional<ProjectDetail> detail_;
  QList<Run> runs_;
  std::optional<QList<Run>> automationRuns_;
  std::optional<QString> error_;
  std::optional<QString> familyError_;
  Tab tab_ = Tab::follow;
  bool loading_ = false;
  std::shared_ptr<CancelScope> scope_;

  QTabBar* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* docsPage_ = nullptr;
  QWidget* sandbox_ = nullptr;
  QVBoxLayout* family_ = nullptr;
  QWidget* costBox_ = nullptr;
  QVBoxLayout* cost_ = nullptr;
  QVBoxLayout* missions_ = nullptr;
  QSet<QString> openMissions_;  // by id: a reload keeps them open
  QWidget* automationBox_ = nullptr;
  QVBoxLayout* automation_ = nullptr;
  QVBoxLayout* latest_ = nullptr;
  QComboBox* picker_ = nullptr;
  TessaretSection* hub_ = nullptr;
};

}  // namespace veldin
