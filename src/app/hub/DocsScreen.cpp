/*
 * Shows the documentation notes as a tree of folders beside the chosen note, for every product or
 * for one. Each screen owns a model, a list and a detail pane. The model's changed() makes the
 * list rebuild its rows, while the screen looks the selected id up in the model's folders and
 * hands the note found to the detail. A choice in the list takes the same path through
 * selectedChanged(). Loading starts when a screen is shown, and again when the session signs in or
 * out once it has been shown.
 */
#include "app/hub/DocsScreen.h"

#include "app/services/TessaretSession.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Look.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Placeholder.h"
#include "app/widgets/Tint.h"
#include "core/local/Shortcuts.h"
#include "kit/QimLink.h"
#include "kit/QimRef.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QToolButton>

#include <stdexcept>

namespace veldin {

namespace {

constexpr int kNoteRole = Qt::UserRole + 1;
constexpr int kFolderRole = Qt::UserRole + 2;

// Which row of the notes an item is, the same across rebuilds: a note by its id, a folder's
// title by the folder's; none for the "nothing yet" line.
QString rowKey(const QTreeWidgetItem* item) {
  if (!item) return {};
  // The letter keeps the two kinds of id apart: note 12 gives "n12" and folder 12 gives "f12", so
  // a folder can't be taken for a note with the same number.
  if (const QVariant note = item->data(0, kNoteRole); note.isValid()) return QStringLiteral("n") + note.toString();
  if (const QVariant folder = item->data(0, kFolderRole); folder.isValid())
    return QStringLiteral("f") + folder.toString();
  return {};
}

// Looks only at the children of the top-level rows, where render() puts the notes. Null when there
// is no id or when no row carries it, which happens before the first load or after the note has
// gone.
QTreeWidgetItem* noteRow(QTreeWidget* tree, std::optional<qint64> id) {
  if (!id) return nullptr;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* section = tree->topLevelItem(i);
    for (int j = 0; j < section->childCount(); ++j)
      if (section->child(j)->data(0, kNoteRole) == QVariant(*id)) return section->child(j);
  }
  return nullptr;
}

bool isWeb(const QUrl& url) {
  return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QLabel* rich(const QString& html, const std::function<void(const QUrl&)>& open) {
  auto* label = new Label;
  label->setTextFormat(Qt::RichText);
  // Rich text takes its link colour when it is parsed: the links are written in the look's link
  // colour, again when the look changes. Outside text is escaped, so "<a href=" is only ours.
  Tint::follow(label, [label, html](const Look& look) {
    // Each change of look starts again from the captured html, not from the label's text: once
    // coloured, that text no longer holds the plain anchor opening searched for here, and the old
    // colour would stay.
    const QString link = look.link.name();
    label->setText(QString(html).replace(QStringLiteral("<a href="),
                                         QStringLiteral("<a style=\"color: %1\" href=").arg(link)));
  });
  label->setWordWrap(true);
  // A Tab stop only for its links (the label shows the one the keyboard is on); a text without
  // one is selected with the mouse alone, or Tab would rest on it with nothing to show.
  label->setTextInteractionFlags(html.contains(QStringLiteral("<a href=")) ? Qt::TextBrowserInteraction
                                                                            : Qt::TextSelectableByMouse);
  // QLabel would otherwise open the link by itself and not emit linkActivated, and the open
  // function given by the caller would never run.
  label->setOpenExternalLinks(false);
  QObject::connect(label, &QLabel::linkActivated, label, [open](const QString& link) {
    const QUrl url(link);
    if (isWeb(url) && open) open(url);
  });
  return label;
}

// Returns a copy, so the detail pane keeps a whole note of its own when a reload replaces the
// model's folders. None when the id is absent from them.
std::optional<DocNote> findNote(const QList<DocFolder>& folders, std::optional<qint64> id) {
  if (!id) return std::nullopt;
  for (const DocFolder& f : folders)
    for (const DocNote& n : f.notes)
      if (n.id == *id) return n;
  return std::nullopt;
}

// Runs in DocDetail's initialiser list, so a missing opener throws before any of the pane's
// widgets are made. Only the beep has a fallback.
DocDetail::Services withDefaults(DocDetail::Services s) {
  // The openers come from the window's composition: a detail made without them fails at once.
  if (!s.openApp || !s.openLink) throw std::logic_error("DocDetail: no openApp or openLink");
  if (!s.beep) s.beep = [] { QApplication::beep(); };
  return s;
}

}  // namespace

namespace DocView {

QString html(const QList<DocSpan>& spans) {
  QString out;
  for (const DocSpan& s : spans) {
    // Escaping comes first: done after the line breaks or the style tags, it would turn them into
    // visible text. The tags are then wrapped from the inside out, code innermost and the link
    // outermost.
    QString piece = s.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
    if (s.code) piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
    if (s.strong) piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
    if (s.emphasis) piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
    if (s.strikethrough) piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
    // A link with another scheme leaves its text in place without an anchor. The address is
    // encoded, then escaped, so that a quote in it can't end the attribute. rich() searches for
    // this exact anchor opening to colour links and to make them reachable by keyboard: change
    // both together.
    if (s.link && isWeb(*s.link))
      piece = QStringLiteral("<a href=\"") + s.link->toString(QUrl::FullyEncoded).toHtmlEscaped() +
              QStringLiteral("\">") + piece + QStringLiteral("</a>");
    out += piece;
  }
  return out;
}

std::optional<QString> byline(const DocNote& note) {
  // An empty author counts as none, and then the date isn't shown either.
  if (!note.modifiedBy || note.modifiedBy->isEmpty()) return std::nullopt;
  QString line = QStringLiteral("Modifiée par ") + *note.modifiedBy;
  // The first ten characters are the day of an ISO date: "2026-03-01T09:15:00Z" gives
  // "2026-03-01". A shorter text is kept whole.
  if (note.modified) line += QStringLiteral(" le ") + note.modified->left(10);
  return line;
}

}  // namespace DocView

// --- Note ------------------------------------------------------------------------------------

DocDetail::DocDetail(Services services, QWidget* parent) : QWidget(parent), services_(withDefaults(std::move(services))) {
  setObjectName(QStringLiteral("docDetail"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 8, 8, 0);
  bar->addStretch();
  open_ = new QPushButton(QStringLiteral("Ouvrir dans Wesk"));
  Icons::set(open_, QStringLiteral("square.and.pencil"));
  open_->setObjectName(QStringLiteral("openInWesk"));
  open_->setAccessibleName(open_->text());
  open_->setToolTip(QStringLiteral("La documentation se modifie dans Wesk"));
  connect(open_, &QPushButton::clicked, this, &DocDetail::openInWesk);
  bar->addWidget(open_);
  outer->addLayout(bar);
  stack_ = new QStackedWidget;
  auto* empty = new Placeholder(QStringLiteral("Choisis une note"), QStringLiteral("doc.text"));
  empty->setObjectName(QStringLiteral("docEmpty"));
  // This is page 0 and the scroll area below is page 1; render() chooses between them by number,
  // so the order of the two additions matters.
  stack_->addWidget(empty);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the note's texts
  page_ = new QWidget;
  page_->setObjectName(QStringLiteral("docPage"));
  page_->setMaximumWidth(720);
  column_ = new QVBoxLayout(page_);
  column_->setContentsMargins(20, 20, 20, 20);
  column_->setSpacing(10);
  scroll->setWidget(page_);
  stack_->addWidget(scroll);
  outer->addWidget(stack_, 1);
  render();
}

void DocDetail::setNote(std::optional<DocNote> note) {
  // The screens call this on each change of the model as well as on each selection. Leaving an
  // equal note alone keeps the page, its scroll position and any text selected in it through a
  // reload that brought nothing new.
  if (note == note_) return;
  note_ = std::move(note);
  render();
}

void DocDetail::openInWesk() {
  if (!note_) return;
  const auto ref = qim::QimRef::parse(note_->ref());
  // A reference that doesn't parse stops the test before openApp is called; a false answer from
  // openApp ends in the same beep.
  if (!ref || !services_.openApp(qim::QimLink::url(*ref))) services_.beep();
}

void DocDetail::render() {
  open_->setVisible(bool(note_));
  Layouts::clear(column_);
  if (!note_) {
    stack_->setCurrentIndex(0);
    return;
  }
  stack_->setCurrentIndex(1);
  auto* title = Label::make(note_->title, nullptr,
                            {.text = TextStyle::title2, .weight = QFont::Bold, .wrap = true, .selectable = true});
  title->setObjectName(QStringLiteral("docTitle"));
  column_->addWidget(title);
  if (const auto by = DocView::byline(*note_)) {
    auto* line = Label::make(*by, nullptr,
                             {.text = TextStyle::caption, .tint = Tint::secondary,
                              .name = QStringLiteral("docByline")});
    column_->addWidget(line);
  }
  // Blocks give the page its structure, one widget or row each, and spans give the styling inside
  // a block. Each block's text goes through DocView::html() before it reaches a rich text label.
  for (const DocBlock& b : DocMarkdown::blocks(note_->content)) {
    const QString text = DocView::html(DocMarkdown::spans(b.text));
    switch (b.kind) {
      case DocBlock::Kind::heading: {
        auto* h = rich(text, services_.openLink);
        h->setFont(b.level <= 3 ? styleFont(TextStyle::title3, QFont::Bold) : styleFont(TextStyle::headline));
        h->setProperty("level", qint64(b.level));
        // Added to the label's own margins, which keep the room for accents.
        h->setContentsMargins(0, 6, 0, 0);
        column_->addWidget(h);
        break;
      }
      case DocBlock::Kind::item: {
        auto* row = new QHBoxLayout;
        // 18 pixels for each level: an item at depth 0 starts at the left edge, one at depth 2 at
        // 36. The marker is aligned to the top so that it stays beside the first line when the
        // text wraps.
        row->setContentsMargins(int(18 * b.depth), 0, 0, 0);
        row->setSpacing(6);
        auto* marker = Label::make(b.marker, nullptr, {.tint = Tint::secondary});
        row->addWidget(marker, 0, Qt::AlignTop);
        row->addWidget(rich(text, services_.openLink), 1);
        column_->addLayout(row);
        break;
      }
      case DocBlock::Kind::paragraph:
        column_->addWidget(rich(text, services_.openLink));
        break;
    }
  }
  // Takes the height left over, or a short note's blocks would be spread down the page.
  column_->addStretch();
}

// --- List ------------------------------------------------------------------------------------

DocsList::DocsList(DocsModel* model, bool showEmpty, QWidget* parent)
    : QWidget(parent), model_(model), showEmpty_(showEmpty) {
  setObjectName(QStringLiteral("docsList"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(ListPane::offEdges());
  stack_ = new QStackedWidget;
  state_ = new Placeholder;
  state_->setObjectName(QStringLiteral("docsState"));
  QPushButton* signIn = state_->button(QStringLiteral("Se connecter avec Tessaret"), QStringLiteral("docsSignIn"));
  connect(signIn, &QPushButton::clicked, this, [this] {
    if (model_) model_->session()->start();
  });
  // Page 0 holds the messages and page 1, added below, the tree; render() switches between them by
  // these numbers.
  stack_->addWidget(state_);
  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("docsTree"));
  tree_->setAccessibleName(QStringLiteral("Notes"));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  tree_->setItemDelegate(new ListPane::SpacedRows(tree_));
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Passes on only a user's move to a note. Changes made by the code run under syncing_,
    // clearing the tree gives no item, and folder titles have no note id; in these cases the last
    // selection stands.
    if (syncing_ || !item || !item->data(0, kNoteRole).isValid()) return;
    selected_ = item->data(0, kNoteRole).toLongLong();
    emit selectedChanged();
  });
  stack_->addWidget(tree_);
  outer->addWidget(stack_);
  connect(model_, &DocsModel::changed, this, &DocsList::render);
  render();
}

void DocsList::setSelected(std::optional<qint64> id) {
  if (id == selected_) return;
  // Set even when no row has this id yet: render() looks for it when it next fills the tree.
  selected_ = id;
  // The note chosen from outside becomes the current row.
  syncing_ = true;
  if (QTreeWidgetItem* row = noteRow(tree_, selected_)) {
    tree_->setCurrentItem(row);
  } else {
    tree_->setCurrentItem(nullptr);
    tree_->clearSelection();
  }
  syncing_ = false;
  emit selectedChanged();
}

void DocsList::render() {
  if (!model_) return;
  const QString book = QStringLiteral("book.closed");
  // The button shown or hidden once: hidden on the way, it would send its focus elsewhere.
  auto state = [&](const QString& title, const QString& description = {}, bool button = false) {
    state_->show(book, title, description);
    state_->setButtonVisible(button);
    stack_->setCurrentIndex(0);
  };
  // The order of these tests matters: a failed load is also a loaded one, so the note has to be
  // looked at before the folders. loaded() stays true after the first finished load, so the busy
  // page doesn't come back during a reload. These early returns leave the tree's rows in place
  // behind page 0, ready for the next filling to restore from.
  if (model_->needsSignIn()) {
    state(QStringLiteral("Documentation"),
          QStringLiteral("Connecte Veldin à Tessaret pour lire la documentation de chaque produit."), true);
    return;
  }
  if (model_->note()) {
    state(*model_->note());
    return;
  }
  if (!model_->loaded()) {
    state_->showBusy();
    stack_->setCurrentIndex(0);
    return;
  }
  const QList<DocFolder>& folders = model_->folders();
  // When no folder has a note, the message replaces the whole tree, even in a list made to show
  // empty folders.
  const bool any = std::any_of(folders.begin(), folders.end(), [](const DocFolder& f) { return !f.notes.isEmpty(); });
  if (!any) {
    state(QStringLiteral("Pas encore de documentation"),
          QStringLiteral("Écris-la dans Wesk, coffre « Documentation », dossier du produit."));
    return;
  }
  stack_->setCurrentIndex(1);
  // A reload builds the rows again: the current row, the chosen one, the folded folders and the
  // scroll position stay where the user left them (rows known by their note or folder).
  const bool again = tree_->topLevelItemCount() > 0;
  const QString wasCurrent = rowKey(tree_->currentItem());
  QSet<QString> wasChosen;
  for (const QTreeWidgetItem* item : tree_->selectedItems()) wasChosen.insert(rowKey(item));
  QSet<QString> folded;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i)
    if (!tree_->topLevelItem(i)->isExpanded()) folded.insert(rowKey(tree_->topLevelItem(i)));
  const int scroll = tree_->verticalScrollBar()->value();
  // Clearing and refilling moves the current row, which must not pass for a choice made by the
  // user.
  syncing_ = true;
  tree_->clear();
  QTreeWidgetItem* current = nullptr;
  QTreeWidgetItem* keptCurrent = nullptr;
  QList<QTreeWidgetItem*> chosen;
  auto remember = [&](QTreeWidgetItem* item) {
    const QString key = rowKey(item);
    // An empty key has to be skipped: wasCurrent is empty as well when no row was current, and the
    // two would match.
    if (key.isEmpty()) return;
    if (key == wasCurrent) keptCurrent = item;
    if (wasChosen.contains(key)) chosen << item;
  };
  for (const DocFolder& f : folders) {
    if (f.notes.isEmpty() && !showEmpty_) continue;
    auto* section = new QTreeWidgetItem(tree_, {f.title});
    // The role is set before remember(), which reads it through rowKey(); the note rows below keep
    // the same order.
    section->setData(0, kFolderRole, f.id);
    remember(section);
    // Enabled but not selectable: a folder's title can be folded, never chosen like a note.
    section->setFlags(Qt::ItemIsEnabled);
    QFont bold = section->font(0);
    bold.setBold(true);
    section->setFont(0, bold);
    if (f.notes.isEmpty()) {
      auto* nothing = new QTreeWidgetItem(section, {QStringLiteral("Rien pour l’instant")});
      // No brush of its own: the view draws it in its disabled text colour, which follows the look.
      nothing->setFlags(Qt::NoItemFlags);
    }
    for (const DocNote& n : f.notes) {
      auto* row = new QTreeWidgetItem(section, {n.title});
      row->setData(0, kNoteRole, n.id);
      remember(row);
      if (selected_ && *selected_ == n.id) current = row;
    }
  }
  // New rows start folded, so each section is opened here unless its key was among the folded
  // ones. On the first filling that set is empty and everything opens.
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* section = tree_->topLevelItem(i);
    section->setExpanded(!folded.contains(rowKey(section)));
  }
  if (again && keptCurrent) {
    // NoUpdate moves the current row without touching the selection, which the next line restores
    // row by row. If the old current row is gone, or on the first filling, the row of selected_ is
    // taken instead, when there is one.
    tree_->selectionModel()->setCurrentIndex(tree_->indexFromItem(keptCurrent), QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : chosen) item->setSelected(true);
  } else if (current) {
    tree_->setCurrentItem(current);
  }
  if (again) {
    // Laid out first, or the scroll bar's range is still the empty list's.
    tree_->doItemsLayout();
    // The scroll bar limits the value to its range, so a list that became shorter stops at its
    // end.
    tree_->verticalScrollBar()->setValue(scroll);
  }
  syncing_ = false;
}

