/*
 * Builds spans in pending_ from successive samples; while running_ is true the last span is still
 * open and the next sample may lengthen it, until take hands everything out.
 */
#include "core/local/ProjectClock.h"

namespace veldin {

void ProjectClock::sample(const std::optional<QString>& project, const QDateTime& now) {
  if (!project) {
    running_ = false;
    last_.reset();
    return;
  }
  const double gap = last_ ? last_->second.msecsTo(now) / 1000.0 : 0;
  // A clock set back gives a negative gap, which ends the span.
  const bool continues = last_ && last_->first == *project && gap <= maxGap_ && gap > 0;
  if (continues) {
    if (running_)
      pending_.last().seconds += gap;
    else {
      // The span starts at the previous sample, whose interval is only now known to count.
      pending_.append({*project, last_->second, gap});
      running_ = true;
    }
  } else {
    running_ = false;
  }
  last_ = std::pair{*project, now};
}

QList<ProjectTime> ProjectClock::take() {
  running_ = false;
  return std::exchange(pending_, {});
}

void ProjectClock::putBack(const QList<ProjectTime>& spans) {
  if (running_ && !pending_.isEmpty()) {
    const qsizetype at = pending_.size() - 1;
    for (qsizetype i = 0; i < spans.size(); ++i) pending_.insert(at + i, spans[i]);
  } else {
    pending_.append(spans);
  }
}

}  // namespace veldin
