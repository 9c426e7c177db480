/*
 * Paints the run counts and the rankings, asking BoardParts for scales, marks and bars at each
 * paint instead of storing geometry. RunsChart holds the hovered day; its child RunsPlot turns
 * pointer positions into days and hands them up through setHoveredDay, which updates the caption
 * before it emits the signal. Painting and hit testing both start from plotArea, so the day found
 * under the pointer matches the bar drawn there. Each widget keeps the data given to its
 * constructor, and no method replaces it later.
 */
#include "app/dashboard/BoardCharts.h"

#include "app/dashboard/BoardParts.h"
#include "app/widgets/Label.h"
#include "app/widgets/Look.h"
#include "app/widgets/Tint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace veldin {

namespace {

// A zero count arrives as an empty rect and draws nothing. The corner radius is capped at half of
// each side, so a bar 3 high gets a vertical radius of 1.5 instead of 2.
void roundedBar(QPainter& p, const QRectF& r, const QColor& c) {
  if (r.isEmpty()) return;
  QPainterPath path;
  path.addRoundedRect(r, std::min(2.0, r.width() / 2), std::min(2.0, r.height() / 2));
  p.fillPath(path, c);
}

}  // namespace

// The accessible name goes on the row itself, so the entry is announced by its text although the
// swatch has none. `parent` owns the result.
QWidget* legendEntry(const QString& label, const QColor& colour, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("legend"));
  w->setAccessibleName(label);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* swatch = new QLabel(w);
  swatch->setFixedSize(10, 10);
  // QColor::name() gives #rrggbb, so a translucent colour would show here as opaque.
  swatch->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 2px; }").arg(colour.name()));
  row->addWidget(swatch);
  row->addWidget(Label::make(
      label, w, {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("legend.label")}));
  return w;
}

// ---- runs ----------------------------------------------------------------------------------

