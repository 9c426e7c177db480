#pragma once
// Orvo's runs: one run as Orvo lists it, the fuller summary of one run, and a page of its log.
#include "core/base/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace veldin {

// One execution of an Orvo task.
struct Run {
  QString runID{};
  QString taskID{};
  QString status{};  // Orvo's word, compared literally
  QDateTime startedAt{};
  QString error{};  // always sent, may be empty
  std::optional<QString> projectID{};
  std::optional<QString> triggeredBy{};
  std::optional<QDateTime> finishedAt{};
  std::optional<qint64> durationMs{};
  std::optional<qint64> exitCode{};
  std::optional<double> costUSD{};
  std::optional<QString> model{};

  friend bool operator==(const Run&, const Run&) = default;
  static Run decode(const JsonValue& v);

  // "failure", "failed" or "timeout": every status the labels show as a failure or a time-out.
  bool failed() const;
  // "pending" or "running".
  bool inProgress() const;
};

// The detail of one run.
struct RunSummary {
  struct Check {
    QString command{};
    QString status{};
    std::optional<QString> summary{};

    friend bool operator==(const Check&, const Check&) = default;
    static Check decode(const JsonValue& v);
  };

  struct Usage {
    std::optional<qint64> totalTokens{};
    std::optional<double> costUSD{};

    friend bool operator==(const Usage&, const Usage&) = default;
    static Usage decode(const JsonValue& v);
  };

  Run run{};
  std::optional<QString> provider{};
  std::optional<QString> assistantSummary{};
  std::optional<QStringList> changedFiles{};  // absent stays absent, not empty
  std::optional<QList<Check>> checks{};       // absent stays absent, not empty
  std::optional<Usage> usage{};
  std::optional<QString> failureReason{};
  std::optional<QString> branch{};
  std::optional<QString> commit{};

  // The branch and the commit of the agent's work: the fields when Orvo sends them, else what
  // the agent's closing summary names (core/hub/FixLoop).
  std::optional<QString> workBranch() const;
  std::optional<QString> workCommit() const;

  friend bool operator==(const RunSummary&, const RunSummary&) = default;
  static RunSummary decode(const JsonValue& v);
};

size_t qHash(const RunSummary::Check& check, size_t seed = 0);

// One page of a run's log.
struct LogPage {
  struct Line {
    qint64 id = 0;
    QDateTime ts{};
    QString level{};
    QString message{};

    friend bool operator==(const Line&, const Line&) = default;
    static Line decode(const JsonValue& v);
  };

  std::optional<QList<Line>> logs{};
  std::optional<bool> hasMore{};

  friend bool operator==(const LogPage&, const LogPage&) = default;
  static LogPage decode(const JsonValue& v);
};

}  // namespace veldin
