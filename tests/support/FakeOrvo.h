#pragma once
// A fake Orvo on 127.0.0.1, built on FakeHttpServer. Tests script it per endpoint (answers,
// statuses, delays, hangs, dropped connections, server-sent events) and read back every request;
// it can also serve a small consistent sample studio, on its own (tests/support/tools/fake-orvo)
// or under a test's scripted answers.
//
//   FakeOrvo orvo;                                   // listens on an ephemeral port
//   orvo.on("GET", "/api/v1/runs", FakeResponse::json(200, R"({"runs":[]})"));
//   const PeskClient client = orvo.client();         // talks to it as to http://127.0.0.1:18080
//   … co_await client.send<…>(client.request("api/v1/runs")) …
//   orvo.last().target == "/api/v1/runs"
//
// Paths are written as the server receives them: with the leading "/", percent-encoded.
#include "support/Await.h"
#include "support/FakeHttpServer.h"

#include "core/base/Http.h"
#include "core/orvo/PeskClient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace veldin::test {

// The sample studio: what the fake serves when asked to. Made for a given moment so that dates
// are recent (runs of today, escalations of this morning).
struct SampleStudio {
  QJsonArray families;
  QJsonArray projects;                    // every project, Orvo's order
  QMap<QString, QJsonArray> missions;     // by project id
  QJsonArray runs;                        // newest first
  QMap<QString, QJsonObject> summaries;   // by run id
  QMap<QString, QJsonObject> logs;        // by run id: a log page
  QJsonArray approvals;
  QJsonArray escalations;
  QJsonArray taskRows;                    // the task list
  QMap<QString, QJsonObject> taskDetails; // by task id
  QJsonArray costRows;                    // one row per project (the month is filled in)
  QJsonArray timings;
  QMap<QString, QJsonObject> releases;    // by project id; absent: no release recipe
  QMap<QString, QJsonObject> jobs;        // by job id
  QJsonArray renders;
  QJsonObject notifySettings;
  quint64 revision = 1;

  static SampleStudio make(const QDateTime& now);
};

class FakeOrvo : public QObject {
  Q_OBJECT
 public:
  static constexpr quint16 defaultPort = 18080;

  // Listens on `port` (0: an ephemeral one); check listening().
  explicit FakeOrvo(quint16 port = 0, QObject* parent = nullptr);
  ~FakeOrvo() override;

  bool listening() const { return listening_; }
  quint16 port() const { return server_.port(); }
  QUrl baseUrl() const { return server_.baseUrl(); }
  FakeHttpServer& server() { return server_; }

  // Scripted answers; they take precedence over the sample.
  void on(const QByteArray& method, const QString& path, FakeResponse response);
  void enqueue(const QByteArray& method, const QString& path, FakeResponse response);
  // One state-change event of the stream, as the server writes it.
  static QByteArray event(quint64 revision);

  // Serves the sample studio for every endpoint that is not scripted. The state-change stream
  // sends the current revision at once, then a new one every `revisionEveryMs`.
  void serveSample(SampleStudio sample, int revisionEveryMs = 4000);
  const SampleStudio& sample() const { return sample_; }
  // Answers 401 {"error":"unauthorized"} to a request without "Bearer <key>".
  void requireKey(const QString& key) { key_ = key; }

  // The session that sends Orvo's fixed address to this fake, and a client on it. One session
  // for the fake's life, as the application keeps one for its own.
  std::shared_ptr<HttpSession> session() const;
  PeskClient client(const QString& key = QStringLiteral("test-key")) const;

  QList<RecordedRequest> requests() const { return server_.requests(); }
  QStringList requestLines() const { return server_.requestLines(); }
  QList<RecordedRequest> requestsTo(const QString& path) const { return server_.requestsTo(path); }
  RecordedRequest last() const { return server_.last(); }
  int count() const { return server_.count(); }
  int openConnections() const { return server_.openConnections(); }

  // A session whose route sends http://127.0.0.1:18080 to `port`.
  static std::shared_ptr<HttpSession> routedSession(quint16 port);

 private:
  std::optional<FakeResponse> answer(const RecordedRequest& request);
  std::optional<FakeResponse> sampleAnswer(const RecordedRequest& request);
  FakeResponse sampleRuns(const RecordedRequest& request) const;
  QJsonObject sampleCosts(const RecordedRequest& request) const;
  static std::optional<QString> refusedTaskForm(const QJsonObject& body);
  // Keeps a task written through the API in the list and in its detail, beside `state`;
  // `stamp` holds what Orvo says itself of where the task came from.
  void storeTask(const QString& id, const QJsonObject& body, const QJsonObject& stamp, QJsonObject state);
  FakeResponse sampleStream() const;
  quint64 currentRevision() const;

  FakeHttpServer server_;
  bool listening_ = false;
  bool serving_ = false;
  SampleStudio sample_;
  int revisionEveryMs_ = 4000;
  QElapsedTimer clock_;
  quint64 bumps_ = 0;  // revisions added by writes
  std::optional<QString> key_;
  mutable std::shared_ptr<HttpSession> session_;
};

// The error a task ends with, or null when it succeeds.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
  try {
    await(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The error as an E, when it is one.
template <typename E>
std::optional<E> errorAs(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const E& e) {
    return e;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace veldin::test
