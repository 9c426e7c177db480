#pragma once
// The renders Orvo runs: jobs that produce a deliverable in one or more output formats.
#include <QDateTime>
#include <QString>
#include <optional>

#include "core/base/Json.h"

namespace veldin {

struct Render {
  struct Deliverable {
    QString id;
    std::optional<QString> title;

    friend bool operator==(const Deliverable&, const Deliverable&) = default;
    static Deliverable decode(const JsonValue& v);
  };

  QString id;
  QString status;
  std::optional<QString> step;
  qint64 progress = 0;            // percent; may pass 100
  std::optional<QString> format;  // several formats are joined by commas; none means all
  std::optional<Deliverable> deliverable;
  std::optional<QString> projectID;
  std::optional<QDateTime> startedAt;
  // Never read from the answer: the dashboard fills it from its projects.
  std::optional<QString> projectName;

  // "tous les formats", or the formats with " · " in place of each comma.
  QString formatLabel() const;

  friend bool operator==(const Render&, const Render&) = default;
  static Render decode(const JsonValue& v);
};

}  // namespace veldin
