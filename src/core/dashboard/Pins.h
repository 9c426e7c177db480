#pragma once
// Pinned Orvo projects and hub bugs: the pins kept in user defaults, and their dashboard lines
// resolved against the current dashboard input.
#include "core/base/Defaults.h"
#include "core/base/Json.h"
#include "core/dashboard/Dashboard.h"

#include <QList>
#include <QString>

namespace veldin {

struct Pin {
  QString ref{};  // a studio reference: "qim:pesk-project/<id>" or "qim:bug/<id>"
  QString title{};

  static QString project(const QString& id);
  static QString bug(const QString& id);

  static Pin decode(const JsonValue& value);
  QJsonObject encoded() const;
  friend bool operator==(const Pin&, const Pin&) = default;
};

// The pins under "dashboard.pins", newest first.
class Pins {
 public:
  static inline const QString defaultsKey = QStringLiteral("dashboard.pins");

  explicit Pins(Defaults defaults) : defaults_(std::move(defaults)) {}

  // The stored pins; an entry that does not decode is skipped, so one bad entry costs only itself.
  QList<Pin> all() const;
  bool isPinned(const QString& ref) const;
  // Unpins every pin of the reference, or pins it first with the title.
  // The French sentence of a write that failed (the pins stay as they were).
  std::optional<QString> toggle(const QString& ref, const QString& title);

 private:
  Defaults defaults_;
};

struct PinnedLine {
  QString ref{};
  QString kind{};  // "Projet", "Bug" or "Idée"
  QString title{};
  QString note{};
  Blocker::Target target{};

  // Each pin that resolves, in the order of the pins.
  static QList<PinnedLine> of(const QList<Pin>& pins, const DashboardInput& input);
  friend bool operator==(const PinnedLine&, const PinnedLine&) = default;
};

}  // namespace veldin
