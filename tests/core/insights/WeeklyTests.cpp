/*
 * Checks the weekly report from the choice of the week to its French Markdown. The first tests pin
 * down weekID, weekOf and isDue on instants around midnight in Paris. The next ones pass a
 * WeeklyInput and a week to compute and read the fields it fills, often with records dated right
 * at the week's start, which belongs to it, or at its end, which doesn't. The last ones fill a
 * WeeklyReport by hand, so that title and markdown are judged apart from compute.
 */
#include "core/insights/Weekly.h"

#include <gtest/gtest.h>

using namespace veldin;
using Week = WeeklyReport::Week;

namespace {

QDateTime utc(const char* text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }

const QTimeZone paris("Europe/Paris");

Calendar parisCalendar() {
  Calendar c = Calendar::paris();
  c.firstWeekday = Qt::Sunday;  // the report uses ISO weeks whatever the calendar says
  c.minimumDaysInFirstWeek = 1;
  return c;
}

// The week of Monday 3 March 2025 in Paris.
const Week march{utc("2025-03-02T23:00:00Z"), utc("2025-03-09T23:00:00Z")};

Project project(QString id, std::optional<QString> family, bool linked = true) {
  Project p;
  p.id = id;
  p.name = "Projet " + id;
  p.family = std::move(family);
  if (linked) p.hubProduct = id;
  return p;
}

Run run(std::optional<QString> projectID, QString status, QDateTime started,
        std::optional<qint64> ms = std::nullopt) {
  Run r;
  // Runs with the same start and status get the same ID. FamilyLines has several of these under
  // different projects and expects each to be counted, so compute must not merge runs by runID.
  r.runID = QString::number(qHash(started.toString()) ^ qHash(status));
  r.projectID = std::move(projectID);
  r.status = std::move(status);
  r.startedAt = started;
  r.durationMs = ms;
  return r;
}

ProjectCost cost(QString projectID, std::optional<QString> family, double eur) {
  ProjectCost c;
  c.projectID = std::move(projectID);
  c.family = std::move(family);
  c.estEUR = eur;
  return c;
}

Bug bug(QString status, std::optional<QDateTime> created, std::optional<QDateTime> updated,
        bool idea = false) {
  Bug b;
  b.status = std::move(status);
  b.created = created;
  b.updated = updated;
  b.isIdea = idea;
  return b;
}

RoadmapCard card(QString title, QString tool, std::optional<QString> lane,
                 std::optional<QString> updatedAt) {
  RoadmapCard c;
  c.id = title;
  c.title = std::move(title);
  c.tool = std::move(tool);
  c.lane = std::move(lane);
  c.updatedAt = std::move(updatedAt);
  return c;
}

}  // namespace

TEST(WeeklyReport, WeekIdentifiers) {
  const Calendar cal = parisCalendar();
  // The year is that of the ISO week and can differ from the date's: 30 December 2024 is the
  // Monday of 2025-W01, and 3 January 2021 is the Sunday that ends 2020-W53. It is padded to four
  // digits.
  const struct {
    const char* instant;
    const char* id;
  } cases[] = {
      {"2024-12-30T12:00:00Z", "2025-W01"}, {"2021-01-03T12:00:00Z", "2020-W53"},
      {"2025-01-05T23:00:00Z", "2025-W02"},  // Monday 6 January, 00:00 in Paris
      {"2025-01-12T22:59:59Z", "2025-W02"},  // Sunday 12 January, 23:59:59 in Paris
      {"2025-01-12T23:00:00Z", "2025-W03"}, {"2026-12-31T12:00:00Z", "2026-W53"},
      {"2027-01-03T12:00:00Z", "2026-W53"}, {"0999-06-15T12:00:00Z", "0999-W24"},
  };
  for (const auto& c : cases) EXPECT_EQ(WeeklyReport::weekID(utc(c.instant), cal), c.id) << c.instant;
}

TEST(WeeklyReport, WeeksRunFromMondayToMondayInTheCalendarsZone) {
  const Calendar cal = parisCalendar();
  // With previous set, the result is the week before the one that holds the instant: 1 January
  // 2025 gives 23 to 30 December. The weeks with a clock change last 167 and 169 hours, so a start
  // plus 168 hours would miss their end.
  const struct {
    const char* instant;
    bool previous;
    const char* start;
    const char* end;
  } cases[] = {
      {"2025-03-09T22:59:59Z", false, "2025-03-02T23:00:00Z", "2025-03-09T23:00:00Z"},
      {"2025-03-02T23:00:00Z", false, "2025-03-02T23:00:00Z", "2025-03-09T23:00:00Z"},
      {"2025-01-01T12:00:00Z", true, "2024-12-22T23:00:00Z", "2024-12-29T23:00:00Z"},
      // Clocks go forward on Sunday 30 March and back on Sunday 26 October.
      {"2025-03-27T12:00:00Z", false, "2025-03-23T23:00:00Z", "2025-03-30T22:00:00Z"},
      {"2025-04-02T12:00:00Z", true, "2025-03-23T23:00:00Z", "2025-03-30T22:00:00Z"},
      {"2025-10-26T12:00:00Z", false, "2025-10-19T22:00:00Z", "2025-10-26T23:00:00Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WeeklyReport::weekOf(utc(c.instant), c.previous, cal),
              (Week{utc(c.start), utc(c.end)}))
        << c.instant << (c.previous ? " previous" : "");
  }
}

