/*
 * Checks how task rows and scheduled tasks are decoded, and the values derived from them, such as
 * the origin label, restart survival and the French sentence for a trigger. Most decoding tests
 * start from the complete object kTask and change one path in it. They split its parts in two
 * groups: strict ones, where a bad value refuses the whole task, and lenient ones, where it only
 * leaves the field unset. Tests of derived values build a ScheduledTask directly, without JSON.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DecodeCases.h"
#include "core/orvo/models/Tasks.h"

using namespace veldin;
using namespace veldin::test;
using Kind = DecodingError::Kind;

namespace {

// The values are chosen to show filtering and conversion as well as plain copying: executor_config
// mixes texts with an object, a null and a number, the timeout is a duration text, and last_run
// has milliseconds. The name and last_run.run_id are also checked after the lenient edits, so
// those values must stay in step with that test.
const QJsonObject kTask = QJsonDocument::fromJson(R"({
  "task": {
    "id": "veldin-backup", "name": "Sauvegarde", "description": "Copie nocturne",
    "executor": "shell", "trigger": {"type": "cron", "schedule": "30 7 * * 1"},
    "project_id": "p1", "options": {"timeout": "10m", "retries": 2},
    "executor_config": {"command": "make backup", "env": {"A": "1"}, "dry": null, "n": 3},
    "agent": {"role": "qa"}, "source": "runtime", "origin": "api", "tags": ["veldin", "qim:bug/4"]
  },
  "active": true,
  "last_run": {"run_id": "r9", "status": "failure", "started_at": "2026-03-01T08:15:30.123Z"},
  "next_run": "2026-03-02T06:30:00Z",
  "extra": 1
})")
                              .object();

ScheduledTask decodeTask(const QByteArray& json) { return PeskDate::decode<ScheduledTask>(json); }
// Changes one dotted path in kTask and decodes the result, which leaves the other parts valid and
// ties an outcome to that single edit.
ScheduledTask decodeEdited(const QString& path, const QJsonValue& value) {
  return decodeTask(edited(kTask, path, value));
}

}  // namespace

TEST(TaskSummary, DecodesRowsStrictly) {
  // Row B sends null tags and row C has no tags key; both must end up without a value. Row C also
  // has an empty trigger type, which is accepted as text but does not run on its own.
  const auto rows = PeskDate::decode<QList<TaskSummary>>(
      R"([{"id":"a","name":"A","trigger_type":"cron","tags":["qim:bug/1","x"]},
          {"id":"b","name":"B","trigger_type":"manual","tags":null},
          {"id":"c","name":"C","trigger_type":""}])");
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], (TaskSummary{"a", "A", "cron", QStringList{"qim:bug/1", "x"}}));
  EXPECT_EQ(rows[1].tags, std::nullopt);  // null is absent, not an empty list
  EXPECT_EQ(rows[2].tags, std::nullopt);
  EXPECT_TRUE(rows[0].runsOnItsOwn());
  EXPECT_FALSE(rows[1].runsOnItsOwn());
  EXPECT_FALSE(rows[2].runsOnItsOwn());
  EXPECT_TRUE((TaskSummary{"d", "D", "Manual", {}}).runsOnItsOwn());  // case matters

  // A complete row, so that a failure below comes from the one edited key. Unlike the tags of a
  // full task, a row's tags are strict: a number inside the list, or a text in its place, refuses
  // the row.
  const QJsonObject row{
      {"id", "a"}, {"name", "A"}, {"trigger_type", "cron"}, {"tags", QJsonArray{"x"}}};
  expectFailures<TaskSummary>(row,
                              {
                                  {"id", missing, Kind::keyNotFound},
                                  {"name", QJsonValue::Null, Kind::valueNotFound},
                                  {"trigger_type", 3, Kind::typeMismatch},
                                  {"tags", QJsonArray{"x", 1}, Kind::typeMismatch, "tags.Index 1"},
                                  {"tags", "x", Kind::typeMismatch},
                              });
}

TEST(ScheduledTask, DecodesEveryField) {
  const ScheduledTask t = decodeTask(bytes(kTask));
  EXPECT_EQ(t.id, "veldin-backup");
  EXPECT_EQ(t.name, "Sauvegarde");
  EXPECT_EQ(t.description, "Copie nocturne");
  EXPECT_EQ(t.executor, QString("shell"));
  EXPECT_EQ(t.trigger, (ScheduledTask::Trigger{"cron", QString("30 7 * * 1"), std::nullopt}));
  ASSERT_TRUE(t.lastRun.has_value());
  EXPECT_EQ(t.lastRun->runID, QString("r9"));
  EXPECT_EQ(t.lastRun->startedAt, QDateTime(QDate(2026, 3, 1), QTime(8, 15, 30, 123), Qt::UTC));
  EXPECT_EQ(t.active, true);
  EXPECT_EQ(t.nextRun, QDateTime(QDate(2026, 3, 2), QTime(6, 30), Qt::UTC));
  EXPECT_EQ(t.projectID, QString("p1"));
  // The text "10m" becomes seconds: 10 × 60 = 600.
  EXPECT_EQ(t.timeout, 600.0);
  EXPECT_EQ(t.retries, 2);
  // Only text entries of executor_config survive: "env" is an object, "dry" is null and "n" is a
  // number, so "command" alone remains.
  EXPECT_EQ(t.executorConfig, (QMap<QString, QString>{{"command", "make backup"}}));
  EXPECT_EQ(t.agentRole, QString("qa"));
  EXPECT_EQ(t.source, QString("runtime"));
  EXPECT_EQ(t.origin, QString("api"));
  EXPECT_EQ(t.tags, (QStringList{"veldin", "qim:bug/4"}));
  EXPECT_TRUE(t.isCron());
  // The schedule "30 7 * * 1" reads as minute 30, hour 7, weekday 1, Monday.
  EXPECT_EQ(t.when(), "Chaque lundi à 7 h 30");
}

// These parts may not be dropped silently, even where the key is optional: last_run may be
// missing, but once present it needs a valid start and a status. Dates must be texts with both a
// time and a zone, so a plain day is corrupted and a number is a type mismatch.
TEST(ScheduledTask, StrictPartsFailTheWholeTask) {
  expectFailures<ScheduledTask>(kTask,
                                {
                                    {"task", missing, Kind::keyNotFound},
                                    {"task", QJsonValue::Null, Kind::valueNotFound},
                                    {"task", "x", Kind::typeMismatch},
                                    {"task.id", missing, Kind::keyNotFound},
                                    {"task.name", 1, Kind::typeMismatch},
                                    {"task.description", 5, Kind::typeMismatch},
                                    {"task.executor", true, Kind::typeMismatch},
                                    {"task.trigger", missing, Kind::keyNotFound},
                                    {"task.trigger.type", missing, Kind::keyNotFound},
                                    {"task.trigger.schedule", 5, Kind::typeMismatch},
                                    {"active", "yes", Kind::typeMismatch},
                                    {"last_run.started_at", missing, Kind::keyNotFound},
                                    {"last_run.started_at", "hier", Kind::dataCorrupted},
                                    {"last_run.started_at", 1772352930, Kind::typeMismatch},
                                    {"last_run.status", QJsonValue::Null, Kind::valueNotFound},
                                    {"last_run.run_id", 9, Kind::typeMismatch},
                                    {"next_run", "2026-03-02", Kind::dataCorrupted},
                                    {"next_run", 0, Kind::typeMismatch},
                                });
  // This date lacks only its zone, and the error must quote the refused text in full.
  const auto bad = decodingError<ScheduledTask>(edited(kTask, "next_run", "2026-03-02T06:30:00"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->debugDescription(), "bad date 2026-03-02T06:30:00");
}

TEST(ScheduledTask, OptionalAndNullPartsAreAbsent) {
  // The smallest valid task: an id, a name and a trigger with a type. A missing description
  // becomes an empty text, while the other omitted parts become unset optionals.
  QJsonObject bare{
      {"task",
       QJsonObject{{"id", "t"}, {"name", "T"}, {"trigger", QJsonObject{{"type", "manual"}}}}}};
  const ScheduledTask t = decodeTask(bytes(bare));
  EXPECT_EQ(t.description, "");
  EXPECT_FALSE(t.executor || t.lastRun || t.active || t.nextRun || t.projectID || t.timeout ||
               t.retries || t.executorConfig || t.agentRole || t.source || t.origin || t.tags);
  EXPECT_FALSE(t.trigger.schedule || t.trigger.watchPath);

  // Null must count as absent for these keys too; a wrong type there would instead refuse the
  // task.
  bare = edited(QJsonValue(bare), {"last_run"}, QJsonValue::Null).toObject();
  bare.insert("active", QJsonValue::Null);
  bare.insert("next_run", QJsonValue::Null);
  const ScheduledTask nulls = decodeTask(bytes(bare));
  EXPECT_FALSE(nulls.lastRun || nulls.active || nulls.nextRun);

  // Within a last run, the run id is the one part that may be missing. The run is kept and its
  // status still says that it failed.
  const auto noRunID = decodeEdited("last_run.run_id", missing);
  ASSERT_TRUE(noRunID.lastRun);
  EXPECT_EQ(noRunID.lastRun->runID, std::nullopt);
  EXPECT_TRUE(noRunID.lastRun->failed());
}

TEST(ScheduledTask, LenientPartsNeverFailTheTask) {
  // In options, a text that is no usable duration, such as "10", "" or "0s", unsets the timeout
  // and keeps the retries. A value of the wrong type, such as timeout 600 or retries 1.5, loses
  // both, while null retries leave the timeout at 600. "1h30m" is 3600 + 1800 = 5400 seconds. An
  // empty executor_config stays a present, empty map, and an empty origin stays present and is
  // labelled "Orvo".
  const struct {
    const char* path;
    QJsonValue value;
    std::function<bool(const ScheduledTask&)> holds;
  } cases[] = {
      {"task.project_id", "", [](auto& t) { return !t.projectID; }},
      {"task.project_id", 12, [](auto& t) { return !t.projectID; }},
      {"task.options.timeout", "1h30m",
       [](auto& t) { return t.timeout == 5400.0 && t.retries == 2; }},
      {"task.options.timeout", "0s", [](auto& t) { return !t.timeout && t.retries == 2; }},
      {"task.options.timeout", "", [](auto& t) { return !t.timeout && t.retries == 2; }},
      {"task.options.timeout", "10", [](auto& t) { return !t.timeout && t.retries == 2; }},
      {"task.options.timeout", 600, [](auto& t) { return !t.timeout && !t.retries; }},
      {"task.options.retries", 1.5, [](auto& t) { return !t.timeout && !t.retries; }},
      {"task.options.retries", QJsonValue::Null,
       [](auto& t) { return t.timeout == 600.0 && !t.retries; }},
      {"task.options", "10m", [](auto& t) { return !t.timeout && !t.retries; }},
      {"task.executor_config", "make", [](auto& t) { return !t.executorConfig; }},
      {"task.executor_config", QJsonObject{},
       [](auto& t) { return t.executorConfig == QMap<QString, QString>{}; }},
      {"task.agent", "qa", [](auto& t) { return !t.agentRole; }},
      {"task.agent.role", "", [](auto& t) { return !t.agentRole; }},
      {"task.agent.role", missing, [](auto& t) { return !t.agentRole; }},
      {"task.agent.role", 3, [](auto& t) { return !t.agentRole; }},
      {"task.source", 1, [](auto& t) { return !t.source && t.origin == QString("api"); }},
      {"task.origin", "",
       [](auto& t) { return t.origin == QString("") && t.originLabel() == QString("Orvo"); }},
      {"task.origin", false, [](auto& t) { return !t.origin && !t.originLabel(); }},
      {"task.tags", "x", [](auto& t) { return !t.tags; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ScheduledTask t = decodeEdited(c.path, c.value);
    EXPECT_TRUE(c.holds(t));
    EXPECT_EQ(t.name, "Sauvegarde");  // the rest of the task is still read
    // No case edits last_run, so lastRun has a value here and can be dereferenced.
    EXPECT_EQ(t.lastRun->runID, QString("r9"));
  }
}

TEST(ScheduledTask, DerivedValues) {
  // Sets only the fields that the derived values are tested on. The default id "t1" matters: an id
  // starting with "veldin-" changes the restart answer.
  const auto task = [](std::optional<QString> origin, std::optional<QString> source,
                       QString id = "t1") {
    ScheduledTask t;
    t.id = id;
    t.origin = std::move(origin);
    t.source = std::move(source);
    return t;
  };
  // The restart answer has three states, and no value means unknown. Origin "api" gives true even
  // though the source is "runtime"; "runtime" without an origin gives false. With neither, the id
  // "veldin-x" gives false, but "Veldin-x" stays unknown because the prefix is case-sensitive. An
  // origin without a known label, such as "cli", gives no label at all.
  const struct {
    ScheduledTask task;
    bool fromTasksFile;
    std::optional<QString> label;
    std::optional<bool> survives;
  } cases[] = {
      {task("api", "runtime"), false, QString("Veldin"), true},
      {task(std::nullopt, "runtime"), false, std::nullopt, false},
      {task(std::nullopt, "tasks.yaml"), true, std::nullopt, true},
      // The origin alone says it comes from the tasks file: it comes back at the next restart.
      {task("tasks.yaml", std::nullopt), true, QString("tasks.yaml"), true},
      {task("", std::nullopt), false, QString("Orvo"), std::nullopt},
      {task("cli", std::nullopt), false, std::nullopt, std::nullopt},
      {task(std::nullopt, std::nullopt, "veldin-x"), false, std::nullopt, false},
      {task(std::nullopt, std::nullopt, "Veldin-x"), false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the failing case as origin/source/id, with "-" for an absent value; an empty origin
    // shows as nothing before the slash.
    SCOPED_TRACE((c.task.origin.value_or("-") + "/" + c.task.source.value_or("-") + "/" + c.task.id)
                     .toStdString());
    EXPECT_EQ(c.task.fromTasksFile(), c.fromTasksFile);
    EXPECT_EQ(c.task.originLabel(), c.label);
    EXPECT_EQ(c.task.survivesRestart(), c.survives);
  }

  // The second text is a flag, "1" for failed and "0" for not, so both columns fit one array of
  // char pointers.
  const char* const statuses[][2] = {{"failure", "1"}, {"timeout", "1"}, {"failed", "1"},
                                     {"Failure", "0"}, {"success", "0"}, {"", "0"}};
  for (const auto& s : statuses)
    EXPECT_EQ((ScheduledTask::LastRun{std::nullopt, s[0], {}}).failed(), s[1][0] == '1') << s[0];
}

TEST(ScheduledTask, TriggerSentences) {
  // A known type without its detail falls back to a general sentence: cron without a schedule, or
  // file_watch without a path. Any other type is shown as its own name, so "manual" and "Cron"
  // ignore the schedule they carry.
  const struct {
    ScheduledTask::Trigger trigger;
    const char* sentence;
  } cases[] = {
      {{"cron", std::nullopt, std::nullopt}, "Planifiée"},
      {{"cron", QString("*/15 * * * *"), std::nullopt}, "Toutes les 15 min"},
      {{"watch", std::nullopt, QString("/tmp/in")}, "Quand /tmp/in change"},
      {{"file_watch", std::nullopt, std::nullopt}, "Quand un dossier change"},
      {{"webhook", std::nullopt, std::nullopt}, "Sur appel extérieur"},
      {{"manual", QString("0 7 * * *"), std::nullopt}, "manual"},
      {{"Cron", QString("0 7 * * *"), std::nullopt}, "Cron"},
  };
  for (const auto& c : cases) {
    ScheduledTask t;
    t.trigger = c.trigger;
    EXPECT_EQ(t.when(), QString::fromUtf8(c.sentence)) << c.trigger.type.toStdString();
    EXPECT_EQ(t.isCron(), c.trigger.type == "cron");
  }
}

