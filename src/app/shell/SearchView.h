#pragma once
// The global search palette: a query field over the index its presenter built, the first 40
// hits, arrows to move, Return or a double click to open one.
#include "core/insights/Search.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;

namespace veldin {

// The palette's state and decisions, apart from any widget.
struct SearchState {
  static constexpr qsizetype limit = 40;

  QList<SearchHit> index;
  QString query;
  std::optional<QString> selected;  // a hit's uid

  QList<SearchHit> hits() const;
  // A new query: the first hit becomes selected.
  void setQuery(const QString& text);
  // The hit Return opens: the selected one, else the first; none without hits.
  std::optional<SearchHit> choose() const;
  // Moves the selection by `step` places, held between the first and the last hit.
  void move(int step);
  // "312 éléments sur ce Mac. Tape quelques lettres." (singular for 0 and 1).
  static QString emptyLine(qsizetype count);
  // The query trimmed of spaces and tabs is empty.
  bool blank() const;
};

class SearchView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SearchView)
 public:
  // `dismiss` closes the palette; it runs before `open` is called with the chosen hit.
  SearchView(QList<SearchHit> index, std::function<void(const SearchHit&)> open,
             std::function<void()> dismiss, QWidget* parent = nullptr);

  const SearchState& state() const { return state_; }
  void setIndex(QList<SearchHit> index);
  // Opens the current hit (Return).
  void choose();
  void move(int step);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void openHit(const SearchHit& hit);

  SearchState state_;
  std::function<void(const SearchHit&)> open_;
  std::function<void()> dismiss_;
  QLineEdit* field_ = nullptr;
  QStackedWidget* results_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* none_ = nullptr;
  QListWidget* list_ = nullptr;
  bool filling_ = false;
};

}  // namespace veldin
