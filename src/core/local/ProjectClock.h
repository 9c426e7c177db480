#pragma once
// Time spent on Orvo projects, as the project clock makes it from successive activity samples.
#include <QDateTime>
#include <QString>

namespace veldin {

// One span of work on one Orvo project.
struct ProjectTime {
  QString projectID{};
  QDateTime start{};
  double seconds = 0;  // always finite

  friend bool operator==(const ProjectTime&, const ProjectTime&) = default;
};

}  // namespace veldin
