#pragma once
// The drawable dashboard for one computed board: the header, the pins, the overnight digest,
// the renders, the twelve tiles, the charts, the roadmap cards, the reports to handle and what
// holds work up. It fetches nothing; a new board replaces the sections in place and keeps the
// folds, the highlighted report and the hovered day.
#include "app/dashboard/ToHandleList.h"
#include "app/widgets/Tint.h"
#include "core/base/Defaults.h"
#include "core/dashboard/Dashboard.h"
#include "core/dashboard/Morning.h"
#include "core/dashboard/Pins.h"

#include <QDateTime>
#include <QImage>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QMessageBox;
class QVBoxLayout;

namespace veldin {

class Greeting;
class RunsChart;

class DashboardContent final : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(const QString& ref)> unpin;
    std::function<void(const Blocker::Target&)> open;
    std::function<void()> createCards;
    std::function<void()> allSeen;
  };

  DashboardContent(Dashboard board, std::optional<Morning> morning = std::nullopt, QList<PinnedLine> pinned = {},
                   Actions actions = {}, QWidget* parent = nullptr);

  // A new reading of the board; the view states stay.
  void setBoard(Dashboard board, std::optional<Morning> morning, QList<PinnedLine> pinned);
  const Dashboard& board() const { return board_; }
  // When the content reads the time and the zone of its relative dates (tests fix them).
  void setClock(std::function<QDateTime()> clock, QTimeZone zone);
  // The notification app's user name for the greeting; absent on Linux.
  void setUser(std::optional<QString> user);

  QMessageBox* confirmation() const { return confirmation_; }

  // The greeting from the user default "hub.user" of the family's notification app, "Hey!"
  // without it.
  static std::optional<QString> notificationUser();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 private:
  void rebuild();
  QWidget* header();
  QWidget* tileGrid();
  QWidget* chartRow(QWidget* left, QWidget* right);
  QWidget* pins();
  QWidget* night();
  QWidget* renders();
  QWidget* cards();
  QWidget* blockers();
  QWidget* navRow(const QString& symbol, const Tint::Pick& symbolColour, const QString& label, int labelWidth,
                  const Tint::Pick& labelColour, const QString& title, const QString& trailing,
                  std::function<void()> click, bool chevron = true);
  void open(const Blocker::Target& target) const;
  void askCreate();

  Dashboard board_;
  std::optional<Morning> morning_;
  QList<PinnedLine> pinned_;
  Actions actions_;
  std::function<QDateTime()> clock_;
  QTimeZone zone_;
  std::optional<QString> user_;
  std::optional<QDateTime> hoveredDay_;
  ToHandleList::State toHandle_;
  // Kept across rebuilds, so that its fade runs.
  Greeting* greeting_ = nullptr;
  QMessageBox* confirmation_ = nullptr;
  QVBoxLayout* column_;
};

// The board alone on the application's backdrop, padded 40 by 32, 1180 points wide, at scale 2,
// light or dark: the picture of the command line's --snapshot.
QImage renderSnapshot(const Dashboard& board, bool dark);
// The same with the digest and the pins a screen would show.
QImage renderSnapshot(const Dashboard& board, bool dark, const std::optional<Morning>& morning,
                      const QList<PinnedLine>& pinned);

}  // namespace veldin
