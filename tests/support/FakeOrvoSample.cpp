// The sample studio of the fake Orvo: a suite with two products, two games, a sandbox project
// and a creative project; their runs of the last days, two approvals, one escalation, tasks,
// costs, release recipes, a render and the notification settings. Every value follows the
// records' key maps, and every reference points to something that exists (runs to tasks and
// projects, approvals to runs, costs to projects).
#include "support/FakeOrvo.h"

namespace veldin::test {

namespace {

// Converts to UTC before formatting because the closing Z promises UTC: 09:30 at UTC+2 comes out
// as "07:30:00Z", or "07:30:00.000Z" with `fraction`. Both forms occur in the sample, so a reader
// of these dates has to accept milliseconds and their absence.
QString iso(const QDateTime& t, bool fraction = false) {
  return t.toUTC().toString(fraction ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")
                                     : QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// Works on its own copy of `more`; since insert replaces, `id` and `name` win over keys of the
// same name in it.
QJsonObject project(const char* id, const char* name, QJsonObject more) {
  more.insert("id", id);
  more.insert("name", name);
  return more;
}

// One row of the run table in make(). `minutesAgo` counts back to the start of the run, not its
// end, so a duration longer than that would put the end in the future. `error` is dereferenced
// there and must not be null; a run without an error takes an empty string.
struct RunSpec {
  const char* id;
  const char* task;
  const char* project;
  const char* status;
  qint64 minutesAgo;
  qint64 durationMs;  // 0: still going
  double cost;
  const char* error;
};

}  // namespace

// Reads no clock: every date is an offset from `now`, so the same moment gives the same studio.
// Sections refer to each other by ids typed out as literals and nothing checks them, so renaming a
// run, project or task means changing it in every section that mentions it.
SampleStudio SampleStudio::make(const QDateTime& now) {
  SampleStudio s;
  // With `now` at 12:00 UTC, ago(50) is "11:10:00Z".
  const auto ago = [&](qint64 minutes, bool fraction = false) {
    return iso(now.addSecs(-minutes * 60), fraction);
  };

  // The `projects` counts are typed by hand and have to follow the list below: three projects in
  // outils, two in jeux, one in creation. p-essais has no family and is counted nowhere, hence six
  // for seven projects.
  s.families = {
      QJsonObject{{"slug", "outils"}, {"name", "Outils"}, {"projects", 3}},
      QJsonObject{{"slug", "jeux"}, {"name", "Jeux"}, {"projects", 2}},
      QJsonObject{{"slug", "creation"}, {"name", "Création"}, {"projects", 1}},
  };

  const QJsonObject outils{{"family", "outils"}, {"family_name", "Outils"}};
  // Copies the family slug and its display name together, so the three projects of the suite can't
  // disagree on them. The slug must be one of those in `families`.
  const auto inOutils = [&](QJsonObject o) {
    for (auto it = outils.begin(); it != outils.end(); ++it) o.insert(it.key(), it.value());
    return o;
  };
  // Rows carry different sets of keys: p-essais has only a status and a date besides its id and
  // name, and several have no subtask counts. A reader must cope with missing keys. Children name
  // their suite through `parent_id`, which must be the id of another row.
  s.projects = {
      project("p-atelier", "Atelier",
              inOutils({{"description", "Les outils du studio"},
                        {"project_type", "suite"},
                        {"status", "active"},
                        {"subtask_count", 12},
                        {"completed_count", 7},
                        {"updated_at", ago(50)},
                        {"app_source", "veldin"},
                        {"family_source", "override"},
                        {"hub_product", "atelier"}})),
      project("p-tobrin", "Tobrin",
              inOutils({{"description", "Les notifications du studio"},
                        {"status", "active"},
                        {"parent_id", "p-atelier"},
                        {"subtask_count", 8},
                        {"completed_count", 5},
                        {"updated_at", ago(20)},
                        {"hub_product", "tobrin"}})),
      project("p-wesk", "Wesk",
              inOutils({{"status", "paused"},
                        {"parent_id", "p-atelier"},
                        {"updated_at", ago(3 * 24 * 60)},
                        {"hub_product", "wesk"}})),
      project("p-pellory", "Pellory",
              {{"description", "Jeu de cartes"},
               {"status", "active"},
               {"family", "jeux"},
               {"family_name", "Jeux"},
               {"subtask_count", 4},
               {"completed_count", 1},
               {"updated_at", ago(90)},
               {"hub_product", "pellory"},
               {"hub_mission_id", 42}}),
      project("p-zarni", "Zarni",
              {{"status", "completed"},
               {"family", "jeux"},
               {"family_name", "Jeux"},
               {"updated_at", ago(10 * 24 * 60)},
               {"brand_slug", "zarni"},
               {"client_company_id", 7}}),
      project("p-essais", "Essais locaux", {{"status", "active"}, {"updated_at", ago(5)}}),
      project("p-affiches", "Affiches",
              {{"status", "active"},
               {"family", "creation"},
               {"family_name", "Création"},
               {"app_source", "kovasti-studio"},
               {"updated_at", ago(300)}}),
  };

  // Only two projects get an entry; for the others the map holds no key at all. The dates fit the
  // run table: run-104 starts 610 minutes before `now` and lasts a little over four, so st-1,
  // completed 600 minutes before, ends after its run.
  s.missions.insert(
      "p-tobrin",
      {QJsonObject{
           {"id", "m-tobrin-1"},
           {"title", "Regrouper les notifications"},
           {"status", "in_progress"},
           {"sort_order", 1},
           {"description", "roadmap:qim:idea/31 · cycle 2026-T1\n\nTrop de bannières le matin."},
           {"subtasks",
            QJsonArray{QJsonObject{{"id", "st-1"},
                                   {"title", "Lire la file"},
                                   {"role", "dev"},
                                   {"status", "completed"},
                                   {"last_run_id", "run-104"},
                                   {"completed_at", ago(600)}},
                       QJsonObject{{"id", "st-2"},
                                   {"title", "Grouper par heure"},
                                   {"role", "dev"},
                                   {"status", "running"},
                                   {"last_run_id", "run-101"}}}}},
       QJsonObject{{"id", "m-tobrin-2"},
                   {"title", "Nettoyer les réglages"},
                   {"status", "pending"},
                   {"sort_order", 2},
                   {"subtasks", QJsonArray{}}}});
  // This subtask has neither `role` nor `last_run_id`, unlike those of p-tobrin, so both are
  // optional to a reader.
  s.missions.insert("p-pellory",
                    {QJsonObject{{"id", "m-pellory-1"},
                                 {"title", "Sauvegarde en ligne"},
                                 {"status", "blocked"},
                                 {"sort_order", 1},
                                 {"description", "Attend une décision sur le moteur."},
                                 {"subtasks", QJsonArray{QJsonObject{{"id", "st-3"},
                                                                     {"title", "Comparer"},
                                                                     {"status", "blocked"}}}}}});

  // Each task id here needs a row in `taskRows` and each project id one in `projects`. As an
  // example of the units, run-105 starts 200 minutes before `now` and lasts 1,800,000 ms, or 30
  // minutes, so it ends 170 minutes before `now`.
  const RunSpec runs[] = {
      {"run-101", "veldin-nightly-tests", "p-tobrin", "running", 4, 0, 0.42, ""},
      {"run-102", "sync-hub", "p-atelier", "pending", 1, 0, 0.0, ""},
      {"run-103", "veldin-nightly-tests", "p-pellory", "failure", 95, 312'000, 1.87,
       "3 tests en échec"},
      {"run-104", "veldin-nightly-tests", "p-tobrin", "success", 610, 254'500, 2.35, ""},
      {"run-105", "watch-assets", "p-affiches", "timeout", 200, 1'800'000, 0.95,
       "délai dépassé"},
      {"run-106", "sync-hub", "p-atelier", "success", 26 * 60, 41'000, 0.05, ""},
      {"run-107", "veldin-nightly-tests", "p-wesk", "failure", 50 * 60, 98'000, 0.77,
       "compilation impossible"},
      {"run-108", "veldin-nightly-tests", "p-tobrin", "success", 4 * 24 * 60, 240'000, 2.1, ""},
  };
  // Turns each row into three records: an entry in the list, a summary and a log page. The last
  // two are keyed by run id, so a repeated id would leave two list entries but overwrite the
  // earlier summary and log.
  for (const RunSpec& r : runs) {
    const QDateTime started = now.addSecs(-r.minutesAgo * 60);
    QJsonObject run{{"run_id", r.id},
                    {"task_id", r.task},
                    {"status", r.status},
                    {"started_at", iso(started, true)},
                    {"error", r.error},
                    {"project_id", r.project},
                    {"triggered_by", "cron"},
                    {"cost_usd", r.cost},
                    {"model", "gpt-5-codex"}};
    // A run still going gets none of these three keys, rather than null or zero values, so their
    // absence is what marks it as unfinished.
    if (r.durationMs > 0) {
      // Written in whole seconds although `started_at` has milliseconds. For run-104, 254,500 ms
      // after a start on a full second shows as 4 min 14 s; the exact length is in `duration_ms`.
      run.insert("finished_at", iso(started.addMSecs(r.durationMs)));
      run.insert("duration_ms", r.durationMs);
      // The status is wrapped in a QString because == on two char pointers would compare
      // addresses, not text. Failure and timeout both give 1.
      run.insert("exit_code", QString(r.status) == "success" ? 0 : 1);
    }
    // Must come after the finishing keys are added: the list and the summary below each take the
    // object as it is now, and later inserts into `run` would not reach them.
    s.runs.append(run);
    // Only success gets the good message and a passing check; all other statuses, running and
    // pending included, take the other branch. The cost is taken from the same row as the run's
    // own, so the two agree, and the branch is derived from the id: "orvo/run-101" is the one
    // approval ap-1 asks to push.
    QJsonObject summary{
        {"run", run},
        {"provider", "codex"},
        {"assistant_summary", QString(r.status) == "success" ? "Tout est vert." : "Voir le journal."},
        {"changed_files", QJsonArray{"Sources/App.swift", "Tests/AppTests.swift"}},
        {"checks", QJsonArray{QJsonObject{{"command", "swift test"},
                                          {"status", QString(r.status) == "success" ? "pass" : "fail"},
                                          {"summary", "128 tests"}}}},
        {"usage", QJsonObject{{"total_tokens", 48'000}, {"cost_usd", r.cost}}},
        {"branch", QStringLiteral("orvo/%1").arg(r.id)},
        {"commit", "3f9c2ab"}};
    // Tests the first character, so an empty text adds no `failure_reason`, while the run's own
    // `error` key is written in either case.
    if (*r.error) summary.insert("failure_reason", r.error);
    s.summaries.insert(r.id, summary);
    // The page is complete in itself: two lines three seconds apart, with ids rising from 1, and
    // `has_more` false so that a reader paging through the log stops here.
    s.logs.insert(r.id, QJsonObject{{"logs", QJsonArray{QJsonObject{{"id", 1},
                                                                    {"ts", iso(started)},
                                                                    {"level", "info"},
                                                                    {"message", "démarrage"}},
                                                        QJsonObject{{"id", 2},
                                                                    {"ts", iso(started.addSecs(3))},
                                                                    {"level", "info"},
                                                                    {"message", "swift test"}}}},
                                    {"has_more", false}});
  }

  // ap-2 names no project; it can only be found through its run, run-102, which belongs to
  // p-atelier. Its date has milliseconds and that of ap-1 has none, so one list mixes both forms.
  // Neither approval predates its run: ap-1 comes one minute after run-101 starts.
  s.approvals = {
      QJsonObject{{"id", "ap-1"},
                  {"run_id", "run-101"},
                  {"project_id", "p-tobrin"},
                  {"title", "Pousser la branche orvo/run-101 ?"},
                  {"description", "Les tests passent ; 2 fichiers changés."},
                  {"created_at", ago(3)}},
      QJsonObject{{"id", "ap-2"},
                  {"run_id", "run-102"},
                  {"title", "Supprimer les anciens brouillons du hub ?"},
                  {"description", "14 brouillons de plus de 90 jours."},
                  {"created_at", ago(1, true)}},
  };
  // There is no title key: the heading sits inside the Markdown, after a leading HTML comment, and
  // has to be extracted from there.
  s.escalations = {QJsonObject{
      {"id", "esc-1"},
      {"project_id", "p-pellory"},
      {"project_name", "Pellory"},
      {"document",
       "<!-- agent: planner -->\n# Choisir le moteur de sauvegarde\n\nDeux options : iCloud ou "
       "notre serveur.\nLequel veux-tu ?\n"},
      {"created_at", ago(80)}}};

  // The short form of a run that task details embed. Status and minutes are repeated by hand from
  // the run table, so a change there must be made here too: run-104 is 610 in both places.
  const auto lastRun = [&](const char* runID, const char* status, qint64 minutesAgo) {
    return QJsonObject{{"run_id", runID}, {"status", status}, {"started_at", ago(minutesAgo)}};
  };
  // `tags` may be filled, empty or missing. The trigger type is a flat key here but nested under
  // `trigger` in the detail, and the two must agree for each id.
  s.taskRows = {
      QJsonObject{{"id", "veldin-nightly-tests"},
                  {"name", "Tests de nuit"},
                  {"trigger_type", "cron"},
                  {"tags", QJsonArray{"qim:bug/118", "nuit"}}},
      QJsonObject{{"id", "sync-hub"}, {"name", "Synchro Tessaret"}, {"trigger_type", "cron"}},
      QJsonObject{{"id", "watch-assets"},
                  {"name", "Surveiller les maquettes"},
                  {"trigger_type", "file_watch"},
                  {"tags", QJsonArray{}}},
      QJsonObject{{"id", "manual-release"}, {"name", "Publier à la main"}, {"trigger_type", "manual"}},
  };
  // Each detail is stored under the same id as its list row and its inner `task`. `next_run` is a
  // fixed offset from `now`, not worked out from the schedule.
  s.taskDetails.insert(
      "veldin-nightly-tests",
      {{"task", QJsonObject{{"id", "veldin-nightly-tests"},
                            {"name", "Tests de nuit"},
                            {"description", "Lance les tests de chaque produit"},
                            {"executor", "codex"},
                            {"trigger", QJsonObject{{"type", "cron"}, {"schedule", "30 2 * * *"}}},
                            {"project_id", "p-tobrin"},
                            {"options", QJsonObject{{"timeout", "30m"}, {"retries", 1}}},
                            {"executor_config", QJsonObject{{"prompt", "Lance swift test."}}},
                            {"agent", QJsonObject{{"role", "tester"}}},
                            {"source", "runtime"},
                            {"origin", "api"}}},
       {"active", true},
       {"last_run", lastRun("run-104", "success", 610)},
       {"next_run", iso(now.addSecs(6 * 3600))}});
  // The offsets fit the quarter-hour schedule: the last run started 1 minute ago and the next is
  // due in 14, which makes 15. The task itself names no project, though its runs do.
  s.taskDetails.insert(
      "sync-hub",
      {{"task", QJsonObject{{"id", "sync-hub"},
                            {"name", "Synchro Tessaret"},
                            {"executor", "shell"},
                            {"trigger", QJsonObject{{"type", "cron"}, {"schedule", "*/15 * * * *"}}},
                            {"executor_config", QJsonObject{{"command", "orvo-sync --hub"}}},
                            {"source", "tasks.yaml"},
                            {"origin", "tasks.yaml"}}},
       {"active", true},
       {"last_run", lastRun("run-102", "pending", 1)},
       {"next_run", iso(now.addSecs(14 * 60))}});
  // Triggered by file changes, so there is no schedule and no `next_run`.
  s.taskDetails.insert(
      "watch-assets",
      {{"task",
        QJsonObject{{"id", "watch-assets"},
                    {"name", "Surveiller les maquettes"},
                    {"executor", "shell"},
                    {"trigger", QJsonObject{{"type", "file_watch"}, {"watch_path", "~/Studio/Maquettes"}}},
                    {"project_id", "p-affiches"},
                    {"executor_config", QJsonObject{{"command", "make previews"}}},
                    {"origin", ""}}},
       {"active", false},
       {"last_run", lastRun("run-105", "timeout", 200)}});
  // No run in the table belongs to this task, so it has no `last_run`; `active` and `next_run` are
  // left out as well.
  s.taskDetails.insert(
      "manual-release",
      {{"task", QJsonObject{{"id", "manual-release"},
                            {"name", "Publier à la main"},
                            {"executor", "shell"},
                            {"trigger", QJsonObject{{"type", "manual"}}},
                            {"executor_config", QJsonObject{{"command", "make release"}}}}}});

  // `eur` is given separately and not converted from the dollar figures. The opencode share is
  // always a quarter of the codex one: 2.8 gives 0.7.
  const auto costRow = [](const char* id, const char* name, const char* family,
                          const char* familyName, qint64 tokens, double eur, double hours,
                          double codexUSD) {
    QJsonObject row{{"project_id", id},
                    {"name", name},
                    {"tokens", QJsonObject{{"total", tokens}}},
                    {"est_eur", eur},
                    {"hours", hours},
                    {"sources", QJsonObject{{"codex", QJsonObject{{"est_usd", codexUSD}}},
                                            {"opencode", QJsonObject{{"est_usd", codexUSD / 4}}}}}};
    // An empty family leaves out both keys instead of writing empty strings. The pointer is
    // dereferenced, so it must not be null.
    if (*family) {
      row.insert("family", family);
      row.insert("family_name", familyName);
    }
    return row;
  };
  // p-zarni has no row, so a project may be missing from the costs altogether.
  s.costRows = {
      costRow("p-atelier", "Atelier", "outils", "Outils", 120'000, 3.2, 1.5, 2.8),
      costRow("p-tobrin", "Tobrin", "outils", "Outils", 910'000, 24.6, 6.0, 21.3),
      costRow("p-wesk", "Wesk", "outils", "Outils", 88'000, 2.4, 0.5, 2.1),
      costRow("p-pellory", "Pellory", "jeux", "Jeux", 430'000, 11.9, 3.25, 10.4),
      costRow("p-essais", "Essais locaux", "", "", 15'000, 0.4, 0.25, 0.35),
      costRow("p-affiches", "Affiches", "creation", "Création", 60'000, 1.7, 2.0, 1.5),
  };

  // Durations are in milliseconds: 5,400,000 is 90 minutes. The agent entry mirrors run-104, with
  // the same start and length, and the last entry belongs to no project.
  s.timings = {
      QJsonObject{{"project_id", "p-tobrin"}, {"kind", "human"}, {"ms", 5'400'000}, {"started_at", ago(180)}},
      QJsonObject{{"project_id", "p-pellory"}, {"kind", "human"}, {"ms", 1'800'000}, {"started_at", ago(26 * 60)}},
      QJsonObject{{"project_id", "p-tobrin"}, {"kind", "agent"}, {"ms", 254'500}, {"started_at", ago(610)}},
      QJsonObject{{"kind", "human"}, {"ms", 900'000}, {"started_at", ago(3 * 24 * 60)}},
  };

  // Shared by the p-tobrin release, which takes all three, and the job below, which takes the
  // first by index. Reordering them changes what the job shows as done.
  const QJsonArray gates{
      QJsonObject{{"name", "tests"}, {"label", "Tests"}, {"status", "pass"}, {"output", "128 tests"}},
      QJsonObject{{"name", "changelog"}, {"label", "CHANGELOG"}, {"status", "pass"}, {"output", "1.4.0"}},
      QJsonObject{{"name", "notarize"}, {"label", "Notarisation"}, {"status", "pass"}, {"output", "ok"}},
  };
  // Built once and stored twice, inside the p-pellory release and under its id in `jobs`, so both
  // answers start out identical. They are separate values from then on: changing one leaves the
  // other as it was.
  const QJsonObject pelloryJob{{"id", "job-7"},
                               {"kind", "check"},
                               {"status", "running"},
                               {"step", "checking"},
                               {"progress", 40},
                               {"version", "0.9.0"},
                               {"gates", QJsonArray{gates[0]}},
                               {"log", "tests… ok\n"}};
  // Here the version already equals `next`, which goes with `bumped` being true; p-pellory is
  // still at 0.8.1 with 0.9.0 to come, so its flag is false.
  s.releases.insert("p-tobrin", {{"product", "tobrin"},
                                 {"name", "Tobrin"},
                                 {"project_id", "p-tobrin"},
                                 {"version", "1.4.0"},
                                 {"released", "1.3.2"},
                                 {"next", "1.4.0"},
                                 {"bumped", true},
                                 {"gates", gates}});
  // The release's own gate list is empty while its job is running; the one gate passed so far is
  // in the job. The job's version is this release's `next`.
  s.releases.insert("p-pellory", {{"product", "pellory"},
                                  {"name", "Pellory"},
                                  {"project_id", "p-pellory"},
                                  {"version", "0.8.1"},
                                  {"released", ""},
                                  {"next", "0.9.0"},
                                  {"bumped", false},
                                  {"gates", QJsonArray{}},
                                  {"released_error", "aucune version publiée"},
                                  {"job", pelloryJob}});
  // The key has to match the `id` inside the job.
  s.jobs.insert("job-7", pelloryJob);

  s.renders = {QJsonObject{{"id", "render-1"},
                           {"status", "running"},
                           {"step", "encodage"},
                           {"progress", 62},
                           {"format", "mp4,webm"},
                           {"deliverable", QJsonObject{{"id", "d-1"}, {"title", "Bande-annonce"}}},
                           {"project_id", "p-affiches"},
                           {"started_at", ago(12)}}};

  // `type` and `ev` are both spelled out because one can't be derived from the other: run_done
  // goes with run.completed.
  const auto notifyEvent = [](const char* type, const char* ev, const char* label, bool send,
                              const char* level) {
    return QJsonObject{{"type", type}, {"ev", ev}, {"label", label}, {"send", send}, {"level", level}};
  };
  // The token itself is never part of the settings, only whether one is set. Google Chat is off
  // under `channels` and unconfigured in its own block; keep the two in step.
  s.notifySettings = {
      {"ntfy", QJsonObject{{"server", "https://ntfy.sh"}, {"topic", "qimco-orvo"}, {"token_set", true}}},
      {"channels", QJsonObject{{"ntfy", true}, {"macos", true}, {"google_chat", false}}},
      {"google_chat", QJsonObject{{"configured", false}, {"webhook", ""}}},
      {"events", QJsonArray{notifyEvent("run_failed", "run.failed", "Échec d’un run", true, "urgent"),
                            notifyEvent("approval", "approval.created", "Approbation demandée", true, "normal"),
                            notifyEvent("run_done", "run.completed", "Run terminé", false, "silent")}},
  };
  // Replaces the default of 1.
  s.revision = 1200;
  return s;
}

}  // namespace veldin::test
