#pragma once
// The client of Orvo, the local orchestrator: its key file, the one way every request is built
// and sent, the errors that belong to Orvo and the one status line the screens show for any
// failure.
//
// Endpoint operations build on three public pieces:
//   1. request(segments, query, method): the request with the address, key, headers and
//      time-out set. Pass identifiers as their own element of the segment list
//      ({"api", "v1", "runs", runID, "summary"}): each element becomes ONE percent-encoded path
//      segment, so an identifier holding "/", "?" or ".." cannot change the path. The text form
//      request("api/v1/runs") splits at "/" and is for fixed paths only. (A one-element list is
//      written QStringList{…}: a bare {"x"} could be either form and does not compile.)
//   2. One of the answer shapes: send<T> (record), sendMember<T> / sendOptionalMember<T>
//      (envelope), sendIgnored, sendTextMap and sendChecked (writes whose answer is dropped once
//      read; pass EmptyAnswer::success so that a write Orvo applied and answered with an empty
//      body, 204 included, is not reported as a failure).
//   3. PeskError::http with its status and text, for operations that give a status a meaning.
//
// A client is a value: copy it freely. The task-returning members copy the client into the
// coroutine, so `PeskClient::local().health()` is safe even though the client is a temporary;
// operations written on top should do the same (take the client by value, or forward from a
// plain member to a coroutine that takes `*this` by value).
#include "core/base/Async.h"
#include "core/base/Http.h"
#include "core/base/Json.h"
#include "core/orvo/Models.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veldin {

// The failures that belong to Orvo itself, each with its French sentence.
class PeskError : public std::exception {
 public:
  enum class Kind { noKey, http, tasksFile };

  // The key file is missing, unreadable, not UTF-8 or blank.
  static PeskError noKey(QString path);
  // Orvo answered with a status outside 200–299 (0: the answer carried no HTTP status).
  static PeskError http(int status, QString text);
  // Orvo refused to replace a task that its tasks file defines.
  static PeskError tasksFile();

  Kind kind() const { return kind_; }
  const QString& path() const { return path_; }  // noKey
  int status() const { return status_; }         // http; 0 otherwise
  const QString& text() const { return text_; }  // http: Orvo's "error" text, possibly empty
  bool isHttp(int status) const { return kind_ == Kind::http && status_ == status; }
  // A 404 or 405 without any error text: the Orvo asked does not know the endpoint yet.
  bool isUnknownEndpoint() const {
    return kind_ == Kind::http && (status_ == 404 || status_ == 405) && text_.isEmpty();
  }

  QString errorDescription() const;
  const char* what() const noexcept override { return what_.c_str(); }

  // The one status line for any error of an Orvo operation; nothing for a cancelled call.
  static std::optional<QString> unreachable(std::exception_ptr error);
  static std::optional<QString> unreachable(const std::exception& error);
  // The error's own wording, for the screens' "… : <description>" lines: a PeskError's
  // sentence, a transport error's description, a decoding error's place and reason.
  static QString description(std::exception_ptr error);

  friend bool operator==(const PeskError& a, const PeskError& b) {
    return a.kind_ == b.kind_ && a.path_ == b.path_ && a.status_ == b.status_ && a.text_ == b.text_;
  }

 private:
  PeskError(Kind kind, QString path, int status, QString text);
  Kind kind_;
  QString path_;
  int status_ = 0;
  QString text_;
  std::string what_;
};

// The answer of the health probe.
struct Health {
  QString status;
  std::optional<QString> uptime;

  friend bool operator==(const Health&, const Health&) = default;
  static Health decode(const JsonValue& v);
};

// How a write treats a success status with an empty body. Orvo has applied the change by then,
// so endpoint writes pass `success`; `decodingError` keeps the strict reading.
enum class EmptyAnswer { decodingError, success };

struct StateChange;

class PeskClient {
 public:
  using Query = QList<QPair<QString, std::optional<QString>>>;