// --- Screens ---------------------------------------------------------------------------------

namespace {

QSplitter* split(QWidget* owner, DocsList* list, DocDetail* detail, int listMin, int listIdeal, int detailMin) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* s = new QSplitter(Qt::Horizontal, owner);
  list->setMinimumWidth(listMin);
  detail->setMinimumWidth(detailMin);
  s->addWidget(list);
  s->addWidget(detail);
  // Only the detail has a stretch factor, so a wider window gives the extra width to the note and
  // not to the list. The sizes below are starting widths, which the splitter adapts to the room it
  // has.
  s->setStretchFactor(1, 1);
  s->setSizes({listIdeal, 700});
  layout->addWidget(s);
  return s;
}

}  // namespace

DocsScreen::DocsScreen(DocsModel::Services services, DocDetail::Services detail, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("docsScreen"));
  setAccessibleName(QStringLiteral("Documentation"));
  model_ = new DocsModel(std::move(services), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = Layouts::bar({8, 8, 8, 0});
  bar->addWidget(screenTitle(QStringLiteral("Documentation"), this, QStringLiteral("docs.title")));
  bar->addStretch();
  // Ctrl+R is the main window's (one shortcut per key, handed to the screen on display).
  QToolButton* refresh = refreshButton(this, QStringLiteral("refreshDocs"), Shortcuts::refreshDocs);
  connect(refresh, &QToolButton::clicked, this, [this] { this->refresh(); });
  bar->addWidget(refresh);
  outer->addLayout(bar);
  auto* body = new QWidget;
  list_ = new DocsList(model_, true);
  detail_ = new DocDetail(std::move(detail));
  split(body, list_, detail_, 220, 260, 360);
  outer->addWidget(body, 1);
  connect(list_, &DocsList::selectedChanged, this, &DocsScreen::showSelected);
  // A reload may bring a new text for the selected note, or drop the note: looking it up again
  // refreshes the pane or empties it.
  connect(model_, &DocsModel::changed, this, &DocsScreen::showSelected);
  connect(model_->session(), &TessaretSession::signedInChanged, this, [this] {
    // Nothing is fetched for a screen never displayed. shown_ isn't reset on hiding, so a screen
    // seen once follows the session from then on.
    if (shown_) this->refresh();
  });
}

