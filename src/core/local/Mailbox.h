#pragma once
// The mailbox relay client and its records, for the phone companion: it leaves orders for Orvo
// in a cloud mailbox (status, tasks, run one task), reads the mailbox back, and waits for an
// order's answer. The desktop application does not call it. The key is a value passed in: it is
// read from no keychain or file here, and goes only to an https relay (http on loopback).
#include "core/base/Http.h"
#include "core/base/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace veldin {

struct OrvoRun {
  QString id{};
  QString taskID{};
  QString status{};
  std::optional<QDateTime> startedAt{};
  qint64 durationMs = 0;
  QString error{};

  // ISO 8601 with a zone, with or without a fraction of a second; nothing otherwise.
  static std::optional<QDateTime> date(const QString& text);
  // The French label of Orvo's status word (the word itself when unknown).
  QString statusLabel() const;

  static OrvoRun decode(const JsonValue& value);
  friend bool operator==(const OrvoRun&, const OrvoRun&) = default;
};

struct OrvoStatus {
  qint64 running = 0;
  QList<OrvoRun> runningRuns{};
  QList<OrvoRun> recentRuns{};

  static OrvoStatus decode(const JsonValue& value);
  friend bool operator==(const OrvoStatus&, const OrvoStatus&) = default;
};

struct OrvoTask {
  QString id{};
  QString name{};
  std::optional<QString> trigger{};

  bool isScheduled() const { return trigger == QStringLiteral("cron"); }

  static OrvoTask decode(const JsonValue& value);
  friend bool operator==(const OrvoTask&, const OrvoTask&) = default;
};

struct RunStarted {
  QString task{};
  QString runID{};

  static RunStarted decode(const JsonValue& value);
  friend bool operator==(const RunStarted&, const RunStarted&) = default;
};

class OrvoMailbox;

struct MailboxOrder {
  enum class Kind { status, tasks, run };
  static QString rawValue(Kind kind);
  static std::optional<Kind> fromRaw(const QString& raw);

  QString id{};
  Kind kind = Kind::status;
  QString status{};  // "pending", "taken", "expired", "done", or the relay's own word
  QDateTime createdAt{};
  std::optional<bool> ok{};
  std::optional<QString> error{};
  std::optional<QString> task{};
  std::optional<OrvoStatus> statusResult{};
  std::optional<QList<OrvoTask>> tasksResult{};
  std::optional<RunStarted> runResult{};

  bool isFinished() const;
  QString stateLabel() const;
  QString title() const;

  static MailboxOrder decode(const JsonValue& value);
  friend bool operator==(const MailboxOrder&, const MailboxOrder&) = default;
};

struct Inbox {
  QList<MailboxOrder> orders{};
  std::optional<QDateTime> orvoSeen{};
  QDateTime now{};

  // The list answer; throws DecodingError as a whole.
  static Inbox parse(const QByteArray& data);
  bool orvoAwake() const;
  QString orvoLine() const;
  // "59 s", "1 min", "3 h", "1 j": the whole part, truncated.
  static QString ago(double seconds);
  // The first listed order of the kind that is done and succeeded.
  std::optional<MailboxOrder> latest(MailboxOrder::Kind kind) const;
  std::optional<OrvoStatus> status() const;
  std::optional<QList<OrvoTask>> tasks() const;

  static Inbox decode(const JsonValue& value);
  friend bool operator==(const Inbox&, const Inbox&) = default;
};

class OrvoMailbox {
 public:
  using Kind = MailboxOrder::Kind;
  using Sleep = std::function<QCoro::Task<void>(double seconds)>;

  class Failure : public std::exception {
   public:
    enum class Kind { said, refusedKey, busy, offline };
    explicit Failure(Kind kind, QString text = {});
    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    // The French sentence.
    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }
    friend bool operator==(const Failure& a, const Failure& b) { return a.kind_ == b.kind_ && a.text_ == b.text_; }

   private:
    Kind kind_;
    QString text_;
    std::string what_;
  };

  OrvoMailbox(QString key, QUrl base, SendFunction send);

  // The built-in relay: "https://<host>/mailbox/", the host read from the "mailbox.host" user
  // default when set.
  static QUrl url();

  HttpRequest request(const QString& action, const QJsonObject& body) const;
  QCoro::Task<QByteArray> call(QString action, QJsonObject body) const;
  QCoro::Task<QString> send(Kind kind, std::optional<QString> task) const;
  QCoro::Task<Inbox> list() const;
  QCoro::Task<std::optional<MailboxOrder>> ask(Kind kind, std::optional<QString> task, double timeout,
                                               Sleep sleep) const;
  // The pauses of `ask`: 3, 5, 8, then 10 s at most a hundred times, summing to at most `timeout`.
  static QList<double> delays(double timeout);

  const QString& key() const { return key_; }
  const QUrl& base() const { return base_; }

 private:
  QString key_;
  QUrl base_;
  SendFunction send_;
};

}  // namespace veldin
