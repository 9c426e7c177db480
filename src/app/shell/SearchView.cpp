/*
 * Runs the search palette: SearchState decides which hits exist and which one is selected, and
 * SearchView draws that state and feeds it keys and clicks. Typing goes through setQuery() and the
 * field's arrow keys through move(), each followed by refresh(), which picks one of three pages:
 * the prompt, the no-result line or the list. The selection is held as a hit's uid, not as a row
 * number, so it can be looked up again whenever the hits are recomputed. Return and a double click
 * both end in openHit().
 */
#include "app/shell/SearchView.h"

#include "app/widgets/Controls.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Look.h"
#include "app/widgets/Selection.h"
#include "app/widgets/Tint.h"
#include "core/base/Text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace veldin {

// Nothing is cached: each call searches the whole index again, so the result always matches the
// current query and index.
QList<SearchHit> SearchState::hits() const { return Search::find(query, index, limit); }

bool SearchState::blank() const { return Text::trimHorizontal(query).isEmpty(); }

// The selection jumps to the new first hit even if the old one is still among the results, and is
// cleared when there are none.
void SearchState::setQuery(const QString& text) {
  query = text;
  const QList<SearchHit> found = hits();
  selected = found.isEmpty() ? std::nullopt : std::optional<QString>(found.first().uid());
}

// The selected uid may no longer be among the hits, for instance after setIndex(), which leaves
// the selection alone; the first hit then stands in for it.
std::optional<SearchHit> SearchState::choose() const {
  const QList<SearchHit> found = hits();
  if (found.isEmpty()) return std::nullopt;
  for (const SearchHit& hit : found)
    if (selected && hit.uid() == *selected) return hit;
  return found.first();
}

void SearchState::move(int step) {
  const QList<SearchHit> found = hits();
  if (found.isEmpty()) return;
  // -1 stands for no selection found, so a step of 1 lands on the first hit. The clamp stops at
  // both ends without wrapping: with 40 hits, a step of 1 from place 39 gives 40 and is held at
  // 39.
  qsizetype at = -1;
  for (qsizetype i = 0; i < found.size(); ++i)
    if (selected && found[i].uid() == *selected) at = i;
  const qsizetype next = std::clamp<qsizetype>(at + step, 0, found.size() - 1);
  selected = found[next].uid();
}

QString SearchState::emptyLine(qsizetype count) {
  // "1 éléments" reads wrong: 0 and 1 take the singular, as French counts do.
  const QString noun = count <= 1 ? QString::fromUtf8(" élément sur ce Mac. Tape quelques lettres.")
                                  : QString::fromUtf8(" éléments sur ce Mac. Tape quelques lettres.");
  return QString::number(count) + noun;
}

namespace {
constexpr int kUidRole = Qt::UserRole + 1;
}

SearchView::SearchView(QList<SearchHit> index, std::function<void(const SearchHit&)> open,
                       std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), open_(std::move(open)), dismiss_(std::move(dismiss)) {
  state_.index = std::move(index);
  setObjectName(QStringLiteral("search"));
  // Set before the field's font is chosen, because that reads width(): 640 less two text margins
  // of 14 and 8 more leaves 604 pixels for the prompt.
  setFixedSize(640, 420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("search.query"));
  field_->setAccessibleName(QStringLiteral("Recherche globale"));
  field_->setFrame(false);
  field_->setPlaceholderText(QString::fromUtf8("Cherche un projet, un bug, un run, un automatisme, une release, une carte…"));
  field_->setTextMargins(14, 14, 14, 14);
  // Large, but never so large that the prompt is cut at the palette's width.
  field_->setFont(fittingFont(TextStyle::title3, TextStyle::body, field_->placeholderText(), width() - 2 * 14 - 8));
  field_->installEventFilter(this);
  layout->addWidget(field_);
  layout->addWidget(divider(this));

  // refresh() picks pages by number, so the order in which they are added matters: 0 is the
  // prompt, 1 the no-result line, 2 the list.
  results_ = new QStackedWidget(this);
  results_->setObjectName(QStringLiteral("search.results"));
  auto* emptyPage = new QWidget(results_);
  auto* emptyLayout = new QVBoxLayout(emptyPage);
  emptyLayout->addStretch(1);
  auto* glass = new QLabel(emptyPage);
  Icons::set(glass, QStringLiteral("magnifyingglass"), 40, Tint::secondary);
  glass->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(glass);
  auto* title = Label::make(QStringLiteral("Recherche globale"), emptyPage, {.text = TextStyle::title3, .weight = QFont::Bold});
  title->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(title);
  empty_ = new Label({}, emptyPage);
  empty_->setObjectName(QStringLiteral("search.empty"));
  empty_->setAlignment(Qt::AlignCenter);
  Tint::set(empty_, Tint::secondary);
  emptyLayout->addWidget(empty_);
  emptyLayout->addStretch(1);
  results_->addWidget(emptyPage);

  none_ = new Label({}, results_);
  none_->setObjectName(QStringLiteral("search.none"));
  none_->setAlignment(Qt::AlignCenter);
  none_->setWordWrap(true);
  results_->addWidget(none_);

  list_ = new QListWidget(results_);
  list_->setObjectName(QStringLiteral("search.list"));
  list_->setAccessibleName(QString::fromUtf8("Résultats"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  list_->installEventFilter(this);
  Selection::follow(list_);
  results_->addWidget(list_);
  layout->addWidget(results_, 1);

  // textEdited fires for the user's typing only; a setText() on the field would not reach the
  // state.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    state_.setQuery(text);
    refresh();
  });
  // Carries a click or the list's own arrow keys back into the state, so that Return opens the row
  // shown as current.
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (filling_ || !item) return;
    state_.selected = item->data(kUidRole).toString();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const QString uid = item->data(kUidRole).toString();
    // The item holds only the uid, so the hit itself is found again among the current hits.
    for (const SearchHit& hit : state_.hits())
      if (hit.uid() == uid) return openHit(hit);
  });
  refresh();
}

