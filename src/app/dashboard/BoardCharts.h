#pragma once
// The board's two charts, drawn with QPainter over the geometry of BoardParts: the runs of the
// last 14 days as stacked bars with the day under the pointer, and a ranking of horizontal bars
// with their value labels.
#include "core/dashboard/Dashboard.h"

#include <QDateTime>
#include <QRectF>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace veldin {

class RunsPlot;

// The legend row over the plot, and the plot.
class RunsChart final : public QWidget {
  Q_OBJECT
 public:
  RunsChart(QList<DayRuns> days, QTimeZone zone, QWidget* parent = nullptr);
  const std::optional<QDateTime>& hoveredDay() const { return hovered_; }
  void setHoveredDay(std::optional<QDateTime> day);
  // The text shown for the hovered day; empty when none.
  QString hoverText() const;

 signals:
  void hoveredDayChanged();

 private:
  QList<DayRuns> days_;
  QTimeZone zone_;
  std::optional<QDateTime> hovered_;
  QLabel* hover_;
};

class RunsPlot final : public QWidget {
  Q_OBJECT
 public:
  RunsPlot(QList<DayRuns> days, QTimeZone zone, RunsChart* chart);
  QRectF plotArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QList<DayRuns> days_;
  QTimeZone zone_;
  RunsChart* chart_;
};

class RankChart final : public QWidget {
  Q_OBJECT
 public:
  RankChart(QList<Ranked> rows, std::function<QString(double)> format, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double nameWidth() const;
  QList<Ranked> rows_;
  std::function<QString(double)> format_;
};

// The rect of an axis label of `size` centred under `centre`, moved inside [0, width] so that
// neither end of the text is cut by the chart's edge.
QRectF axisLabelRect(double centre, double top, const QSizeF& size, double width);

// A legend entry: a 10 × 10 swatch and its label.
QWidget* legendEntry(const QString& label, const QColor& colour, QWidget* parent);

}  // namespace veldin
