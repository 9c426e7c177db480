#pragma once
// The drawable dashboard: it shows only what it is given (the computed board), with no model and
// no network. This plain form lists the board's main figures until the full board is drawn.
#include "core/dashboard/Dashboard.h"

#include <QWidget>

namespace veldin {

class DashboardContent final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DashboardContent)
 public:
  explicit DashboardContent(Dashboard board, QWidget* parent = nullptr);
  const Dashboard& board() const { return board_; }

 private:
  Dashboard board_;
};

}  // namespace veldin
