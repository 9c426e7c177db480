#pragma once
// The journal screen: the studio's work journal by day, newest first, narrowed to one app and one
// day. The screen keeps its state itself; its decisions are the plain functions below.
#include "core/insights/Journal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace veldin {

class Placeholder;

struct JournalState {
  std::optional<QList<JournalEntry>> entries{};  // none until the file is read once
  QString app{};                                  // empty: every app
  QString day{};                                  // "yyyy-MM-dd"; empty: every day
  friend bool operator==(const JournalState&, const JournalState&) = default;
};

namespace JournalScreen {

// The journal is read on the GUI thread: a file past this size reads as empty.
inline constexpr qint64 maxBytes = 4 * 1024 * 1024;

enum class Content { loading, empty, noMatch, list };

// The parsed file; a missing, unreadable, oversized or non-UTF-8 file gives no entry.
QList<JournalEntry> read(const QString& path);
QList<JournalEntry> shown(const JournalState& state);
// The section days of the shown entries, in their order (newest first).
QStringList sections(const QList<JournalEntry>& shown);
// The day picker's values: every distinct day of the entries, newest first.
QStringList days(const QList<JournalEntry>& entries);
Content content(const JournalState& state);
// The empty state's description naming the file.
QString missing(const QString& path);

}  // namespace JournalScreen

class JournalView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(JournalView)
 public:
  explicit JournalView(std::function<QString()> path = Journal::path, QWidget* parent = nullptr);

  const JournalState& state() const { return state_; }
  // Reads the file again; the choices stay.
  void load();
  void setApp(const QString& app);
  void setDay(const QString& day);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void fillPickers();
  void fillList(const QList<JournalEntry>& shown);

  std::function<QString()> path_;
  JournalState state_;
  bool syncing_ = false;
  QComboBox* appPicker_ = nullptr;
  QComboBox* dayPicker_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  Placeholder* empty_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::optional<std::pair<QString, QString>> listed_;  // the app and the day the list shows
};

}  // namespace veldin
