#pragma once
// The overnight digest: what happened since the user last marked it seen, or since 20:00 the
// evening before, whichever is later. Computed from the stored dashboard input.
#include "core/base/Calendar.h"
#include "core/base/Defaults.h"
#include "core/dashboard/Dashboard.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace veldin {

struct Morning {
  // One line of the digest, leading somewhere in the application.
  struct Line {
    QString id{};  // "r:", "v:", "b:" or "a:" and the source's identifier
    QString title{};
    std::optional<QDateTime> date{};
    Blocker::Target target{};

    friend bool operator==(const Line&, const Line&) = default;
  };

  QDateTime since{};
  int ok = 0;
  QList<Line> failed{};
  QList<Line> releases{};
  QList<Line> bugs{};
  QList<Line> approvals{};

  // User default (date): when the user last marked the digest seen.
  static inline const QString seenKey = QStringLiteral("morning.seen");
  static std::optional<QDateTime> seen(const Defaults& defaults);
  static void setSeen(Defaults& defaults, const QDateTime& when);

  static Morning compute(const DashboardInput& input, const std::optional<QDateTime>& seen,
                         const QDateTime& now, const Calendar& calendar);
  // The latest 20:00 at or before `before` in the calendar's zone. A day whose 20:00 does not
  // exist takes the first instant after the gap.
  static QDateTime evening(const QDateTime& before, const Calendar& calendar);

  // "Cette nuit : 12 runs réussis, 1 échec et 2 nouveaux bugs." or "Rien de neuf cette nuit."
  QString summary() const;
  bool isEmpty() const;

  friend bool operator==(const Morning&, const Morning&) = default;
};

}  // namespace veldin
