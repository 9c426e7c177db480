#include "core/orvo/SSE.h"

#include "core/base/Json.h"
#include "core/orvo/PeskClient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <coroutine>
#include <limits>
#include <utility>

namespace veldin {

// ---- Parser ------------------------------------------------------------------------------------

std::optional<SSEEvent> SSEParser::feed(const QString& line) {
  if (line.isEmpty()) {
    std::optional<SSEEvent> event;
    if (!data_.isEmpty()) {
      if (id_) lastEventID_ = id_;
      event = SSEEvent{id_ ? id_ : lastEventID_, data_.join(QLatin1Char('\n'))};
    }
    id_.reset();
    data_.clear();
    return event;
  }
  if (line.startsWith(QLatin1Char(':'))) return std::nullopt;
  const qsizetype colon = line.indexOf(QLatin1Char(':'));
  const QString name = colon < 0 ? line : line.left(colon);
  QString value = colon < 0 ? QString() : line.mid(colon + 1);
  if (value.startsWith(QLatin1Char(' '))) value.remove(0, 1);
  if (name == QLatin1String("data")) data_.append(value);
  else if (name == QLatin1String("id")) id_ = value;
  return std::nullopt;
}

// ---- StateChange -------------------------------------------------------------------------------

namespace {

qsizetype skipSpace(const QByteArray& s, qsizetype i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  return i;
}

qsizetype skipString(const QByteArray& s, qsizetype i) {  // s[i] is the opening quote
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') ++i;
    else if (s[i] == '"') return i + 1;
  }
  return i;
}

qsizetype skipValue(const QByteArray& s, qsizetype i) {
  if (i >= s.size()) return i;
  if (s[i] == '"') return skipString(s, i);
  if (s[i] == '{' || s[i] == '[') {
    int depth = 0;
    while (i < s.size()) {
      const char c = s[i];
      if (c == '"') {
        i = skipString(s, i);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    return i;
  }
  while (i < s.size() && !QByteArray(",}] \t\r\n").contains(s[i])) ++i;
  return i;
}

// The text of the last member `key` of the object at the top of valid JSON text.
QByteArray memberText(const QByteArray& s, const QString& key) {
  QByteArray found;
  qsizetype i = skipSpace(s, 0);
  if (i >= s.size() || s[i] != '{') return found;
  for (i = skipSpace(s, i + 1); i < s.size() && s[i] == '"';) {
    const qsizetype end = skipString(s, i);
    const QString name =
        QJsonDocument::fromJson("[" + s.mid(i, end - i) + "]").array().at(0).toString();
    i = skipSpace(s, skipSpace(s, end) + 1);  // past the colon
    const qsizetype valueEnd = skipValue(s, i);
    if (name == key) found = s.mid(i, valueEnd - i);
    i = skipSpace(s, valueEnd);
    if (i < s.size() && s[i] == ',') i = skipSpace(s, i + 1);
  }
  return found;
}

// A JSON number text as an unsigned 64-bit integer, exactly: 12, 1.0, 1e3 and -0 are whole;
// 1.5, -1 and 18446744073709551616 are not.
std::optional<quint64> wholeNumber(const QByteArray& text) {
  static const QRegularExpression shape(
      QStringLiteral(R"(^(-?)(\d+)(?:\.(\d+))?(?:[eE]([+-]?\d+))?$)"));
  const auto m = shape.match(QString::fromLatin1(text));
  if (!m.hasMatch()) return std::nullopt;
  QString digits = m.captured(2) + m.captured(3);
  bool ok = true;
  const qint64 exponent = m.capturedLength(4) ? m.captured(4).toLongLong(&ok) : 0;
  if (!ok) return std::nullopt;
  qint64 shift = exponent - m.capturedLength(3);  // value = digits × 10^shift
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  if (digits == QLatin1String("0")) return 0;
  if (shift < 0) {
    if (-shift >= digits.size()) return std::nullopt;
    const QString dropped = digits.right(-shift);
    if (dropped.count(QLatin1Char('0')) != dropped.size()) return std::nullopt;
    digits.chop(-shift);
  } else if (shift > 0) {
    if (digits.size() + shift > 20) return std::nullopt;
    digits += QString(shift, QLatin1Char('0'));
  }
  if (!m.captured(1).isEmpty()) return std::nullopt;  // negative and not zero
  const quint64 value = digits.toULongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

StateChange StateChange::decode(const QByteArray& json) {
  const JsonValue root = JsonValue::parse(json);
  const JsonValue revision = root.member(QStringLiteral("revision"));
  const QString type = QStringLiteral("UInt64");
  if (revision.isNull()) revision.failNull(type);
  if (!revision.raw().isDouble()) revision.failType(type);
  const QByteArray text = memberText(json, QStringLiteral("revision"));
  const auto value = wholeNumber(text);
  if (!value) {
    revision.fail(DecodingError::Kind::dataCorrupted,
                  QStringLiteral("Parsed JSON number <%1> does not fit in %2.")
                      .arg(QString::fromLatin1(text), type));
  }
  return {*value};
}

// ---- The stream --------------------------------------------------------------------------------

namespace {

// One open answer of the stream. Owned by the reading coroutine's frame: dropping the stream
// destroys it, which aborts the request. The reading coroutine is resumed from a posted call,
// never from inside a signal of the reply, so that it may let go of the reply at any point.
class UpdateReader : public std::enable_shared_from_this<UpdateReader> {
 public:
  UpdateReader(std::shared_ptr<HttpSession> session, HttpRequest request)
      : session_(std::move(session)), request_(std::move(request)) {}

  ~UpdateReader() {
    if (!reply_) return;
    QObject::disconnect(reply_, nullptr, &idle_, nullptr);
    if (request_.cancel) request_.cancel->detach(reply_);
    Http::stop(reply_);  // deleting alone would keep the connection open
    reply_->deleteLater();
  }

  void start() {
    reply_ = session_->open(request_);
    idle_.setSingleShot(true);
    QObject::connect(&idle_, &QTimer::timeout, [this] {
      // Aborting drops what the reply holds: keep the bytes that came but are not read yet.
      saved_ += reply_->readAll();
      timedOut_ = true;
      Http::stop(reply_);
    });
    const auto activity = [this] {
      if (reply_->isFinished()) idle_.stop();
      else if (request_.timeout.count() > 0) idle_.start(request_.timeout);
      wake();
    };
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, &idle_, activity);
    QObject::connect(reply_, &QNetworkReply::readyRead, &idle_, activity);
    QObject::connect(reply_, &QNetworkReply::finished, &idle_, activity);
    if (request_.timeout.count() > 0) idle_.start(request_.timeout);
  }

  QNetworkReply* reply() const { return reply_; }

  // The bytes that came and are not read yet.
  bool hasBytes() const {
    return !saved_.isEmpty() || (reply_->isOpen() && reply_->bytesAvailable() > 0);
  }
  QByteArray takeBytes() {
    QByteArray bytes = std::exchange(saved_, {});
    if (reply_->isOpen()) bytes += reply_->readAll();
    return bytes;
  }

  // Resumes on the next activity of the reply (headers, bytes, end).
  auto activity() {
    struct Awaiter {
      UpdateReader& reader;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> h) noexcept { reader.waiter_ = h; }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }

  // After the reply has ended: throws its failure, if any.
  void throwIfFailed() const {
    if (timedOut_) throw Http::timedOut();
    if (request_.cancel && request_.cancel->isCancelled()) throw Cancelled();
    if (reply_->error() == QNetworkReply::NoError) return;
    if (reply_->error() == QNetworkReply::OperationCanceledError) throw Cancelled();
    throw Http::transportError(reply_);
  }

 private:
  void wake() {
    if (!waiter_ || posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this()] {
          // The lock keeps the reader alive until this call returns, whatever the resumed
          // coroutine does with the stream.
          if (auto self = weak.lock()) {
            self->posted_ = false;
            if (auto h = std::exchange(self->waiter_, {})) h.resume();
          }
        },
        Qt::QueuedConnection);
  }

  std::shared_ptr<HttpSession> session_;
  HttpRequest request_;
  QNetworkReply* reply_ = nullptr;
  QTimer idle_;  // also the context of every connection to the reply
  QByteArray saved_;
  bool timedOut_ = false;
  bool posted_ = false;
  std::coroutine_handle<> waiter_;
};

QCoro::AsyncGenerator<StateChange> readUpdates(std::shared_ptr<UpdateReader> reader) {
  QNetworkReply* reply = reader->reply();
  const auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute); };
  while (!status().isValid() && !reply->isFinished()) co_await reader->activity();
  if (!status().isValid()) {
    reader->throwIfFailed();
    throw PeskError::http(0, QStringLiteral("flux indisponible"));
  }
  if (status().toInt() != 200) {
    // Another answer is read to its end, as every answer is: Qt fails an error status once its
    // body has come, and a reply let go of before that would be failed a second time. An answer
    // that goes on past any error text's length is cut.
    constexpr qsizetype longestAnswer = 1 << 20;
    for (qsizetype read = 0; !reply->isFinished() && read < longestAnswer;) {
      read += reader->takeBytes().size();
      if (!reply->isFinished() && !reader->hasBytes()) co_await reader->activity();
    }
    throw PeskError::http(status().toInt(), QStringLiteral("flux indisponible"));
  }

  SSEParser parser;
  QByteArray line;
  for (;;) {
    while (!reader->hasBytes() && !reply->isFinished()) co_await reader->activity();
    const QByteArray chunk = reader->takeBytes();
    if (chunk.isEmpty()) {
      // The end: a line no line feed ended, and data no blank line dispatched, are dropped.
      reader->throwIfFailed();
      co_return;
    }
    for (const char byte : chunk) {
      if (byte != '\n') {
        line.append(byte);
        continue;
      }
      if (line.endsWith('\r')) line.chop(1);
      const auto event = parser.feed(QString::fromUtf8(line));
      line.clear();
      if (!event) continue;
      std::optional<StateChange> change;
      try {
        change = StateChange::decode(event->data.toUtf8());
      } catch (const DecodingError&) {
        continue;  // not a state change: skipped, the stream goes on
      }
      co_yield *change;
    }
  }
}

}  // namespace

HttpRequest PeskClient::updatesRequest() const {
  HttpRequest r = request(QStringLiteral("api/v1/system/updates"));
  r.setHeader("Accept", "text/event-stream");
  r.timeout = std::chrono::seconds(60);  // between two arrivals of bytes
  return r;
}

QCoro::AsyncGenerator<StateChange> PeskClient::updates() const { return updates(updatesRequest()); }

QCoro::AsyncGenerator<StateChange> PeskClient::updates(HttpRequest request) const {
  auto reader = std::make_shared<UpdateReader>(session, std::move(request));
  reader->start();  // the request goes out now, not at the first read
  return readUpdates(std::move(reader));
}

}  // namespace veldin
