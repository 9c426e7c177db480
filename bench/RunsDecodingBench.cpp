// How long decoding a runs answer takes next to parsing its JSON alone: the medians of
// QJsonDocument::fromJson and of fromJson + decoding for 10,000 and 20,000 runs, and their ratio.
#include "core/orvo/Models.h"
#include "support/Bench.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

namespace {

// A runs answer as Orvo writes it: every member of a run, optional ones on most runs.
QByteArray runsAnswer(int count) {
  QByteArray out = "{\"runs\":[";
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    const int day = 1 + i % 28, hour = i % 24, minute = i % 60;
    const QByteArray started = QStringLiteral("2026-03-%1T%2:%3:07.%4Z")
                                   .arg(day, 2, 10, QChar('0'))
                                   .arg(hour, 2, 10, QChar('0'))
                                   .arg(minute, 2, 10, QChar('0'))
                                   .arg(i % 1000, 3, 10, QChar('0'))
                                   .toLatin1();
    const QByteArray finished = QStringLiteral("2026-03-%1T%2:%3:59+01:00")
                                    .arg(day, 2, 10, QChar('0'))
                                    .arg(hour, 2, 10, QChar('0'))
                                    .arg(minute, 2, 10, QChar('0'))
                                    .toLatin1();
    out += "{\"run_id\":\"run-" + QByteArray::number(i) + "\",\"task_id\":\"task-" +
           QByteArray::number(i % 97) + "\",\"status\":\"" + (i % 7 ? "success" : "failure") +
           "\",\"started_at\":\"" + started + "\",\"error\":\"" + (i % 7 ? "" : "exit status 1") +
           "\",\"project_id\":\"proj-" + QByteArray::number(i % 13) +
           "\",\"triggered_by\":\"cron\",\"finished_at\":\"" + finished +
           "\",\"duration_ms\":" + QByteArray::number(1000 + i * 7 % 90000) +
           ",\"exit_code\":" + (i % 7 ? "0" : "1") + ",\"cost_usd\":" +
           QByteArray::number(0.01 * (i % 300), 'f', 2) + ",\"model\":\"claude-sonnet\"}";
  }
  out += "],\"total\":" + QByteArray::number(count) + "}";
  return out;
}

struct RunsAnswer {
  QList<veldin::Run> runs;
  static RunsAnswer decode(const veldin::JsonValue& v) {
    return {v.get<QList<veldin::Run>>(QStringLiteral("runs"))};
  }
};

}  // namespace

int main() {
  // Decoding holds the parsed answer and the runs at once, twice the memory of parsing alone: with
  // the C library's moving thresholds, each pass would give its pages back and fault them in
  // again, a cost of the loop that parsing alone does not pay.
  bench::steadyAllocator();
  bench::title("Runs answer: JSON parsing alone against parsing and decoding");
  for (const int count : {10000, 20000}) {
    const QByteArray answer = runsAnswer(count);
    const double parse = bench::medianMs(15, [&] { bench::keep(QJsonDocument::fromJson(answer)); });
    const double decode = bench::medianMs(15, [&] {
      const auto runs = veldin::PeskDate::decode<RunsAnswer>(answer);
      if (runs.runs.size() != count) std::abort();
      bench::keep(runs);
    });
    std::printf("%d runs (%lld KB)\n", count, static_cast<long long>(answer.size() / 1024));
    bench::row("fromJson", parse);
    bench::row("fromJson + decoding", decode);
    bench::ratio("ratio", decode / parse);
  }
  return 0;
}
