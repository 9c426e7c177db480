#pragma once
// The "Santé des apps" screen: the health grid of the family apps and, under it, the dependency
// audit (the update framework's pinned version, the kit commit and how far the kit moved).
#include "core/base/Calendar.h"
#include "core/insights/AppHealth.h"
#include "core/insights/Dependencies.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QProgressBar;
class QToolButton;

namespace veldin {

class HealthModel;

// The cells of the two grids, as pure functions of a row.
namespace HealthCells {
struct Cell {
  QString text;
  QString help;
  friend bool operator==(const Cell&, const Cell&) = default;
};
QString version(const AppHealth& app);
QString age(const AppHealth& app, const QDateTime& now, const Calendar& calendar);
QString bugs(const AppHealth& app);
Cell tests(const AppHealth& app);
// "Tout va bien" (green) or the alerts joined (red).
Cell alerts(const AppHealth& app);
QString updater(const AppDependencies& dep);
QString kit(const AppDependencies& dep);
// The warning (orange), "À jour" (green) or nothing.
Cell status(const AppDependencies& dep);
// The update framework's name: the package whose pinned version the second column shows.
QString updaterName();
}  // namespace HealthCells

class HealthView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HealthView)
 public:
  HealthView(HealthModel* model, std::function<QDateTime()> clock, Calendar calendar = Calendar::current(),
             QWidget* parent = nullptr);
  ~HealthView() override;
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sync();

  HealthModel* model_;
  std::function<QDateTime()> clock_;
  Calendar calendar_;
  QToolButton* refresh_ = nullptr;
  QProgressBar* busy_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* noBugs_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* audit_ = nullptr;
  QGridLayout* health_ = nullptr;
  QGridLayout* deps_ = nullptr;
};

}  // namespace veldin
