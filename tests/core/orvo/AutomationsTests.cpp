/*
 * Checks how automations are read, judged and written for Orvo. Cron texts become schedules, a
 * schedule and an action form a draft, problem() returns the first reason not to save it, and
 * body() gives the exact JSON to send. editing() goes the other way and turns an existing task
 * into a draft, with defaults for what the task leaves out. Duration texts, command warnings and
 * the role list are tested on their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/orvo/Automations.h"

using namespace veldin;
using Schedule = AutomationSchedule;
using Action = AutomationDraft::Action;

namespace {

// Expected for a wrong number of fields, including none at all. It wins over the character
// message, so "@daily" gets this one.
const QString kFiveFields = QString::fromUtf8(
    "Un cron a 5 champs : minute heure jour mois jour-de-la-semaine (ex. « 30 7 * * 1-5 »).");
const QString kCharacters = QString::fromUtf8("Le cron n’accepte que des chiffres et * , - /.");

// The spaces around the name, the trailing tab and the é are there for BodyBytes, which expects
// the name and command trimmed and the é written as itself. problem() must return nothing for this
// draft, because the problem cases start from it.
AutomationDraft commandDraft() {
  return AutomationDraft("veldin-ab12", "  Sauvegarde ", "p1", Action::command("  ./deploy.sh é\t"),
                         Schedule::daily(7, 30), 10, 2);
}

// The empty project and the spaces around the prompt matter: the body must leave out project_id
// and send the prompt untouched.
AutomationDraft agentDraft() {
  return AutomationDraft("veldin-x", "Revue", "", Action::agent(" Relis la PR \n", "reviewer"),
                         Schedule::weekly(1, 9, 5), 45, 0);
}

// Leaves timeout, retries, tags and agent role unset, so that editing() has to fill in its
// defaults unless a test sets them.
ScheduledTask task(std::optional<QString> executor, std::optional<QMap<QString, QString>> config) {
  ScheduledTask t;
  t.id = "t1";
  t.name = "Tâche";
  t.projectID = "p9";
  t.executor = std::move(executor);
  t.executorConfig = std::move(config);
  t.trigger = {"cron", QString("0 */3 * * *"), std::nullopt};
  return t;
}

}  // namespace

TEST(GoDuration, ReadsDurationTexts) {
  // A duration is a run of number and unit pairs added together, with h, m, s and ms as units:
  // "1h1ms" is 3600 + 0.001 seconds. "1m5s" and "250ms" together show that m and ms are told apart
  // by what follows the m. The empty text is zero, but a number without a unit, a space, a sign, a
  // capital unit or a full-width digit makes the whole text unreadable.
  const struct {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {
      {"1h30m", 5400},
      {"1.5h", 5400},
      {"2m30s", 150},
      {"1m5s", 65},
      {"250ms", 0.25},
      {"", 0},
      {"0s", 0},
      {"90s", 90},
      {".5m", 30},
      {"5.m", 300},
      {"1h1ms", 3600.001},
      {"10", std::nullopt},
      {"1h30", std::nullopt},
      {"1d", std::nullopt},
      {"300us", std::nullopt},
      {"1h 30m", std::nullopt},
      {"-1h", std::nullopt},
      {"h", std::nullopt},
      {"1.2.3s", std::nullopt},
      {".h", std::nullopt},
      {"1mss", std::nullopt},
      {"1H", std::nullopt},
      {"\uff11h", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = goDuration(QString::fromUtf8(c.text));
    // Stops at the first mismatch, because the lines below dereference both values.
    ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.seconds, 1e-9) << c.text;
    }
  }
}

