#pragma once
// What the board draws, as plain values that tests read: the twelve tiles, the trend lines and
// tile symbols, the greeting and date lines, which sections show, the roadmap counts, and the
// geometry of the runs chart and the rankings. No widget here.
#include "core/dashboard/Dashboard.h"
#include "core/dashboard/Morning.h"
#include "core/dashboard/Pins.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace veldin::BoardParts {

// The colour a tile or a line takes, named; the widgets turn it into a colour of the look.
enum class Tint { none, secondary, ok, ko, orange, accent };

struct TileSpec {
  QString title;
  QString value;
  std::optional<QString> note{};
  std::optional<Trend> trend{};
  QString unit{};
  std::optional<bool> goodWhenUp{};
  Tint status = Tint::none;
  std::optional<Blocker::Target> action{};
  friend bool operator==(const TileSpec&, const TileSpec&) = default;
};

// The twelve tiles of the grid, in order; relative dates are taken from `now`.
QList<TileSpec> tiles(const Dashboard& board, const QDateTime& now, const QTimeZone& zone);
// The symbol of a tile's title.
QString icon(const QString& title);

struct TrendLine {
  QString text;
  QString symbol;
  Tint colour = Tint::secondary;
  friend bool operator==(const TrendLine&, const TrendLine&) = default;
};
TrendLine trendLine(const Trend& trend, const QString& unit, std::optional<bool> goodWhenUp);

// "Hey <first word>!" from the family's notification app user name, "Hey!" without one.
QString greeting(const std::optional<QString>& user);
// "Samedi 26 décembre".
QString todayLine(const QDate& date);

// The titles of the sections shown, in their order (the header and the grid as "header" and
// "tiles", the chart rows as their two titles).
QStringList sections(const Dashboard& board, const std::optional<Morning>& morning,
                     const QList<PinnedLine>& pinned);
QString roadmapTitle(const Dashboard& board);
// "3 en cours", "1 bloquée"… in the fixed order, the zero counts left out.
QStringList cardCounts(const QList<CardState>& cards);
int toCreate(const QList<CardState>& cards);
QString createButton(int n);
QString createTitle(int n);
// The blockers shown (the first 12) and the line for the rest, if any.
QList<Blocker> shownBlockers(const QList<Blocker>& blockers);
std::optional<QString> moreBlockers(const QList<Blocker>& blockers);
// A blocker kind's symbol, colour and label.
QString blockerSymbol(Blocker::Kind kind);
Tint blockerTint(Blocker::Kind kind);
// A render's three parts.
QString renderTitle(const Render& render);
QString renderDetail(const Render& render, const QDateTime& now, const QTimeZone& zone);
// "Idée" or "Bug · <gravity>".
QString reportKind(const Report& report);

// ---- geometry -----------------------------------------------------------------------------

// The runs chart: one slot per day across the plot, a bar 70 % of the slot, successes from the
// base and failures on top. `top` is the count at the top of the plot.
struct DayBars {
  QRectF slot;
  QRectF success;  // empty for a zero count
  QRectF failed;
  friend bool operator==(const DayBars&, const DayBars&) = default;
};
double runsTop(const QList<DayRuns>& days);
// The vertical axis of the runs: whole counts from 0 to `top`, at most six marks.
QList<int> runsMarks(double top);
// A mark's label in French digits ("1 000").
QString runsMarkLabel(int count);
QList<DayBars> runBars(const QList<DayRuns>& days, const QRectF& plot, double top);
// The day under a horizontal position of the plot, if any.
std::optional<int> dayAt(double x, const QRectF& plot, int count);
// "sam. 26 déc. : 3 réussis, 1 échoués" for the day of `hovered`, if it is one of the days.
std::optional<QString> hoverText(const QList<DayRuns>& days, const QDateTime& hovered, const QTimeZone& zone);
// "26 déc.": the labels of every second day, from the first.
QString dayLabel(const QDateTime& day, const QTimeZone& zone);

// The rankings: 28 points a row plus 8; each bar 60 % of its band; the scale 1.25 times the
// largest value. No bar when the largest value is 0 or not a number.
struct RankBar {
  QRectF band;
  std::optional<QRectF> bar;
  friend bool operator==(const RankBar&, const RankBar&) = default;
};
int rankHeight(int rows);
QList<RankBar> rankBars(const QList<Ranked>& rows, double left, double width);

}  // namespace veldin::BoardParts
