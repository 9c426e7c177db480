#pragma once
// The report screen's "Correction" block: the state of the Orvo run that works on the report,
// its branch and commit, the agent's summary and, once the run went well on an open report,
// the version field and "Marquer résolu".
#include "core/orvo/Models.h"
#include "core/reports/Report.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veldin {

class FixSection final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(FixSection)
 public:
  explicit FixSection(QWidget* parent = nullptr);

  // Shows `summary` for `report`; `canResolve` enables "Marquer résolu".
  void setRun(const Report& report, const RunSummary& summary, const QString& version, bool canResolve);

 signals:
  void seeRun();
  void versionEdited(const QString& text);
  void resolve();

 private:
  QWidget* resolveRow();

  QLabel* icon_ = nullptr;
  QLabel* state_ = nullptr;
  QLabel* refs_ = nullptr;
  QLabel* summary_ = nullptr;
  QWidget* resolveRow_ = nullptr;
  QLineEdit* version_ = nullptr;
  QPushButton* resolve_ = nullptr;
  QLabel* caption_ = nullptr;
};

}  // namespace veldin
