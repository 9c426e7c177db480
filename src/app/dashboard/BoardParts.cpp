/*
 * Turns a Dashboard into the French texts, tints, symbol names and rectangles of the board,
 * through free functions that take the current time and the zone as arguments. tiles fills the
 * grid, icon looks up the very titles it writes, and trendLine words a Trend such as those the
 * tiles carry. For the runs chart, runsTop gives the scale that runsMarks and runBars have to
 * share, and dayAt reverses the slot layout of runBars. Absent figures become a dash or a left-out
 * part, and non-finite values give no bar.
 */
#include "app/dashboard/BoardParts.h"

#include "app/widgets/Formats.h"
#include "core/base/Fr.h"

#include <cmath>

namespace veldin::BoardParts {

namespace {

QString n(int v) { return QString::number(v); }

}  // namespace

// Each tile is appended in display order, and those with conditions are built in a block of their
// own. A title changed here must still match a rule in icon, or the tile falls back to the generic
// symbol.
QList<TileSpec> tiles(const Dashboard& b, const QDateTime& now, const QTimeZone& zone) {
  using Formats::eur;
  using Formats::hours;
  using Formats::integer;
  using Formats::percent;
  const QString dash = Formats::none();
  QList<TileSpec> t;
  t.append({QString::fromUtf8("Runs aujourd’hui"), integer(b.runsToday.value), {}, b.runsToday});
  t.append({QStringLiteral("Runs sur 7 jours"), integer(b.runs7d.value), {}, b.runs7d});
  {
    // An unknown rate shows the dash and keeps a neutral status, so it is not mistaken for 0 %. A
    // rate of exactly 0.8 is not red either; 0.79 is.
    TileSpec s{QString::fromUtf8("Réussite sur 7 jours"), b.successRate ? percent(*b.successRate) : dash};
    if (b.previousSuccessRate) s.note = QString::fromUtf8("semaine d’avant : ") + percent(*b.previousSuccessRate);
    if (b.successRate && *b.successRate < 0.8) s.status = Tint::ko;
    t.append(s);
  }
  {
    TileSpec s{QString::fromUtf8("Échecs à regarder (24 h)"), integer(b.failed24h.value), {}, b.failed24h};
    // Fewer failures are better: given false, trendLine paints a rise as ko and a fall as ok.
    s.goodWhenUp = false;
    // The tile turns red and gets a target only when there is something to look at.
    if (b.failed24h.value > 0) {
      s.status = Tint::ko;
      s.action = Blocker::Today{};
    }
    t.append(s);
  }
  {
    TileSpec s{QStringLiteral("Approbations en attente"), integer(b.approvalsWaiting)};
    if (b.oldestApproval) s.note = QStringLiteral("la plus ancienne ") + Fr::relative(*b.oldestApproval, now, zone);
    if (b.approvalsWaiting >= 1) {
      s.status = Tint::orange;
      s.action = Blocker::Today{};
    }
    t.append(s);
  }
  t.append({QStringLiteral("En cours"), integer(b.runningNow),
            QString::fromUtf8("runs en ce moment · ") + n(b.activeProjects) + QStringLiteral(" projets actifs")});
  t.append({QStringLiteral("IA ce mois-ci"), eur(b.eurMonth.value),
            QString::fromUtf8("fin de mois ≈ ") + eur(b.eurProjection) + QString::fromUtf8(" · mois dernier ") +
                eur(b.eurMonth.previous)});
  {
    // Both weeks are summed the same way, so the trend compares like with like: 20 + 15 hours now
    // against 18 + 14 before is a rise of 3. The unit starts with a space because trendLine
    // appends it directly to the number, giving "+3 h vs semaine dernière".
    const Trend total{b.humanHours.value + b.agentHours.value, b.humanHours.previous + b.agentHours.previous};
    TileSpec s{QStringLiteral("Heures cette semaine"), hours(total.value),
               QStringLiteral("toi ") + hours(b.humanHours.value) + QString::fromUtf8(" · agents ") +
                   hours(b.agentHours.value),
               total, QStringLiteral(" h")};
    t.append(s);
  }
  t.append({QStringLiteral("Sorties ce mois-ci"), integer(b.releasesMonth.value),
            QStringLiteral("mois dernier : ") + integer(b.releasesMonth.previous)});
  {
    // French keeps the singular for 0 and 1, hence the plural from 2: "0 run", "1 run", "2 runs".
    TileSpec s{QString::fromUtf8("Bac à sable"), integer(b.sandboxProjects),
               QString::fromUtf8("projets rattachés à rien · ") + eur(b.sandboxEUR) + QString::fromUtf8(" ce mois-ci · ") +
                   n(b.sandboxRuns7d) + QStringLiteral(" run") + (b.sandboxRuns7d >= 2 ? QStringLiteral("s") : QString()) +
                   QStringLiteral(" sur 7 jours")};
    if (b.sandboxProjects >= 1) s.action = Blocker::Sandbox{};
    t.append(s);
  }
  {
    // Failures come before pauses, and only failures colour the tile. With neither, the note says
    // that all is well, and the tile keeps its target in every case.
    QStringList parts;
    if (b.automationsFailing >= 1) parts << n(b.automationsFailing) + QString::fromUtf8(" en échec");
    if (b.automationsPaused >= 1) parts << n(b.automationsPaused) + QStringLiteral(" en pause");
    TileSpec s{QStringLiteral("Automatismes"), n(b.automationsOK) + QStringLiteral(" OK"),
               parts.isEmpty() ? QStringLiteral("tout va bien") : parts.join(QString::fromUtf8(" · "))};
    if (b.automationsFailing >= 1) s.status = Tint::ko;
    s.action = Blocker::Automations{};
    t.append(s);
  }
  {
    TileSpec s{QStringLiteral("Bugs ouverts"), b.openBugs ? integer(*b.openBugs) : dash};
    // Bugs that could not be read are told apart from a count of zero: the value is the dash and
    // the note says so. The plural test below only has to exclude 1, since zero and less are
    // handled before it.
    if (!b.openBugs)
      s.note = QStringLiteral("non lus : raison en haut");
    else if (b.severeBugs <= 0)
      s.note = QStringLiteral("aucun grave");
    else
      s.note = n(b.severeBugs) + QStringLiteral(" grave") + (b.severeBugs == 1 ? QString() : QStringLiteral("s")) +
               QStringLiteral(" (haute ou critique)");
    if (b.severeBugs >= 1) s.status = Tint::ko;
    s.action = Blocker::Bugs{};
    t.append(s);
  }
  return t;
}

// The first matching rule wins. Prefix rules cover titles whose ending varies or holds a
// typographic apostrophe, as in "Runs aujourd’hui"; exact rules need the whole title. Matching is
// case-sensitive, and an unknown title gets "chart.bar".
QString icon(const QString& title) {
  struct Rule {
    const char* text;
    bool exact;
    const char* symbol;
  };
  static const Rule rules[] = {
      {"Runs aujourd", false, "play.circle"},  {"Runs sur", false, "calendar"},
      {"Réussite", false, "checkmark.seal"},   {"Échecs", false, "exclamationmark.triangle"},
      {"Approbations", false, "hand.raised"},  {"En cours", true, "bolt.horizontal.circle"},
      {"IA", false, "eurosign.circle"},        {"Heures", false, "clock"},
      {"Sorties", false, "shippingbox"},       {"Bac à sable", true, "tray"},
      {"Automatismes", true, "gearshape.2"},   {"Bugs ouverts", true, "ant"},
  };
  for (const Rule& r : rules) {
    const QString text = QString::fromUtf8(r.text);
    if (r.exact ? title == text : title.startsWith(text)) return QString::fromLatin1(r.symbol);
  }
  return QStringLiteral("chart.bar");
}

// The wording follows value minus previous. Without `goodWhenUp` the line stays secondary; with
// it, the colour is ok when the direction of the change is the wanted one, so a fall with false is
// ok.
TrendLine trendLine(const Trend& trend, const QString& unit, std::optional<bool> goodWhenUp) {
  const double d = trend.value - trend.previous;
  // This has to come before the thresholds, which an infinite difference would pass.
  if (!std::isfinite(d)) return {QStringLiteral("comme la semaine dernière"), QStringLiteral("equal"), Tint::secondary};
  // Half of the smallest step shown: a change of 0.04 would print as zero, so it reads as no
  // change.
  const bool up = d >= 0.05;
  const bool down = d <= -0.05;
  if (!up && !down) return {QStringLiteral("comme la semaine dernière"), QStringLiteral("equal"), Tint::secondary};
  Tint colour = Tint::secondary;
  if (goodWhenUp) colour = (up == *goodWhenUp) ? Tint::ok : Tint::ko;
  QString number;
  // Small fractional changes keep one decimal, others are rounded to a whole number: 2.5 keeps its
  // half, 3 stays "3" and 12.4 becomes "12". The range is checked before the cast because
  // converting a double beyond qint64 is undefined.
  if (std::fabs(d) < 10 && d != std::trunc(d))
    number = Fr::decimal(d, 1);
  else if (Formats::wholeRange(d))
    number = QString::number(qint64(std::round(d)));
  else
    number = Formats::none();
  // Only a rise needs a sign added; a negative number already carries its own.
  const QString text = (up ? QStringLiteral("+") : QString()) + number + unit + QStringLiteral(" vs semaine dernière");
  return {text, up ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"), colour};
}

// Empty pieces are skipped, so leading spaces do not count as a first word. A name made only of
// spaces leaves no piece and gets the plain greeting, which also keeps first() off an empty list.
QString greeting(const std::optional<QString>& user) {
  if (!user) return QStringLiteral("Hey!");
  const QStringList pieces = user->split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (pieces.isEmpty()) return QStringLiteral("Hey!");
  return QStringLiteral("Hey ") + pieces.first() + QLatin1Char('!');
}

QString todayLine(const QDate& date) {
  QString text = Fr::locale().toString(date, QStringLiteral("dddd d MMMM"));
  // French writes day names in lower case, so the first letter is raised for the start of the
  // line. The test avoids indexing an empty string.
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

QString roadmapTitle(const Dashboard& board) {
  return QString::fromUtf8("Feuille de route · ") + board.cycle.value_or(QString());
}

// The header, the tiles, the four chart titles and the blockers are listed whatever the data; the
// other sections need content. A Morning that is present but empty counts as absent.
QStringList sections(const Dashboard& b, const std::optional<Morning>& morning, const QList<PinnedLine>& pinned) {
  QStringList s{QStringLiteral("header")};
  if (!pinned.isEmpty()) s << QString::fromUtf8("Épinglés");
  if (morning && !morning->isEmpty()) s << QStringLiteral("Ce matin");
  if (!b.renders.isEmpty()) s << QStringLiteral("Renders en cours");
  s << QStringLiteral("tiles") << QStringLiteral("Runs par jour, 14 jours") << QStringLiteral("IA ce mois-ci, par famille")
    << QString::fromUtf8("Top 5 projets, €") << QStringLiteral("Top 5 projets, heures");
  if (!b.cards.isEmpty()) s << roadmapTitle(b);
  // A known bug count is enough, even 0; when the count is unknown, the section needs something to
  // handle.
  if (b.openBugs || !b.toHandle.isEmpty()) s << QString::fromUtf8("À traiter");
  s << QStringLiteral("Ce qui bloque");
  return s;
}

// One pass per status fixes the order of the output, whatever the order of the cards. Adding the
// comparison counts 1 for each match.
QStringList cardCounts(const QList<CardState>& cards) {
  using S = CardState::Status;
  QStringList out;
  for (S status : {S::inProgress, S::blocked, S::ready, S::done, S::toCreate}) {
    int count = 0;
    for (const CardState& c : cards) count += c.status == status;
    if (count > 0) out << QString::number(count) + QLatin1Char(' ') + rawValue(status).toLower();
  }
  return out;
}

int toCreate(const QList<CardState>& cards) {
  int count = 0;
  for (const CardState& c : cards) count += c.status == CardState::Status::toCreate;
  return count;
}

QString createButton(int n) { return QStringLiteral("Créer dans Orvo (") + QString::number(n) + QString::fromUtf8(")…"); }

// The plural starts at 2: "Créer 1 carte dans Orvo ?", "Créer 3 cartes dans Orvo ?".
QString createTitle(int n) {
  return QString::fromUtf8("Créer ") + QString::number(n) + QStringLiteral(" carte") +
         (n >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" dans Orvo ?");
}

// The 12 here and in moreBlockers must stay equal. With 15 blockers, 12 are shown and the line
// reads "et 3 autres"; a shorter list comes back whole.
QList<Blocker> shownBlockers(const QList<Blocker>& blockers) { return blockers.mid(0, 12); }

std::optional<QString> moreBlockers(const QList<Blocker>& blockers) {
  if (blockers.size() <= 12) return std::nullopt;
  return QStringLiteral("et ") + QString::number(blockers.size() - 12) + QStringLiteral(" autres");
}

QString blockerSymbol(Blocker::Kind kind) {
  // There is no default case, so a compiler can warn when a new kind is not handled. The return
  // after the switch covers a value outside the enumerators.
  switch (kind) {
    case Blocker::Kind::blocked: return QStringLiteral("exclamationmark.octagon");
    case Blocker::Kind::stalled: return QStringLiteral("pause.circle");
    case Blocker::Kind::cron: return QStringLiteral("clock.badge.exclamationmark");
    case Blocker::Kind::approval: return QStringLiteral("hand.raised");
  }
  return {};
}

Tint blockerTint(Blocker::Kind kind) {
  switch (kind) {
    case Blocker::Kind::blocked:
    case Blocker::Kind::cron: return Tint::ko;
    case Blocker::Kind::stalled: return Tint::secondary;
    case Blocker::Kind::approval: return Tint::orange;
  }
  return Tint::secondary;
}

QString renderTitle(const Render& render) {
  // The order of the tests matters: each optional is checked before it is read. An empty title is
  // treated like a missing one.
  if (render.deliverable && render.deliverable->title && !render.deliverable->title->isEmpty())
    return *render.deliverable->title;
  return QStringLiteral("Render");
}

// Parts that are absent or empty are skipped, so no stray separator appears. The project's ID
// stands in when it has no name.
QString renderDetail(const Render& render, const QDateTime& now, const QTimeZone& zone) {
  QStringList parts;
  const QString project = render.projectName.value_or(render.projectID.value_or(QString()));
  if (!project.isEmpty()) parts << project;
  const QString format = render.formatLabel();
  if (!format.isEmpty()) parts << format;
  if (render.startedAt) parts << QString::fromUtf8("lancé ") + Fr::relative(*render.startedAt, now, zone);
  return parts.join(QString::fromUtf8(" · "));
}

// Ideas show no gravity. A bug without one is labelled "moyenne".
QString reportKind(const Report& report) {
  if (report.isIdea()) return QString::fromUtf8("Idée");
  return QString::fromUtf8("Bug · ") + report.gravityLabel().value_or(QStringLiteral("moyenne"));
}

// ---- geometry -----------------------------------------------------------------------------

double runsTop(const QList<DayRuns>& days) {
  // Successes and failures are added because their bars are stacked: the axis must hold the sum,
  // not the larger of the two.
  int top = 0;
  for (const DayRuns& d : days) top = std::max(top, d.success + d.failed);
  // With no runs the top is 1, which keeps callers from dividing by zero and log10 below from
  // receiving 0.
  if (top <= 0) return 1;
  // A round top a little above the highest day, as an automatic axis would choose.
  const double step = top <= 5 ? 1 : top <= 10 ? 2 : top <= 25 ? 5 : top <= 50 ? 10 : std::pow(10, std::floor(std::log10(top)));
  // A highest day of 7 takes step 2 and gives 8; 12 takes step 5 and gives 15; 130 takes step 100
  // and gives 200.
  return std::ceil(top / step) * step;
}

QList<int> runsMarks(double top) {
  // A top that is below 1 or not finite counts as 1. The cap at 1e9 keeps the conversion, the step
  // search and the last addition of the loop within int.
  const int whole = std::isfinite(top) && top >= 1 ? int(std::min(top, 1e9)) : 1;
  // The smallest step of 1, 2 or 5 times a power of ten that reaches the top in five steps or fewer.
  const auto stepFor = [whole] {
    // The division is whole, so the last step may stop short of the top. For 15, steps 1 and 2
    // give 15 and 7, then 5 gives 3: the marks are 0, 5, 10, 15. For 11, step 2 gives 5 and the
    // marks end at 10.
    for (int scale = 1;; scale *= 10)
      for (const int m : {1, 2, 5})
        if (whole / (m * scale) <= 5) return m * scale;
  };
  const int step = stepFor();
  QList<int> marks;
  for (int v = 0; v <= whole; v += step) marks << v;
  return marks;
}

QString runsMarkLabel(int count) { return Fr::decimal(count, 0); }

// Returns one entry per day in the order given, which callers rely on to share an index. On a plot
// 700 wide, 14 days get slots of 50 and bars of 35, inset by 7.5. With a height of 150 and a top
// of 10, a run is worth 15: 3 successes stand 45 high and 1 failure adds 15 above them.
QList<DayBars> runBars(const QList<DayRuns>& days, const QRectF& plot, double top) {
  QList<DayBars> out;
  if (days.isEmpty()) return out;
  const double slot = plot.width() / days.size();
  // An unusable top gives scale 0, so the slots are still returned but without bars.
  const double scale = top > 0 && std::isfinite(top) ? plot.height() / top : 0;
  for (int i = 0; i < days.size(); ++i) {
    const DayRuns& d = days.at(i);
    const QRectF s(plot.left() + i * slot, plot.top(), slot, plot.height());
    const double width = slot * 0.7;
    const double x = s.left() + (slot - width) / 2;
    const double hs = std::max(0, d.success) * scale;
    const double hf = std::max(0, d.failed) * scale;
    DayBars bars{s, {}, {}};
    if (hs > 0) bars.success = QRectF(x, plot.bottom() - hs, width, hs);
    if (hf > 0) bars.failed = QRectF(x, plot.bottom() - hs - hf, width, hf);
    out << bars;
  }
  return out;
}

// The left edge belongs to the plot, the right edge does not. The same test rejects every position
// on a plot of zero width, before the division by the slot's width.
std::optional<int> dayAt(double x, const QRectF& plot, int count) {
  if (count <= 0 || x < plot.left() || x >= plot.right()) return std::nullopt;
  // With slots of 20 starting at 0, x = 45 gives day 2. The min guards against rounding just below
  // the right edge, which could otherwise yield `count`.
  return std::min(count - 1, int((x - plot.left()) / (plot.width() / count)));
}

std::optional<QString> hoverText(const QList<DayRuns>& days, const QDateTime& hovered, const QTimeZone& zone) {
  // Days are matched by calendar date in `zone`, not by instant, so any time within the day finds
  // it. The first match wins.
  const QDate date = hovered.toTimeZone(zone).date();
  for (const DayRuns& d : days) {
    if (d.day.toTimeZone(zone).date() != date) continue;
    return Fr::locale().toString(d.day.toTimeZone(zone), QStringLiteral("ddd d MMM")) + QStringLiteral(" : ") +
           QString::number(d.success) + QString::fromUtf8(" réussis, ") + QString::number(d.failed) +
           QString::fromUtf8(" échoués");
  }
  return std::nullopt;
}

// The zone decides the date: 23:00 UTC on 25 December is already the 26th at UTC+1.
QString dayLabel(const QDateTime& day, const QTimeZone& zone) {
  return Fr::locale().toString(day.toTimeZone(zone), QStringLiteral("d MMM"));
}

int rankHeight(int rows) { return 28 * rows + 8; }

// Returns one band per row, in order, with or without a bar. Values that are negative, zero or not
// finite get none, and those that are not finite do not affect the scale either.
QList<RankBar> rankBars(const QList<Ranked>& rows, double left, double width) {
  QList<RankBar> out;
  double top = 0;
  for (const Ranked& r : rows)
    if (std::isfinite(r.value)) top = std::max(top, r.value);
  // The largest bar fills 80 % of the width, and the rest is left for its value label: at width
  // 300 with a largest value of 40, the scale is 6 and that bar is 240 long.
  const double scale = top > 0 ? width / (1.25 * top) : 0;
  // Removes the 8 that rankHeight adds, which brings back 28 a row; half of it is the offset of 4
  // above the first band. Deriving it keeps the bands in step with the widget's height, and the
  // test avoids dividing by zero rows.
  const double band = rows.isEmpty() ? 0 : double(rankHeight(int(rows.size())) - 8) / rows.size();
  for (int i = 0; i < rows.size(); ++i) {
    const QRectF b(left, 4 + i * band, width, band);
    RankBar bar{b, std::nullopt};
    const double v = rows.at(i).value;
    if (scale > 0 && std::isfinite(v) && v > 0) bar.bar = QRectF(left, b.top() + band * 0.2, v * scale, band * 0.6);
    out << bar;
  }
  return out;
}

}  // namespace veldin::BoardParts
