#pragma once
// One timed piece of work as Orvo lists it: the user's own time ("human") or an agent's.
#include "core/base/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace veldin {

struct Timing {
  std::optional<QString> projectID{};
  QString kind{};  // "human" for time the user spent; any other kind as Orvo sends it
  qint64 ms = 0;
  QDateTime startedAt{};

  // The kind of time a person spent.
  static inline const QString human = QStringLiteral("human");

  friend bool operator==(const Timing&, const Timing&) = default;
  static Timing decode(const JsonValue& v);
};

}  // namespace veldin