void SearchView::setIndex(QList<SearchHit> index) {
  state_.index = std::move(index);
  refresh();
}

// Focus goes to the field at each showing, so typing and the arrow keys work at once.
void SearchView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  field_->setFocus();
}

void SearchView::refresh() {
  // A query of spaces alone counts as blank and shows the size of the index instead of searching.
  if (state_.blank()) {
    empty_->setText(SearchState::emptyLine(state_.index.size()));
    results_->setCurrentIndex(0);
    return;
  }
  const QList<SearchHit> found = state_.hits();
  if (found.isEmpty()) {
    none_->setText(QString::fromUtf8("Aucun résultat pour « ") + state_.query + QString::fromUtf8(" »"));
    results_->setCurrentIndex(1);
    return;
  }
  // Clearing the list and setting its current item can emit currentItemChanged; the flag keeps
  // those signals from overwriting the selection being restored below.
  filling_ = true;
  list_->clear();
  for (const SearchHit& hit : found) {
    auto* item = new QListWidgetItem(list_);
    item->setData(kUidRole, hit.uid());
    item->setSizeHint(QSize(0, 30));
    auto* row = new QWidget(list_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 2, 10, 2);
    auto* icon = new QLabel(row);
    Selection::secondarySymbol(icon, SearchHit::icon(hit.kind), 16);
    h->addWidget(icon);
    QLabel* title = new Label(hit.title, row);
    Selection::primary(title);
    h->addWidget(title);
    h->addStretch(1);
    QLabel* detail = new Label(hit.detail, row);
    Selection::secondary(detail);
    h->addWidget(detail);
    QLabel* kind = Label::make(rawValue(hit.kind), row, {.text = TextStyle::caption});
    kind->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // One column for every kind, as wide as the widest kind's name.
    int kindWidth = 0;
    for (SearchHit::Kind k : SearchHit::allCases())
      kindWidth = std::max(kindWidth, kind->fontMetrics().horizontalAdvance(rawValue(k)));
    kind->setFixedWidth(kindWidth + 4);
    Selection::secondary(kind);
    h->addWidget(kind);
    // Lets clicks pass through the row's widget to the list beneath, which needs them to select an
    // item and to report a double click.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    list_->setItemWidget(item, row);
    if (state_.selected && hit.uid() == *state_.selected) list_->setCurrentItem(item);
  }
  filling_ = false;
  results_->setCurrentIndex(2);
}

void SearchView::choose() {
  if (const auto hit = state_.choose()) openHit(*hit);
}

void SearchView::move(int step) {
  state_.move(step);
  refresh();
}

// The view must outlive the dismiss_ call, since open_ is read from it afterwards. Either callback
// may be empty.
void SearchView::openHit(const SearchHit& hit) {
  if (dismiss_) dismiss_();
  if (open_) open_(hit);
}

// Return is taken from both the field and the list, but the arrows only from the field: the list
// moves by itself and reports through currentItemChanged. Returning true stops the key from
// reaching the widget as well.
bool SearchView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      choose();
      return true;
    }
    if (watched == field_ && key->key() == Qt::Key_Down) {
      move(1);
      return true;
    }
    if (watched == field_ && key->key() == Qt::Key_Up) {
      move(-1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace veldin
