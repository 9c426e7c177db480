#pragma once
// The hub reports still to handle, grouped by project, each group foldable; j and k move the
// highlighted line, Return opens it (and is passed on when no visible line is highlighted).
#include "core/reports/Report.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace veldin {

class ToHandleList final : public QWidget {
  Q_OBJECT
 public:
  struct State {
    QSet<QString> folded;
    std::optional<ReportRef> current;
  };

  ToHandleList(QList<Report> list, std::function<void(const Report&)> open, QDateTime now, State state = {},
               QWidget* parent = nullptr);

  const State& state() const { return state_; }
  // The reports on the lines of unfolded groups.
  QList<Report> visible() const;
  // One keyboard step (+1 or -1).
  void move(int step);
  void setFolded(const QString& project, bool folded);

 signals:
  void stateChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The list is one Tab stop; its frame shows while it receives the keys.
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  QList<Report> list_;
  std::function<void(const Report&)> open_;
  QDateTime now_;
  State state_;
  QVBoxLayout* column_;
};

}  // namespace veldin