QCoro::Task<void> DocsScreen::refresh() { return model_->load(std::nullopt); }

void DocsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each time the screen comes back, joining a load under way.
  shown_ = true;
  // Only this path joins a load under way. The refresh button starts another in any case, and the
  // model then discards the results of the earlier one.
  if (!model_->loading()) refresh();
}

void DocsScreen::showSelected() { detail_->setNote(findNote(model_->folders(), list_->selected())); }

ProductDocsView::ProductDocsView(Project project, DocsModel::Services services, DocDetail::Services detail,
                                 QWidget* parent)
    : QWidget(parent), project_(std::move(project)) {
  setObjectName(QStringLiteral("productDocs"));
  model_ = new DocsModel(std::move(services), this);
  list_ = new DocsList(model_, false);
  detail_ = new DocDetail(std::move(detail));
  split(this, list_, detail_, 200, 240, 320);
  connect(list_, &DocsList::selectedChanged, this, &ProductDocsView::showSelected);
  connect(model_, &DocsModel::changed, this, &ProductDocsView::showSelected);
  connect(model_->session(), &TessaretSession::signedInChanged, this, [this] {
    if (shown_) load();
  });
}

QCoro::Task<void> ProductDocsView::load() {
  QPointer<ProductDocsView> self(this);
  co_await model_->load(project_);
  // A note already chosen, by the user or by an earlier load, is kept. The view may have been
  // closed during the wait, hence the test of self before any member is read.
  if (!self || list_->selected()) co_return;
  const QList<DocFolder>& folders = model_->folders();
  // By now the model has emitted changed() for a finished load, so the list has its rows and
  // setSelected() finds the one to make current. No folder, or a first folder without notes,
  // leaves the detail on its empty page.
  if (!folders.isEmpty() && !folders.first().notes.isEmpty()) list_->setSelected(folders.first().notes.first().id);
}

void ProductDocsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shown_ = true;
  // When a load is already running, it was started by load() above and will choose the first note
  // itself.
  if (!model_->loading()) load();
}

void ProductDocsView::showSelected() { detail_->setNote(findNote(model_->folders(), list_->selected())); }

}  // namespace veldin
