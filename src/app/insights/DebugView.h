#pragma once
// The "Debug" screen: the live list of the debug messages the studio's apps send, with the
// search field, the level and project pickers, pause and resume, copying as Markdown, clearing
// (Ctrl+Shift+K), the keep toggle and the receiver's status; a message becomes a hub bug in the
// "Créer un bug" sheet.
#include "app/insights/DebugModel.h"
#include "app/insights/NewBugForm.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimeZone>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <utility>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace veldin {

class Placeholder;
class SymbolLabel;

namespace DebugConsole {
inline constexpr int maxLines = 8;
// The colour name of a message's kind: "red" for an error, else the message's colour when it is
// one of green, orange, purple, blue or red (exactly), else "secondary".
QString tint(const DebugMessage& message);
// The first eight lines of the text.
QString visibleText(const QString& text);
// "14:03:27", in the given zone.
QString time(const QDateTime& at, const QTimeZone& zone = QTimeZone::systemTimeZone());
// The empty list's title and description.
QString emptyTitle(bool anyMessage, bool listening);
QString emptyDescription(const std::optional<QString>& problem);
QString status(bool listening);
QString pauseLabel(bool paused, qsizetype held);
}  // namespace DebugConsole

// The shown messages as list rows, newest first. A change of the messages or of the filter
// inserts, removes and updates the rows it touches, never resets them all: the list keeps its
// current row and its selection.
class DebugListModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit DebugListModel(DebugModel* model, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const DebugMessage& at(int row) const { return rows_[row]; }
  // Whether rows show their project (no project chosen in the filter).
  bool showsProject() const { return !model_->filter().project.has_value(); }

 signals:
  // Around the rows' following a change of the messages or of the filter: before the first
  // row changes, and once every insertion and removal is done.
  void aboutToReload();
  void reloaded();

 private:
  void reload();
  DebugModel* model_;
  QList<DebugMessage> rows_;
};

class DebugRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class DebugView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DebugView)
 public:
  struct Services {
    NewBugForm::Services bug;
    std::function<void(const QString&)> copy;  // the clipboard by default
  };

  DebugView(DebugModel* model, Services services = {}, QWidget* parent = nullptr);

  QListView* list() const { return list_; }
  // The row's context menu entries and their actions.
  void copyRow(int row);
  // Opens the new-bug sheet for the shown message at `row`.
  NewBugForm* createBug(int row);
  NewBugForm* sheet() const { return sheet_; }

 private:
  void refresh();
  void fillPickers();
  // A scrolled list keeps what it shows in place while rows come or go above it: the rows in
  // view are noted before a change, and the first of them still there goes back to where it
  // stood. At the top the list stays at the top, the new messages in view.
  void holdScroll();
  void restoreScroll();

  DebugModel* model_;
  Services services_;
  DebugListModel* rows_ = nullptr;
  bool syncing_ = false;
  QLineEdit* search_ = nullptr;
  QComboBox* level_ = nullptr;
  QComboBox* project_ = nullptr;
  QToolButton* pause_ = nullptr;
  QToolButton* copy_ = nullptr;
  QToolButton* clear_ = nullptr;
  QToolButton* more_ = nullptr;
  QAction* keep_ = nullptr;
  SymbolLabel* status_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  Placeholder* empty_ = nullptr;
  QListView* list_ = nullptr;
  QList<std::pair<QPersistentModelIndex, int>> heldTops_;  // the rows in view and their tops
  QPointer<NewBugForm> sheet_;
};

}  // namespace veldin
