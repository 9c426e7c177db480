#pragma once
// Credits the Orvo project whose detail is open with the time the user works on it: every 30 s,
// while the application is active and the user was idle less than 300 s, a sample; every tenth
// sample, the spans go to Orvo, and those Orvo did not take wait for the next flush.
#include "app/widgets/Wait.h"
#include "core/local/ProjectClock.h"
#include "core/orvo/PeskClient.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcTime)

namespace veldin {

class TimeKeeper final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TimeKeeper)
 public:
  struct Services {
    std::function<PeskClient()> orvo;
    Sleeper sleep;
    std::function<QDateTime()> clock;
    // Seconds since the user's last input; nothing when unknown.
    std::function<std::optional<double>()> idle;
    std::function<bool()> active;
    // Sends one span to Orvo; throws what the client throws.
    std::function<QCoro::Task<void>(PeskClient, ProjectTime)> record;
  };

  static constexpr int tickMs = 30'000;
  static constexpr double idleLimit = 300;

  explicit TimeKeeper(Services services, QObject* parent = nullptr);
  ~TimeKeeper() override;

  // The process-wide keeper, on the desktop's services.
  static TimeKeeper& shared();

  const std::optional<QString>& openProject() const { return openProject_; }
  void setOpenProject(std::optional<QString> project) { openProject_ = std::move(project); }
  // Clears the open project only when it still is `project`.
  void leaveProject(const QString& project);

  // Starts the sampling loop; later calls do nothing.
  void start();
  bool started() const { return started_; }
  const ProjectClock& clock() const { return clock_; }
  ProjectClock& clockForTests() { return clock_; }
  bool flushing() const { return flushing_; }

  // Sends the spans taken from the clock; the ones kept go back in order.
  QCoro::Task<void> send();

 signals:
  void sampled();
  void flushed();

 private:
  QCoro::Task<void> loop();

  Services services_;
  std::optional<QString> openProject_;
  ProjectClock clock_{90};
  bool started_ = false;
  bool flushing_ = false;
  std::shared_ptr<Wake> stop_ = std::make_shared<Wake>();
};

}  // namespace veldin