TEST(ScheduledTask, DescribesCronTexts) {
  // Numbers are parsed but not checked for range: "05" and "+5" both give 5, and 75 or -5 pass
  // through. Minutes get two digits after an hour ("18 h 05") but not in the hourly sentence.
  // Weekdays 0 and 7 are both Sunday, and 8 is not recognised. Six fields are understood if the
  // first is "0", as in "0 30 7 * * *", and repeated spaces count as one.
  const char* const cases[][2] = {
      {"*/15 * * * *", "Toutes les 15 min"},
      {"*/x * * * *", "Toutes les x min"},
      {"* * * * *", "Chaque minute"},
      {"5 * * * *", "Chaque heure à 5 min"},
      {"05 * * * *", "Chaque heure à 5 min"},
      {"+5 * * * *", "Chaque heure à 5 min"},
      {"-5 * * * *", "Chaque heure à -5 min"},
      {"75 * * * *", "Chaque heure à 75 min"},
      {"30 7 * * *", "Chaque jour à 7 h 30"},
      {"5 18 * * *", "Chaque jour à 18 h 05"},
      {"0 30 7 * * *", "Chaque jour à 7 h 30"},
      {"  30   7 * *  *  ", "Chaque jour à 7 h 30"},
      {"30 7 * * 1", "Chaque lundi à 7 h 30"},
      {"0 9 * * 0", "Chaque dimanche à 9 h 00"},
      {"0 9 * * 7", "Chaque dimanche à 9 h 00"},
      {"0 21 * * 6", "Chaque samedi à 21 h 00"},
      {"", "Planifiée"},
      // Returned as given.
      {"30 7 * * 1-5", "30 7 * * 1-5"},
      {"30 7 * * 8", "30 7 * * 8"},
      {"0 */3 * * *", "0 */3 * * *"},
      {"*/15 9 * * *", "*/15 9 * * *"},
      {"30 7 1 * *", "30 7 1 * *"},
      {"15 30 7 * * *", "15 30 7 * * *"},
      {"30\t7 * * *", "30\t7 * * *"},
      {"* 7 * * *", "* 7 * * *"},
      {"30 * * * 1", "30 * * * 1"},
      {"   ", "   "},
      {"@daily", "@daily"},
      {"99999999999999999999 * * * *", "99999999999999999999 * * * *"},
  };
  // The remaining cases must return their input unchanged, spaces included: "   " comes back as
  // is, while "" becomes "Planifiée". A tab does not separate fields, and a number too large for
  // an integer is not turned into a sentence.
  for (const auto& c : cases)
    EXPECT_EQ(ScheduledTask::describe(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}
