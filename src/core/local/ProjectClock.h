#pragma once
// Time spent on Orvo projects, as the project clock makes it from successive activity samples.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace veldin {

// One span of work on one Orvo project.
struct ProjectTime {
  QString projectID{};
  QDateTime start{};
  double seconds = 0;  // always finite

  friend bool operator==(const ProjectTime&, const ProjectTime&) = default;
};

// Turns periodic samples (the project worked on at that moment, or none) into spans: time counts
// only between two consecutive samples of the same project no further apart than `maxGap`.
class ProjectClock {
 public:
  explicit ProjectClock(double maxGap) : maxGap_(maxGap) {}

  void sample(const std::optional<QString>& project, const QDateTime& now);
  // The spans not handed out yet, the running one included; nothing is running afterwards.
  QList<ProjectTime> take();
  // Spans that could not be recorded, kept to be handed out again. They go before a running
  // span, so the next sample still extends the running one and not a put-back one.
  void putBack(const QList<ProjectTime>& spans);

  const QList<ProjectTime>& pending() const { return pending_; }
  bool running() const { return running_; }
  double maxGap() const { return maxGap_; }

 private:
  QList<ProjectTime> pending_;
  std::optional<std::pair<QString, QDateTime>> last_;
  bool running_ = false;
  double maxGap_;
};

}  // namespace veldin