RunsChart::RunsChart(QList<DayRuns> days, QTimeZone zone, QWidget* parent)
    : QWidget(parent), days_(std::move(days)), zone_(std::move(zone)) {
  setObjectName(QStringLiteral("runsChart"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* legend = new QHBoxLayout;
  legend->setSpacing(12);
  legend->addWidget(legendEntry(QString::fromUtf8("Réussis"), Look::ok(), this));
  legend->addWidget(legendEntry(QString::fromUtf8("Échoués"), Look::ko(), this));
  legend->addStretch(1);
  // Starts empty and must exist before the first hover, because setHoveredDay writes to it without
  // a check.
  hover_ = Label::make(
      {}, this, {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("runsChart.hover")});
  legend->addWidget(hover_);
  column->addLayout(legend);
  // Pass the members, not the constructor's parameters: those were moved from in the initialiser
  // list.
  column->addWidget(new RunsPlot(days_, zone_, this));
}

// The day is stored before hoverText() reads it, and the signal goes last, so a listener sees both
// the new day and the new caption. An unchanged day returns early, so moving the pointer within
// one slot emits nothing.
void RunsChart::setHoveredDay(std::optional<QDateTime> day) {
  if (hovered_ == day) return;
  hovered_ = std::move(day);
  hover_->setText(hoverText());
  emit hoveredDayChanged();
}

// A hovered day whose date is not among the chart's days also gives an empty string.
QString RunsChart::hoverText() const {
  if (!hovered_) return {};
  return BoardParts::hoverText(days_, *hovered_, zone_).value_or(QString());
}

RunsPlot::RunsPlot(QList<DayRuns> days, QTimeZone zone, RunsChart* chart)
    : QWidget(chart), days_(std::move(days)), zone_(std::move(zone)), chart_(chart) {
  setObjectName(QStringLiteral("runsChart.plot"));
  setFixedHeight(180);
  // Without tracking, Qt sends move events only while a button is held, and plain hovering would
  // do nothing.
  setMouseTracking(true);
}

QRectF axisLabelRect(double centre, double top, const QSizeF& size, double width) {
  // The inner max keeps the upper bound at 0 or more when the text is wider than the chart;
  // std::clamp is undefined if its bounds cross. With a width of 300 and a label 40 wide, a centre
  // of 5 gives left 0 instead of -15, and a centre of 295 gives 260 instead of 275.
  const double left = std::clamp(centre - size.width() / 2, 0.0, std::max(0.0, width - size.width()));
  return QRectF(QPointF(left, top), size);
}

QRectF RunsPlot::plotArea() const {
  // Room for the value labels on the right and the day labels under the plot, a full line of
  // the caption font high (accents included).
  const int line = QFontMetrics(styleFont(TextStyle::caption)).height();
  // The 28 on the right is the 4 gap plus the 24 wide value label of paintEvent, and line + 4
  // holds the day labels drawn 3 below the plot. Change these together. The 6 on top lets the
  // highest mark's label, centred on its grid line, overhang the plot.
  return QRectF(0, 6, width() - 28, height() - 6 - (line + 4));
}

void RunsPlot::paintEvent(QPaintEvent*) {
  const Look look = Look::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = plotArea();
  // Marks and bars must share this top, or the bars would not line up with the grid. runsTop
  // returns at least 1, so the division by it below holds even without runs.
  const double top = BoardParts::runsTop(days_);
  p.setFont(styleFont(TextStyle::caption));
  const QFontMetrics metrics(p.font());
  const int line = metrics.height();
  // The vertical axis: whole run counts, each with its grid line, in French digits.
  for (const int v : BoardParts::runsMarks(top)) {
    const double y = area.bottom() - area.height() * v / top;
    p.setPen(QPen(look.quaternary, 1));
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    p.setPen(look.secondary);
    p.drawText(QRectF(area.right() + 4, y - line / 2.0, 24, line), Qt::AlignLeft | Qt::AlignVCenter,
               BoardParts::runsMarkLabel(v));
  }
  const auto bars = BoardParts::runBars(days_, area, top);
  for (int i = 0; i < bars.size(); ++i) {
    roundedBar(p, bars[i].success, Look::ok());
    roundedBar(p, bars[i].failed, Look::ko());
    // Every second day is labelled, from the first: 14 days give 7 labels. The index serves both
    // lists because runBars returns one entry per day, in order.
    if (i % 2 == 0) {
      p.setPen(look.secondary);
      const QString day = BoardParts::dayLabel(days_[i].day, zone_);
      const QSizeF size(metrics.horizontalAdvance(day) + 2, line);
      p.drawText(axisLabelRect(bars[i].slot.center().x(), area.bottom() + 3, size, width()),
                 Qt::AlignHCenter | Qt::AlignTop, day);
    }
  }
}

// Only the horizontal position counts, so the whole height of a slot reacts, day labels included.
// Over the value labels on the right dayAt finds nothing, which clears the hover.
void RunsPlot::mouseMoveEvent(QMouseEvent* event) {
  const auto i = BoardParts::dayAt(event->position().x(), plotArea(), int(days_.size()));
  chart_->setHoveredDay(i ? std::optional<QDateTime>(days_[*i].day) : std::nullopt);
}

// The pointer can leave straight from a bar with no further move event, and the last day would
// then stay in the caption.
void RunsPlot::leaveEvent(QEvent*) { chart_->setHoveredDay(std::nullopt); }

// ---- rankings ------------------------------------------------------------------------------

RankChart::RankChart(QList<Ranked> rows, std::function<QString(double)> format, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), format_(std::move(format)) {
  setObjectName(QStringLiteral("rankChart"));
  setMinimumHeight(rows_.isEmpty() ? 60 : BoardParts::rankHeight(int(rows_.size())));
  setAccessibleName(rows_.isEmpty() ? QStringLiteral("Rien ce mois-ci.") : QString());
}

// The height agrees with the minimum set in the constructor: 60 for the empty message, otherwise
// what the fixed-height rows need.
QSize RankChart::sizeHint() const {
  return {300, rows_.isEmpty() ? 60 : BoardParts::rankHeight(int(rows_.size()))};
}

double RankChart::nameWidth() const {
  const QFontMetricsF m(styleFont(TextStyle::caption));
  double w = 0;
  for (const Ranked& r : rows_) w = std::max(w, m.horizontalAdvance(r.name));
  // Of the 8 added, 6 become the gap before the bars and 2 absorb the rounding down to int when
  // the name is elided. The cap at 40 % leaves the bars most of the chart when a name is long.
  return std::min(w + 8, width() * 0.4);
}

void RankChart::paintEvent(QPaintEvent*) {
  const Look look = Look::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(styleFont(TextStyle::caption));
  if (rows_.isEmpty()) {
    p.setPen(look.secondary);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Rien ce mois-ci."));
    return;
  }
  const double names = nameWidth();
  const auto bars = BoardParts::rankBars(rows_, names, width() - names);
  QFont digits = styleFont(TextStyle::caption);
  for (int i = 0; i < bars.size(); ++i) {
    const QRectF band = bars[i].band;
    p.setPen(look.secondary);
    p.setFont(styleFont(TextStyle::caption));
    p.drawText(QRectF(0, band.top(), names - 6, band.height()), Qt::AlignRight | Qt::AlignVCenter,
               p.fontMetrics().elidedText(rows_[i].name, Qt::ElideRight, int(names - 6)));
    // A row without a bar puts its value where the bar would have started; otherwise the value
    // follows the bar's end.
    double end = names;
    if (bars[i].bar) {
      roundedBar(p, *bars[i].bar, Look::accent());
      end = bars[i].bar->right();
    }
    p.setFont(digits);
    p.drawText(QRectF(end + 4, band.top(), width() - end - 4, band.height()), Qt::AlignLeft | Qt::AlignVCenter,
               format_(rows_[i].value));
  }
}

}  // namespace veldin