TEST(WeeklyReport, DueOnMondaysUntilSeen) {
  const Calendar cal = parisCalendar();
  const QDateTime monday = utc("2024-12-29T23:30:00Z");  // Monday 30 December, 00:30 in Paris
  // The report is due when it is Monday in Paris and lastSeen isn't the ID of the current week. On
  // 30 December 2024 that ID is 2025-W01, so 2024-W52 leaves the report due and 2025-W01 doesn't.
  const struct {
    QDateTime now;
    std::optional<QString> lastSeen;
    bool due;
  } cases[] = {
      {monday, std::nullopt, true},
      {monday, "2024-W52", true},
      {monday, "2025-W01", false},
      {monday.addDays(1), std::nullopt, false},
      {monday.addSecs(-3600), "2024-W51", false},  // Sunday 23:30 in Paris
      {utc("2021-01-04T08:00:00Z"), "2020-W53", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WeeklyReport::isDue(c.now, c.lastSeen, cal), c.due)
        << c.now.toString(Qt::ISODate).toStdString() << " " << c.lastSeen.value_or("-").toStdString();
}

TEST(WeeklyReport, ReleasesBugsAndHours) {
  WeeklyInput input;
  // "Zarni 2" comes before "Zarni 10" because the digits compare as numbers. 1.9 lies on the
  // excluded end and 1.0 has no date. Wesk's one version is a second too early, so Wesk gets no
  // entry at all.
  input.versions = {
      {"Zarni 10", {{"2.0", march.start}, {"1.9", march.end}}},
      {"Zarni 2", {{"1.1", march.end.addSecs(-1)}, {"1.0", std::nullopt}, {"0.9", march.start}}},
      {"Wesk", {{"3.0", march.start.addSecs(-1)}}},
  };
  // Timings must say "human" exactly: 5400000 ms makes 1.5 h, and "Human" adds nothing. The
  // "agent" timing isn't added to agentHours, which comes from the runs below: 1800000 ms makes
  // 0.5 h.
  input.timings = {{"p", "human", 5400000, march.start}, {"p", "Human", 3600000, march.start},
                   {"p", "agent", 3600000, march.start}, {"p", "human", 3600000, march.end}};
  input.runs = {run("x", "success", march.start, 1800000), run(std::nullopt, "failure", march.start),
                run("x", "success", march.end, 7200000)};
  const auto report = WeeklyReport::compute(input, march, parisCalendar());
  EXPECT_EQ(report.week, march);
  EXPECT_EQ(report.releases, (QList<WeeklyReport::Release>{{"Zarni 2", {"1.1", "0.9"}},
                                                          {"Zarni 10", {"2.0"}}}));
  EXPECT_DOUBLE_EQ(report.humanHours, 1.5);
  EXPECT_DOUBLE_EQ(report.agentHours, 0.5);
  EXPECT_EQ(report.bugsOpened, std::nullopt);
  EXPECT_EQ(report.bugsFixed, std::nullopt);

  const QDateTime in = march.start.addDays(2);
  const QDateTime out = march.start.addDays(-2);
  // fixed stays nullopt in the rows where no bug other than an idea has a change date. In the last
  // row five bugs are created in the week, but just the first two count as fixed: the status must
  // be exactly "resolved" or "closed" and the change must fall in the week.
  const struct {
    const char* name;
    QList<Bug> bugs;
    std::optional<int> opened, fixed;
  } cases[] = {
      {"empty", {}, 0, std::nullopt},
      {"ideas only", {bug("new", in, in, true)}, 0, std::nullopt},
      {"no change dates", {bug("resolved", in, std::nullopt), bug("new", out, std::nullopt)}, 1,
       std::nullopt},
      {"fixed in the week",
       {bug("resolved", out, in), bug("closed", in, in), bug("Resolved", in, in),
        bug("fixed", in, in), bug("closed", in, march.end), bug("closed", in, out),
        bug("resolved", in, in, true)},
       5, 2},
  };
  for (const auto& c : cases) {
    input.bugs = c.bugs;
    const auto r = WeeklyReport::compute(input, march, parisCalendar());
    EXPECT_EQ(r.bugsOpened, c.opened) << c.name;
    EXPECT_EQ(r.bugsFixed, c.fixed) << c.name;
  }
}

TEST(WeeklyReport, FamilyLines) {
  WeeklyInput input;
  input.projects = {project("sand", std::nullopt, false), project("a", "apps"),
                    project("t", "tools"), project("c", "creation"), project("n", std::nullopt),
                    project("z", "zeta")};
  input.families = {{"apps", "Applications", {}}, {"apps", "Doublon", {}}};
  const QDateTime in = march.start.addDays(1);
  // "failure", "timeout" and "failed" all count as failures, hence 4 runs and 3 failures for "a".
  // The runs of "n", of "ghost", which is no project, and of no project at all make the 3 under
  // "Autres".
  input.runs = {run("a", "success", in),  run("a", "failure", in),   run("a", "timeout", in),
                run("a", "failed", in),   run("t", "success", in),   run("c", "success", in),
                run("sand", "success", in), run("ghost", "success", in), run(std::nullopt, "x", in),
                run("n", "success", in),  run("t", "success", march.end)};
  CostReport costs;
  costs.month = "2025-03";
  // "creation" gets no line in spite of its run and its 99 euros, nor do "zeta" at 0 and "neg" at
  // -3. "yota" has no project and no run, but its cost is enough for a line, named after the id
  // with a capital.
  costs.projects = {cost("a", "apps", 10), cost("t", "tools", 10), cost("c", "creation", 99),
                    cost("sand", std::nullopt, 0.5), cost("z", "zeta", 0),
                    cost("n", std::nullopt, 1), cost("y", "yota", 2), cost("neg", "neg", -3)};
  input.costs = costs;
  const auto report = WeeklyReport::compute(input, march, parisCalendar());
  const QList<WeeklyReport::FamilyLine> expected = {
      {"Bac à sable", 1, 0, 0.5},
      {"Applications", 4, 3, 10},
      {"Tools", 1, 0, 10},
      {"Yota", 0, 0, 2},
      {"Autres", 3, 0, 1},
  };
  EXPECT_EQ(report.families, expected);
  EXPECT_EQ(report.eurMonth, QString("mars 2025"));

  // A month that isn't four digits, a dash and 01 to 12 loses its label, but the amounts stay.
  for (const char* month : {"2025-3", "25-03", "2025-13", "mars"}) {
    costs.month = month;
    input.costs = costs;
    const auto r = WeeklyReport::compute(input, march, parisCalendar());
    EXPECT_EQ(r.eurMonth, std::nullopt) << month;
    EXPECT_EQ(r.families, expected) << month;
  }
  input.costs.reset();
  // Without costs the Yota line goes, since it had no runs: five lines become four.
  EXPECT_EQ(WeeklyReport::compute(input, march, parisCalendar()).families.size(), 4);
}

TEST(WeeklyReport, DoneCards) {
  WeeklyInput input;
  // Three of the ten cards stay, latest first. "Tri" and "Export" share one instant, since
  // 11:00+01:00 is 10:00Z. The lane must be exactly "done", and a date with no offset, or with a
  // space for the T, is refused.
  input.cards = {card("Tri", "pesk", "done", "2025-03-04T10:00:00Z"),
                 card("Export", "wesk", "done", "2025-03-04T11:00:00+01:00"),
                 card("Avant", "wesk", "done", "2025-03-01T10:00:00Z"),
                 card("Majuscule", "wesk", "Done", "2025-03-04T10:00:00Z"),
                 card("Sans date", "wesk", "done", std::nullopt),
                 card("Illisible", "wesk", "done", "2025-03-04 10:00"),
                 card("Sans zone", "wesk", "done", "2025-03-04T10:00:00"),
                 card("Ailleurs", "wesk", "now", "2025-03-04T10:00:00Z"),
                 card("Accueil", "Orvo", "done", "2025-03-05T10:00:00.250Z"),
                 card("Fin", "wesk", "done", "2025-03-09T23:00:00Z")};
  QStringList titles;
  for (const auto& c : WeeklyReport::compute(input, march, parisCalendar()).done)
    titles.append(c.title);
  EXPECT_EQ(titles, (QStringList{"Accueil", "Tri", "Export"}));
}

TEST(WeeklyReport, TitlesHoursAndEuros) {
  WeeklyReport report;
  // The title ends on the Sunday, the day before the excluded end. Month and year are written once
  // if both days share the month, and twice otherwise, even within one year.
  report.week = march;
  EXPECT_EQ(report.title(paris), "Rapport de la semaine du 3 au 9 mars 2025");
  report.week = WeeklyReport::weekOf(utc("2025-02-26T12:00:00Z"), false, parisCalendar());
  EXPECT_EQ(report.title(paris), "Rapport de la semaine du 24 févr. 2025 au 2 mars 2025");
  report.week = WeeklyReport::weekOf(utc("2025-12-31T12:00:00Z"), false, parisCalendar());
  EXPECT_EQ(report.title(paris), "Rapport de la semaine du 29 déc. 2025 au 4 janv. 2026");

  EXPECT_EQ(WeeklyReport::hours(0), "0,0 h");
  EXPECT_EQ(WeeklyReport::hours(12.5), "12,5 h");
  // 0.25 is exact in binary and so a true tie, which goes to the even digit: 0,2 and not 0,3.
  EXPECT_EQ(WeeklyReport::hours(0.25), "0,2 h");
  EXPECT_EQ(WeeklyReport::hours(1234.56), "1\u202f234,6 h");
  EXPECT_EQ(WeeklyReport::euros(1234.5), "1\u202f234,50\u00a0€");
  EXPECT_EQ(WeeklyReport::euros(0), "0,00\u00a0€");
  EXPECT_EQ(WeeklyReport::euros(-3.5), "-3,50\u00a0€");
}

TEST(WeeklyReport, MarkdownOfAnEmptyReport) {
  WeeklyReport report;
  // With just the week set, each section still keeps its heading. A nullopt bugsOpened means
  // unknown, so it gives the sentence about Tessaret and not a zero.
  report.week = march;
  EXPECT_EQ(report.markdown(paris),
            "# Rapport de la semaine du 3 au 9 mars 2025\n"
            "\n"
            "## Sorties\n"
            "Aucune version publiée cette semaine.\n"
            "\n"
            "## Bugs (Tessaret)\n"
            "Tessaret n’a pas répondu : connecte-toi avec Tessaret, puis rouvre le rapport.\n"
            "\n"
            "## Orvo\n"
            "Aucun run cette semaine.\n"
            "\n"
            "## Heures\n"
            "- Humains : 0,0 h\n"
            "- Agents : 0,0 h\n"
            "\n"
            "## Fait sur les feuilles de route\n"
            "Aucune carte passée à « Fait » cette semaine.\n");
}

TEST(WeeklyReport, MarkdownOfAFullReport) {
  WeeklyReport report;
  report.week = march;
  report.releases = {{"Wesk", {"2.4"}}, {"Zarni", {"1.0", "1.1", "1.2"}}};
  // A known zero is printed as a number, while bugsFixed stays nullopt and gets a sentence that
  // says why.
  report.bugsOpened = 0;
  // A bare | would end the table cell, so it is escaped. The negative line is printed as given:
  // leaving such lines out is compute's work.
  report.families = {{"Bac à sable", 2, 1, 0}, {"Outils | CLI", 12, 0, 1234.5},
                     {"Neg", 0, 0, -3}};
  report.eurMonth = "mars 2025";
  report.humanHours = 12.5;
  report.agentHours = 0.25;
  // A line feed would break the list item, so it becomes a space. The tool "pesk" is shown as
  // "Orvo".
  report.done = {card("Export\nPDF", "pesk", "done", {}), card("Tri", "wesk", "done", {})};
  EXPECT_EQ(report.markdown(paris),
            "# Rapport de la semaine du 3 au 9 mars 2025\n"
            "\n"
            "## Sorties\n"
            "- Wesk : 2.4\n"
            "- Zarni : 1.0, 1.1, 1.2\n"
            "\n"
            "## Bugs (Tessaret)\n"
            "- Ouverts : 0\n"
            "- Corrigés : Tessaret ne donne pas encore la date du changement\n"
            "\n"
            "## Orvo\n"
            "| Famille | Runs | Échecs | € IA (mars 2025, à ce jour) |\n"
            "|---|---:|---:|---:|\n"
            "| Bac à sable | 2 | 1 | 0,00\u00a0€ |\n"
            "| Outils \\| CLI | 12 | 0 | 1\u202f234,50\u00a0€ |\n"
            "| Neg | 0 | 0 | -3,00\u00a0€ |\n"
            "\n"
            "## Heures\n"
            "- Humains : 12,5 h\n"
            "- Agents : 0,2 h\n"
            "\n"
            "## Fait sur les feuilles de route\n"
            "- Orvo — Export PDF\n"
            "- Wesk — Tri\n");
  report.eurMonth.reset();
  report.bugsFixed = 3;
  const QString text = report.markdown(paris);
  EXPECT_TRUE(text.contains("| Famille | Runs | Échecs | € IA |\n"));
  EXPECT_TRUE(text.contains("- Corrigés : 3\n"));
}