  QString apiKey;
  std::shared_ptr<HttpSession> session;
  // The cancellation scope the client's requests are made in; none for a plain client.
  std::shared_ptr<CancelScope> scope;

  PeskClient(QString apiKey, std::shared_ptr<HttpSession> session,
             std::shared_ptr<CancelScope> scope = {});

  // A client with the key of the key file and the shared session; reads the file on every call.
  static PeskClient local();
  // The trimmed key of a key file; PeskError::noKey with the path when there is none.
  static QString readKey(const QString& path);
  static QUrl baseURL();
  static QString keyPath();

  // The same client, its requests made in `scope` (see core/base/Async.h).
  PeskClient within(std::shared_ptr<CancelScope> scope) const;

  // A request below baseURL, one path segment per element, query items in the given order.
  HttpRequest request(const QStringList& segments, const Query& query = {},
                      const QByteArray& method = "GET") const;
  // The same for a fixed path written with "/" ("api/v1/runs"); never for identifiers.
  HttpRequest request(const QString& path, const Query& query = {},
                      const QByteArray& method = "GET") const;

  // Sends once; gives the body of a 2xx answer, throws PeskError::http otherwise (and the
  // transport's error or Cancelled as they came).
  QCoro::Task<QByteArray> fetch(HttpRequest request) const;

  // Record answer: the whole body decoded as T.
  template <typename T>
  QCoro::Task<T> send(HttpRequest request) const {
    return sendAs<T>(*this, std::move(request));
  }
  // Envelope answer, required member: absent or null fails with the decoding error.
  template <typename T>
  QCoro::Task<T> sendMember(HttpRequest request, QString key) const {
    return memberOf<T>(*this, std::move(request), std::move(key), false);
  }
  // Envelope answer, optional member: absent or null gives T's empty value.
  template <typename T>
  QCoro::Task<T> sendOptionalMember(HttpRequest request, QString key) const {
    return memberOf<T>(*this, std::move(request), std::move(key), true);
  }
  // Ignored answer: any JSON body is dropped; a body that is not JSON fails, and so does an
  // empty one unless `empty` is success.
  QCoro::Task<void> sendIgnored(HttpRequest request, EmptyAnswer empty) const;
  // Text-map answer: a JSON object whose values are all strings, dropped; an empty body as above.
  QCoro::Task<void> sendTextMap(HttpRequest request, EmptyAnswer empty) const;
  // Checked answer: `check` reads the body and throws when it does not read; an empty body as
  // above. The two answers just above are checked answers.
  QCoro::Task<void> sendChecked(HttpRequest request, EmptyAnswer empty,
                                std::function<void(const QByteArray&)> check) const;

  // GET "health".
  QCoro::Task<Health> health() const;

  // Orvo's error text in a failed answer: the "error" member of an object of strings, else empty.
  static QString errorText(const QByteArray& body);

  // The state-change stream (core/orvo/SSE.h): every state change in order; ends without error when
  // Orvo closes the answer, with PeskError::http(status, "flux indisponible") for a status other
  // than 200, or with the transport's error. Dropping the stream aborts the request.
  HttpRequest updatesRequest() const;
  QCoro::AsyncGenerator<StateChange> updates() const;
  // The same for a given request (updatesRequest() with, say, a shorter time-out between bytes).
  QCoro::AsyncGenerator<StateChange> updates(HttpRequest request) const;

 private:
  template <typename T>
  static QCoro::Task<T> sendAs(PeskClient client, HttpRequest request) {
    const QByteArray body = co_await client.fetch(std::move(request));
    co_return PeskDate::decode<T>(body);
  }
  template <typename T>
  static QCoro::Task<T> memberOf(PeskClient client, HttpRequest request, QString key,
                                 bool orEmpty) {
    const QByteArray body = co_await client.fetch(std::move(request));
    const JsonValue answer = JsonValue::parse(body);
    if (orEmpty) co_return answer.get<T>(key, T{});
    co_return answer.get<T>(key);
  }
};

}  // namespace veldin