TEST(AutomationSchedule, RecognizesCronTextsAndWritesThemBack) {
  const struct {
    const char* text;
    Schedule schedule;
    const char* cron;
  } cases[] = {
      {"0 7 * * *", Schedule::daily(7, 0), "0 7 * * *"},
      {"0 0 7 * * *", Schedule::daily(7, 0), "0 7 * * *"},
      {"05 07 * * *", Schedule::daily(7, 5), "5 7 * * *"},
      {"  30  7 * * * ", Schedule::daily(7, 30), "30 7 * * *"},
      {"0 */3 * * *", Schedule::everyHours(3), "0 */3 * * *"},
      {"0 */23 * * *", Schedule::everyHours(23), "0 */23 * * *"},
      {"30 7 * * 1", Schedule::weekly(1, 7, 30), "30 7 * * 1"},
      {"59 23 * * 0", Schedule::weekly(0, 23, 59), "59 23 * * 0"},
      // Everything else stays cron, exactly as given.
      {"0 */24 * * *", Schedule::cron("0 */24 * * *"), "0 */24 * * *"},
      {"0 */0 * * *", Schedule::cron("0 */0 * * *"), "0 */0 * * *"},
      {"00 */3 * * *", Schedule::cron("00 */3 * * *"), "00 */3 * * *"},
      {"0 */3 * * 1", Schedule::cron("0 */3 * * 1"), "0 */3 * * 1"},
      {"30 7 * * 7", Schedule::cron("30 7 * * 7"), "30 7 * * 7"},
      {"30 7 * * 1-5", Schedule::cron("30 7 * * 1-5"), "30 7 * * 1-5"},
      {"30 7 1 * *", Schedule::cron("30 7 1 * *"), "30 7 1 * *"},
      {"60 7 * * *", Schedule::cron("60 7 * * *"), "60 7 * * *"},
      {"30 24 * * *", Schedule::cron("30 24 * * *"), "30 24 * * *"},
      {"15 30 7 * * *", Schedule::cron("15 30 7 * * *"), "15 30 7 * * *"},
      {" 30 7\t* * 1-5 ", Schedule::cron(" 30 7\t* * 1-5 "), "30 7\t* * 1-5"},
      {"", Schedule::cron(""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Schedule s = Schedule::fromCron(c.text);
    // Equality looks at the stored text, spaces included, whereas cron() trims both ends and
    // leaves an inner tab alone. Both are checked because they differ for " 30 7\t* * 1-5 ".
    EXPECT_EQ(s, c.schedule);
    EXPECT_EQ(s.cron(), c.cron);
  }
  EXPECT_NE(Schedule::cron("0 7 * * *"), Schedule::cron(" 0 7 * * *"));  // compared untrimmed
}

TEST(AutomationSchedule, Problems) {
  // Only spaces separate the fields of a raw cron. "30\t7 * * *" therefore has four fields and
  // fails on the count, while "30 7 * * 1\t5" has five and fails on the tab as a character. Six
  // fields are refused here even with zero seconds, since that form is only reduced by fromCron.
  const struct {
    Schedule schedule;
    std::optional<QString> problem;
  } cases[] = {
      {Schedule::daily(99, 99), std::nullopt},
      {Schedule::weekly(9, 0, 0), std::nullopt},
      {Schedule::everyHours(1), std::nullopt},
      {Schedule::everyHours(0), QString("Choisis entre 1 et 23 heures.")},
      {Schedule::everyHours(24), QString("Choisis entre 1 et 23 heures.")},
      {Schedule::cron("30 7 * * 1-5"), std::nullopt},
      {Schedule::cron(" */5 1,2 * * * "), std::nullopt},
      {Schedule::cron(""), kFiveFields},
      {Schedule::cron("30\t7 * * *"), kFiveFields},
      {Schedule::cron("0 30 7 * * *"), kFiveFields},
      {Schedule::cron("15 30 7 * * *"), kFiveFields},
      {Schedule::cron("@daily"), kFiveFields},
      {Schedule::cron("30 7 * * 1\t5"), kCharacters},
      {Schedule::cron("30 7 * * MON"), kCharacters},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.schedule.problem(), c.problem) << c.schedule.cron().toStdString();
}

TEST(AutomationDraft, ProblemsComeInOrder) {
  // Changes a copy of a valid draft, so a problem can only come from the change made.
  const auto with = [](auto change) {
    AutomationDraft d = commandDraft();
    change(d);
    return d;
  };
  // The first altered draft is wrong in every field and still reports only the name, which is
  // checked before the action, the limits and the schedule. Both limits are inclusive: 1 to 1440
  // minutes and 0 to 5 retries. A schedule's own message is passed on unchanged.
  const struct {
    AutomationDraft draft;
    std::optional<QString> problem;
  } cases[] = {
      {commandDraft(), std::nullopt},
      {agentDraft(), std::nullopt},
      {with([](auto& d) {
         d.name = " \t";
         d.action = Action::command("");
         d.timeoutMinutes = 0;
         d.retries = 9;
         d.schedule = Schedule::cron("x");
       }),
       QString("Donne-lui un nom.")},
      {with([](auto& d) { d.name = "\n"; }), std::nullopt},
      {with([](auto& d) { d.action = Action::command(" \t"); }), QString("Écris la commande.")},
      {with([](auto& d) { d.action = Action::agent(" ", ""); }),
       QString("Dis à l’agent quoi faire.")},
      {with([](auto& d) { d.action = Action::agent("go", ""); }), std::nullopt},
      {with([](auto& d) { d.timeoutMinutes = 0; }),
       QString("Durée max : entre 1 et 1 440 minutes.")},
      {with([](auto& d) { d.timeoutMinutes = 1441; }),
       QString("Durée max : entre 1 et 1 440 minutes.")},
      {with([](auto& d) { d.timeoutMinutes = 1440; }), std::nullopt},
      {with([](auto& d) { d.retries = -1; }), QString("Nouvelles tentatives : entre 0 et 5.")},
      {with([](auto& d) { d.retries = 6; }), QString("Nouvelles tentatives : entre 0 et 5.")},
      {with([](auto& d) { d.schedule = Schedule::everyHours(30); }),
       QString("Choisis entre 1 et 23 heures.")},
      {with([](auto& d) { d.schedule = Schedule::cron("1 2 3"); }), kFiveFields},
  };
  // The row number is printed because several rows expect the same message.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].draft.problem(), cases[i].problem) << "case " << i;
}

TEST(AutomationDraft, BodyBytes) {
  // Compared byte for byte: keys in alphabetical order, no spaces between tokens, the timeout as
  // minutes with an m, and daily(7, 30) as "30 7 * * *".
  EXPECT_EQ(
      commandDraft().body().toStdString(),
      R"({"executor":{"config":{"command":"./deploy.sh é"},"plugin":"shell"},"id":"veldin-ab12",)"
      R"("name":"Sauvegarde","options":{"retries":2,"timeout":"10m"},"persist":true,)"
      R"("project_id":"p1","tags":["veldin"],"trigger":{"schedule":"30 7 * * *","type":"cron"}})");
  // An agent draft adds an agent object beside the executor. weekly(1, 9, 5) takes the day first,
  // then hour and minute, and is written minute first as "5 9 * * 1".
  EXPECT_EQ(
      agentDraft().body().toStdString(),
      R"({"agent":{"provider":"claude-code","role":"reviewer"},)"
      R"("executor":{"config":{"prompt":" Relis la PR \n"},"plugin":"claude-code"},"id":"veldin-x",)"
      R"("name":"Revue","options":{"retries":0,"timeout":"45m"},"persist":true,"tags":["veldin"],)"
      R"("trigger":{"schedule":"5 9 * * 1","type":"cron"}})");

  // This constructor takes no project, which must have the same effect on the body as the empty
  // one above: no project_id key.
  const AutomationDraft custom("veldin-y", "Y", Action::command("make"),
                               Schedule::fromCron(" 0 8 * * 1-5 "), 10, 0);
  EXPECT_EQ(custom.projectID, std::nullopt);
  const QByteArray body = custom.body();
  EXPECT_FALSE(body.contains("project_id"));
  EXPECT_TRUE(body.contains(R"("trigger":{"schedule":"0 8 * * 1-5","type":"cron"})"));
}

TEST(AutomationDraft, FromAnExistingTask) {
  // Takes the task by value, so a change made for one case doesn't reach another.
  const auto editing = [](ScheduledTask t, auto change) {
    change(t);
    return AutomationDraft::editing(t);
  };
  const auto same = [](ScheduledTask&) {};

  const AutomationDraft shell =
      editing(task("shell", QMap<QString, QString>{{"command", "make"}}), same);
  EXPECT_EQ(shell, (AutomationDraft("t1", "Tâche", "p9", Action::command("make"),
                                    Schedule::everyHours(3), 10, 0)));
  // A missing command gives an empty one, and a missing executor gives an agent with the role
  // "dev". Reading a sparse task doesn't fail.
  EXPECT_EQ(editing(task("shell", std::nullopt), same).action, Action::command(""));
  EXPECT_EQ(editing(task(std::nullopt, std::nullopt), same).action, Action::agent("", "dev"));
  EXPECT_EQ(editing(task("claude-code", QMap<QString, QString>{{"prompt", " p "}}),
                    [](auto& t) { t.agentRole = "qa"; })
                .action,
            Action::agent(" p ", "qa"));

  // Seconds are rounded to the nearest minute, halves up, with a minimum of 1: 90 is 1.5 and gives
  // 2, 150 is 2.5 and gives 3, 29 gives 1. Two days stay 2880, although problem() accepts no more
  // than 1440, so the user sees the real value. 1e30 and infinity don't fit in an int, and
  // converting them directly would be undefined, hence the fixed 1440.
  const struct {
    std::optional<double> seconds;
    int minutes;
  } timeouts[] = {{std::nullopt, 10}, {90, 2},        {29, 1},      {150, 3},
                  {0.5, 1},           {172800, 2880}, {1e30, 1440}, {INFINITY, 1440}};
  for (const auto& c : timeouts) {
    const auto d = editing(task("shell", {}), [&](auto& t) { t.timeout = c.seconds; });
    EXPECT_EQ(d.timeoutMinutes, c.minutes) << c.seconds.value_or(-1);
  }
  EXPECT_EQ(editing(task("shell", {}), [](auto& t) { t.retries = 3; }).retries, 3);

  // A task without a cron text becomes an empty schedule, which problem() refuses until one is
  // chosen.
  const auto unscheduled = editing(task("shell", {}), [](auto& t) {
    t.trigger = {"manual", {}, {}};
  });
  EXPECT_EQ(unscheduled.schedule, Schedule::cron(""));
  EXPECT_EQ(unscheduled.schedule.problem(), kFiveFields);
}

TEST(AutomationDraft, SavingKeepsWhatTheDraftCannotShow) {
  // A task of another agent executor is refused rather than rewritten as a different one.
  AutomationDraft codex =
      AutomationDraft::editing(task("codex", QMap<QString, QString>{{"prompt", "Fix it"}}));
  EXPECT_EQ(codex.problem(),
            QString::fromUtf8("Cet automatisme tourne avec « codex » : Veldin ne sait pas "
                              "l’enregistrer sans le changer. Modifie-le dans Orvo."));
  // An unsupported executor is reported even before the missing name. The 28 characters compared
  // are the start of that message, up to the executor's name.
  codex.name.clear();
  EXPECT_EQ(codex.problem()->left(28), QString::fromUtf8("Cet automatisme tourne avec "));
  EXPECT_EQ(
      AutomationDraft::editing(task("claude-code", QMap<QString, QString>{{"prompt", "Fix it"}}))
          .problem(),
      std::nullopt);

  // Tags stay, with the editor's own tag added once.
  ScheduledTask tagged = task("shell", QMap<QString, QString>{{"command", "make"}});
  tagged.tags = QStringList{"qim:bug/4"};
  const AutomationDraft kept = AutomationDraft::editing(tagged);
  // Existing tags keep their order and the added one goes last.
  EXPECT_EQ(kept.tags, (QStringList{"qim:bug/4", "veldin"}));
  EXPECT_TRUE(kept.body().contains(R"("tags":["qim:bug/4","veldin"])"));
  tagged.tags = QStringList{"veldin", "x"};
  EXPECT_EQ(AutomationDraft::editing(tagged).tags, (QStringList{"veldin", "x"}));
}

TEST(CommandPolicy, Warnings) {
  // Built from the list itself, so the expected message follows its contents. The sizes checked at
  // the end still catch an entry added or lost.
  const QString allowed = CommandPolicy::allowedExecutables.join(", ");
  const QString shell = QString::fromUtf8(
      "Pas de shell : | > ; & $ et les guillemets sont passés tels quels. Mets ça dans un script "
      "(make, npm run…).");
  const auto destructive = [](const char* name) {
    return QString::fromUtf8("Orvo refuse « ") + name +
           QString::fromUtf8(" » : commande qui efface ou arrête des choses.");
  };
  const auto notAllowed = [&](const char* typed) {
    return QString::fromUtf8("« ") + typed +
           QString::fromUtf8(" » n’est peut-être pas autorisé par Orvo. Autorisés par défaut : ") +
           allowed + ".";
  };
  // The destructive check comes first, so "rm x > log" is reported for rm and not for the
  // redirection. It looks at the last part of the path, which catches "/bin/rm" and "./rm", and
  // skips leading whitespace such as a newline. Shell characters come next, then the list of
  // allowed names, where case counts: "make" passes and "Make" doesn't.
  const struct {
    const char* command;
    std::optional<QString> warning;
  } cases[] = {
      {"", std::nullopt},
      {" \n\t ", std::nullopt},
      {"rm -rf build", destructive("rm")},
      {"/bin/rm x", destructive("rm")},
      {"./rm", destructive("rm")},
      {"sudo make", destructive("sudo")},
      {"rm x > log", destructive("rm")},
      {"\nrm -rf x", destructive("rm")},
      {"make test | tee log", shell},
      {"echo $HOME", shell},
      {"git commit -m 'fix'", shell},
      {"make `x`", shell},
      {"make < in", shell},
      {"make test", std::nullopt},
      {"/usr/local/bin/node x.js", std::nullopt},
      {"./deploy.sh", std::nullopt},
      {"python3 run.py", notAllowed("python3")},
      {"Make", notAllowed("Make")},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandPolicy::warning(c.command), c.warning) << c.command;
  EXPECT_EQ(CommandPolicy::allowedExecutables.size(), 19);
  // Nineteen names joined need eighteen separators, so no name may contain one itself.
  EXPECT_EQ(allowed.count(", "), 18);
  EXPECT_EQ(CommandPolicy::destructive.size(), 11);
}

TEST(AgentRoles, FixedList) {
  ASSERT_EQ(agentRoles.size(), 10);
  EXPECT_EQ(agentRoles.first(), (AgentRole{"dev", QString::fromUtf8("Développeur")}));
  EXPECT_EQ(agentRoles.last(), (AgentRole{"custom", "Sur mesure"}));
  EXPECT_EQ(agentRoles[8], (AgentRole{"pm", "Chef de projet"}));
}
