/*
 * Runs a smoke test against Orvo and formats its lines for standard output. The check walks
 * through health, attention, products, costs, one project, scheduled tasks and the live stream on
 * a single client, handing each line to the given printer. Steps signal failure by throwing, so
 * the first one ends the run, and lines printed before it stay. The small helpers turn lists and
 * amounts into text and write whole lines.
 */
#include "app/shell/Modes.h"

#include "core/base/Calendar.h"
#include "core/orvo/Models.h"
#include "core/orvo/PeskClient.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/SSE.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>

namespace veldin::Modes {

namespace {

// Euros with the fraction dropped (41.9 → 41).
QString wholeEuros(double euros) {
  // Truncation goes toward zero, so -41.9 gives -41, with no rounding up at 41.9 either.
  return QString::number(static_cast<qint64>(std::trunc(euros))) + QStringLiteral(" €");
}

}  // namespace

QString listForm(const QStringList& items) {
  QStringList quoted;
  quoted.reserve(items.size());
  for (const QString& item : items) {
    QString text = item;
    // Backslashes go first: a"b becomes a\"b. In the other order the backslash added before the
    // quote would itself be doubled.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    quoted << QLatin1Char('"') + text + QLatin1Char('"');
  }
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The stream ending before its first event is a failure of the step, not a success: the check
// would otherwise report a live Orvo that never sent anything.
struct StreamEnded : std::exception {
  const char* what() const noexcept override {
    return "le flux des changements d’Orvo s’est fermé sans événement";
  }
};

QCoro::Task<int> check(std::shared_ptr<HttpSession> session, Print print) {
  try {
    // Reading the key is inside the try as well, so a failure there also ends in an error line and
    // status 1.
    const PeskClient client(PeskClient::readKey(PeskClient::keyPath()), std::move(session));

    const Health health = co_await client.health();
    print(QStringLiteral("health: ") + health.status);

    const QList<AttentionItem> items = co_await Pesk::attention(client, QDateTime::currentDateTimeUtc());
    print(QStringLiteral("attention: ") + QString::number(items.size()));
    for (const AttentionItem& item : items)
      print(QStringLiteral(" - ") + rawValue(item.kind) + QStringLiteral(" · ") + item.title);

    const QList<Project> projects = co_await Pesk::projects(client);
    const QList<ProductNode> tree = Products::tree(projects);
    const QList<Family> families = co_await Pesk::families(client);
    QStringList groups;
    for (const FamilyGroup& group : Products::grouped(projects, families))
      groups << group.name + QLatin1Char(' ') + QString::number(group.nodes.size());
    print(QStringLiteral("produits: ") + QString::number(projects.size()) +
          QStringLiteral(", familles: ") + listForm(groups));

    const Calendar calendar = Calendar::current();
    // The report covers the current month and is used again below for the cost of the single
    // project.
    const CostReport report = co_await Pesk::costs(
        client, Products::month(QDateTime::currentDateTimeUtc(), calendar), std::nullopt);
    print(QStringLiteral("coût ") + report.month + QStringLiteral(": ") +
          wholeEuros(report.total.estEUR));

    // Points into tree, which stays unchanged for the rest of the block. The first node with no
    // type, or with a type other than "suite", is chosen; without one the project step is skipped
    // and prints nothing.
    const ProductNode* first = nullptr;
    for (const ProductNode& node : tree) {
      if (!node.project.projectType || *node.project.projectType != QStringLiteral("suite")) {
        first = &node;
        break;
      }
    }
    if (first) {
      const Project project = first->project;
      const ProjectDetail detail = co_await Pesk::project(client, project.id);
      const QList<Run> runs = co_await Pesk::lastRuns(client, project.id, 5);
      const auto cost = report.cost(project.id);
      // A project missing from the cost report is printed with 0 €.
      print(project.name + QStringLiteral(": ") + QString::number(detail.missions.size()) +
            QStringLiteral(" missions, ") + QString::number(runs.size()) + QStringLiteral(" runs, ") +
            wholeEuros(cost ? cost->estEUR : 0));
    }

    QStringList tasks;
    // The awaited list lives until the loop ends, as the range of a range-based for does.
    for (const ScheduledTask& task : co_await Pesk::scheduledTasks(client))
      tasks << task.name + QStringLiteral(" · ") + task.when();
    print(QStringLiteral("automatismes: ") + listForm(tasks));

    {
      // One event is enough to prove the stream works. The inner block destroys the iterator and
      // the stream before the status is returned.
      auto stream = client.updates();
      auto it = co_await stream.begin();
      if (it == stream.end()) throw StreamEnded();
      print(QStringLiteral("live: revision ") + QString::number((*it).revision));
    }
    co_return 0;
  } catch (...) {
    // Must be called inside the handler, where current_exception still gives the error that
    // stopped the run.
    print(QStringLiteral("erreur: ") + PeskError::description(std::current_exception()));
    co_return 1;
  }
}

void writeOut(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  // Output to a pipe is normally buffered in blocks; the flush lets a script read each line as its
  // step ends.
  std::fflush(stdout);
}

// The line and its end go out in a single write.
void printLine(const QString& line) { writeOut(line.toUtf8() + '\n'); }

}  // namespace veldin::Modes
