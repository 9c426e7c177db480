#pragma once
// The "Rapport de la semaine" screen and its printable page. The page is a pure function of the
// report: the same widget is shown on screen and drawn into the PDF.
#include "core/insights/Weekly.h"

#include <QTimeZone>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace veldin {

class WeeklyModel;

class WeeklyPage final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(WeeklyPage)
 public:
  explicit WeeklyPage(const WeeklyReport& report, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                      QWidget* parent = nullptr);
  // Every text of the page, in reading order (what a person could select and copy).
  QStringList texts() const;
};

class WeeklyView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(WeeklyView)
 public:
  explicit WeeklyView(WeeklyModel* model, QWidget* parent = nullptr);
  WeeklyPage* page() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  WeeklyModel* model_;
  QToolButton* last_ = nullptr;
  QToolButton* current_ = nullptr;
  QToolButton* send_ = nullptr;
  QToolButton* export_ = nullptr;
  QLabel* notice_ = nullptr;
  QLabel* error_ = nullptr;
  QWidget* busy_ = nullptr;
  QWidget* pageBox_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  WeeklyPage* page_ = nullptr;
};

}  // namespace veldin
