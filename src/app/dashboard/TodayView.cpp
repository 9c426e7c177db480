/*
 * Shows the waiting items as a list of row widgets and turns clicks and keys into decisions.
 * Signals from Today and its list model lead to the refresh methods, which draw again from Today's
 * present values, and a row's button looks its item up by identifier when clicked. Approvals,
 * refusals and resolutions end in Today::perform(), the last two after a question or a sheet; a
 * failed run goes to the openRun service. The choice travels both ways between the list and Today,
 * and the flags syncing_ and removing_ stop changes the user did not make from being sent back.
 */
#include "app/dashboard/TodayView.h"

#include "app/widgets/Layouts.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/ListPane.h"
#include "app/widgets/Look.h"
#include "app/widgets/Placeholder.h"
#include "core/base/Async.h"
#include "core/base/Fr.h"
#include "core/base/Text.h"
#include "core/hub/Docs.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimeZone>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace veldin {

namespace {

// Rows and the notice change with the platform's default animation: 0.35 s, eased both ways.
constexpr int kMotionMs = 350;

// A row or a notice that arrives fades in.
void fadeIn(QWidget* w) {
  auto* effect = new QGraphicsOpacityEffect(w);
  // Set before the animation starts, so the widget is not drawn at full strength first. The
  // animation is a child of the effect: giving the widget another effect deletes this one and its
  // animation with it.
  effect->setOpacity(0);
  w->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", effect);
  fade->setObjectName(QStringLiteral("fadeIn"));
  fade->setDuration(kMotionMs);
  fade->setEasingCurve(QEasingCurve::InOutQuad);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  // Once in, the widget is drawn without the effect again.
  QObject::connect(fade, &QAbstractAnimation::finished, w, [w, effect] {
    // Taking the effect off deletes it along with the animation that is still emitting this
    // signal, so that waits for the event loop. The comparison leaves alone an effect that has
    // since replaced this one.
    if (w->graphicsEffect() == effect) QMetaObject::invokeMethod(w, [w] { w->setGraphicsEffect(nullptr); }, Qt::QueuedConnection);
  });
  fade->start();
}

// The key names of a hint: the Mac's symbols there, this platform's words elsewhere.
QString keys(const char* mac, const char* other) {
#if defined(Q_OS_MACOS)
  Q_UNUSED(other);
  return QString::fromUtf8(mac);
#else
  Q_UNUSED(mac);
  return QString::fromUtf8(other);
#endif
}

QString quoted(const QString& title) { return QString::fromUtf8("« ") + title + QString::fromUtf8(" »"); }

QColor kindColor(AttentionItem::Kind kind, const Look& look) {
  switch (kind) {
    case AttentionItem::Kind::approval: return look.orange;
    case AttentionItem::Kind::escalation: return look.purple;
    case AttentionItem::Kind::failedRun: return look.red;
  }
  // Reached only for a value outside the enumeration.
  return look.secondary;
}

QLabel* iconLabel(const QString& icon, int size, QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(Icons::icon(icon).pixmap(size, size));
  // A pixmap does not tell which icon it came from, so the name is kept as a property. setIcon()
  // compares against it and skips the drawing when the icon is the same.
  label->setProperty("icon", icon);
  return label;
}

void setIcon(QLabel* label, const QString& icon, int size) {
  if (label->property("icon").toString() == icon) return;
  label->setPixmap(Icons::icon(icon).pixmap(size, size));
  label->setProperty("icon", icon);
}

// Rows sized to the widget set on them.
class RowDelegate final : public QStyledItemDelegate {
 public:
  // The view is also the parent, so it deletes the delegate and view_ stays valid for the
  // delegate's life.
  explicit RowDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (QWidget* w = view_->indexWidget(index)) {
      const int width = view_->viewport()->width() - 1;
      // Wrapped labels grow taller as the row gets narrower, so the height is asked for at the
      // actual width. A row that has no widget yet gets the default size below; refreshRows() lays
      // the list out again once the widgets are set.
      const int height = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
      return {width, height};
    }
    return QStyledItemDelegate::sizeHint(option, index);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The selection plate only; the row widget draws the texts.
    ListPane::paintChosen(painter, option);
    // The row the keyboard is on, which Ctrl+Return and Delete act on, gets the frame.
    if (Focus::shows(option)) Focus::paintRing(*painter, QRectF(option.rect), option.widget);
  }

 private:
  QListView* view_;
};

// The list of what waits: a row is chosen only by the user (or moved on by a decision); the arrow
// keys choose one, which Ctrl+Return and Delete act on.
using RowList = ListPane::ChosenByUser;

}  // namespace

// ---- ResolveSheet -------------------------------------------------------------------------

ResolveSheet::ResolveSheet(AttentionItem item, std::function<bool(const QString&)> resolve,
                           std::function<void(const QUrl&)> openLink, QWidget* parent)
    : QDialog(parent), item_(std::move(item)), resolve_(std::move(resolve)), openLink_(std::move(openLink)) {
  setObjectName(QStringLiteral("resolve"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(QString::fromUtf8("Résoudre"));
  setAccessibleName(QString::fromUtf8("Résoudre ") + quoted(item_.title));
  setFixedWidth(520);
  // Colours are taken from the parent when there is one, as the sheet itself is still being built.
  const Look look = Look::of(parent ? parent : this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);

  layout->addWidget(Label::make(
      QString::fromUtf8("Résoudre ") + quoted(item_.title), this,
      {.text = TextStyle::title3, .weight = QFont::Bold, .name = QStringLiteral("resolve.title"), .wrap = true}));
  if (!item_.detail.isEmpty())
    layout->addWidget(Label::make(item_.detail, this,
                                  {.tint = Tint::secondary, .name = QStringLiteral("resolve.detail"), .wrap = true}));
  if (!item_.body.isEmpty()) {
    // An empty body leaves document_ null, which hasDocument() and documentText() test.
    document_ = new QTextBrowser(this);
    document_->setObjectName(QStringLiteral("resolve.document"));
    document_->setAccessibleName(QStringLiteral("Document"));
    // Links open on click only, http(s) only, through the desktop's opener; nothing remote loads.
    document_->setOpenLinks(false);
    document_->setOpenExternalLinks(false);
    document_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    document_->setFrameShape(QFrame::NoFrame);
    document_->setStyleSheet(QStringLiteral("QTextBrowser { background: %1; border-radius: 6px; padding: 8px; }")
                                 .arg(withAlpha(look.quaternary, 0.5).name(QColor::HexArgb)));
    QTextCursor cursor(document_->document());
    // Each line is parsed alone and its spans are inserted as formatted text, not as HTML, so tags
    // in the body show as they are written.
    const QStringList lines = item_.body.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      // The break goes before each line but the first, so three lines give two breaks and no empty
      // line at the end.
      if (i > 0) cursor.insertText(QStringLiteral("\n"));
      for (const DocSpan& span : DocMarkdown::spans(lines.at(i))) {
        // A new format for each span keeps bold or a link from running on into the next one.
        QTextCharFormat f;
        if (span.strong) f.setFontWeight(QFont::Bold);
        if (span.emphasis) f.setFontItalic(true);
        if (span.strikethrough) f.setFontStrikeOut(true);
        if (span.code) f.setFontFamilies({QStringLiteral("monospace")});
        if (span.link) {
          f.setAnchor(true);
          f.setAnchorHref(span.link->toString(QUrl::FullyEncoded));
          f.setFontUnderline(true);
          f.setForeground(look.link);
        }
        cursor.insertText(span.text, f);
      }
    }
    connect(document_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
      const QString scheme = url.scheme().toLower();
      // A link with another scheme does nothing. openLink_ is called without a test because the
      // TodayView constructor refuses an empty one.
      if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) openLink_(url);
    });
    // As high as the text at the sheet's width, 220 at most; read from the top.
    document_->document()->setTextWidth(520 - 40 - 16 - document_->verticalScrollBar()->sizeHint().width());
    // The text width is 520 less 40 for the sheet's margins, 16 for the padding and the scroll
    // bar: 450 with a bar of 14. The 16 added here is the padding above and below. Text 100 high
    // gives 116, text 10 high gives 26 and is raised to 40, and text 400 high gives 416 and is cut
    // to 220, where it scrolls.
    const int wanted = int(document_->document()->size().height()) + 16;
    document_->setFixedHeight(std::clamp(wanted, 40, 220));
    document_->moveCursor(QTextCursor::Start);
    Focus::frame(document_);
    layout->addWidget(document_);
  }
  layout->addWidget(Label::make(QString::fromUtf8("Ce que tu as décidé"), this,
                                {.text = TextStyle::headline, .name = QStringLiteral("resolve.decided")}));
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("resolve.notes"));
  editor_->setAccessibleName(QString::fromUtf8("Ce que tu as décidé"));
  editor_->setMinimumHeight(100);
  // Tab goes on to the buttons rather than writing a tab in the notes.
  editor_->setTabChangesFocus(true);
  editor_->setFont(styleFont(TextStyle::body));
  editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; }")
                             .arg(look.quaternary.name()));
  // Its border from the style sheet leaves out the style's focus frame: drawn as on the document.
  Focus::frame(editor_);
  layout->addWidget(editor_);
  problem_ = Label::make({}, this, {.tint = Tint::red, .name = QStringLiteral("resolve.problem"), .wrap = true});
  problem_->hide();
  layout->addWidget(problem_);

  auto* buttons = Layouts::bar({});
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
  cancel->setObjectName(QStringLiteral("resolve.cancel"));
  cancel->setAccessibleName(QStringLiteral("Annuler"));
  // Buttons in a dialog are auto-default unless told otherwise, and such a button becomes the
  // default while it has the focus. Turning that off leaves the default to the button that
  // resolves.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  done_ = new QPushButton(QStringLiteral("Marquer comme résolue"), this);
  done_->setObjectName(QStringLiteral("resolve.done"));
  done_->setAccessibleName(QStringLiteral("Marquer comme résolue"));
  done_->setDefault(true);
  done_->setToolTip(keys("⌘⏎", "Ctrl+Entrée"));
  connect(done_, &QPushButton::clicked, this, &ResolveSheet::submit);
  buttons->addWidget(done_);
  layout->addLayout(buttons);
  // Return writes a line in the notes; Ctrl+Return is the sheet's default action.
  auto* submitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
  connect(submitKey, &QShortcut::activated, this, [this] {
    // The shortcut does not go through the button, so it has to respect the disabled state itself.
    if (done_->isEnabled()) submit();
  });
  connect(editor_, &QPlainTextEdit::textChanged, this, &ResolveSheet::refresh);
  // The notes start empty, so this first call disables the button before the sheet is shown.
  refresh();
  // What the sheet asks for: typing goes to the notes, not to the document above them.
  editor_->setFocus(Qt::OtherFocusReason);
}

QString ResolveSheet::notes() const { return editor_->toPlainText(); }
bool ResolveSheet::hasDocument() const { return document_ != nullptr; }
QString ResolveSheet::documentText() const { return document_ ? document_->toPlainText() : QString(); }

void ResolveSheet::refresh() { done_->setEnabled(!Text::isBlank(notes())); }

void ResolveSheet::submit() {
  // Repeats the test behind the button's state, so blank notes do not reach resolve_ whichever way
  // submit() is called.
  if (Text::isBlank(notes())) return;
  // True means the decision was handed over, not that Orvo accepted it; the outcome comes later as
  // a notice in the view. On false, or with no callback, the sheet stays open with the notes in
  // place.
  if (resolve_ && resolve_(notes())) {
    accept();
    return;
  }
  problem_->setText(QString::fromUtf8("Cette escalade n’est plus en attente dans Orvo : tes notes restent ici."));
  problem_->show();
}

// ---- TodayView ----------------------------------------------------------------------------

QString TodayView::hint() {
  return keys("⌘⏎", "Ctrl+Entrée") + QString::fromUtf8(" approuve (ou ouvre) la ligne choisie · ") +
         keys("⌫", "Suppr") + QString::fromUtf8(" refuse, après confirmation. Tout passe par Orvo.");
}

TodayView::TodayView(Today& today, Services services, QWidget* parent)
    : QWidget(parent), today_(today), services_(std::move(services)) {
  // Refused here at construction, rather than failing later when a link in a sheet is clicked.
  if (!services_.openLink) throw std::logic_error("TodayView: no openLink");
  setObjectName(QStringLiteral("today"));
  setAccessibleName(QStringLiteral("Approbations"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = Layouts::bar({16, 10, 16, 10});
  header->addWidget(screenTitle(QStringLiteral("Approbations"), this, QStringLiteral("today.title")));
  header->addStretch(1);
  statusBox_ = new QWidget(this);
  statusBox_->setObjectName(QStringLiteral("today.status"));
  auto* statusRow = new QHBoxLayout(statusBox_);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(4);
  statusIcon_ = iconLabel(QStringLiteral("wifi.slash"), 14, statusBox_, QStringLiteral("today.status.icon"));
  statusText_ = Label::make({}, statusBox_, {.text = TextStyle::caption, .name = QStringLiteral("today.status.text")});
  statusRow->addWidget(statusIcon_);
  statusRow->addWidget(statusText_);
  header->addWidget(statusBox_);
  layout->addLayout(header);

  stack_ = new QStackedWidget(this);
  list_ = new RowList(stack_);
  list_->setObjectName(QStringLiteral("today.list"));
  list_->setAccessibleName(QStringLiteral("À traiter"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A scroll bar that comes and goes would change the rows' width under their widgets.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setMinimumHeight(300);
  list_->setUniformItemSizes(false);
  // Lays the rows out again when the list is resized, which gives wrapped texts a new height.
  list_->setResizeMode(QListView::Adjust);
  list_->setItemDelegate(new RowDelegate(list_));
  // Before the list's own handler, which takes a leaving row's widget away.
  connect(today_.list(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
    // Stays set until rowsRemoved, because Qt alters the selection between the two signals while
    // it takes the row out. The picture for the fade also has to be taken now, while the row still
    // has its widget.
    removing_ = true;
    for (int r = first; r <= last; ++r)
      if (QWidget* row = list_->indexWidget(today_.list()->index(r))) fadeOut(row);
  });
  list_->setModel(today_.list());
  // The filter sees the keys before the list does; eventFilter() handles Return and Delete there.
  list_->installEventFilter(this);
  stack_->addWidget(list_);
  layout->addWidget(stack_, 1);

  noticeBox_ = new QWidget(this);
  noticeBox_->setObjectName(QStringLiteral("today.notice"));
  noticeBox_->setAutoFillBackground(true);
  auto* noticeRow = new QHBoxLayout(noticeBox_);
  noticeRow->setContentsMargins(10, 10, 10, 10);
  noticeRow->addStretch(1);
  noticeIcon_ = iconLabel(QStringLiteral("checkmark.circle.fill"), 14, noticeBox_, QStringLiteral("today.notice.icon"));
  noticeText_ = Label::make({}, noticeBox_, {.name = QStringLiteral("today.notice.text")});
  noticeRow->addWidget(noticeIcon_);
  noticeRow->addWidget(noticeText_);
  noticeRow->addStretch(1);
  layout->addWidget(noticeBox_);
  noticeBox_->hide();
  hint_ = Label::make(
      hint(), this,
      {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("today.hint"), .wrap = true});
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(hint_);

  // Connected after setModel(), so on a reset or an insertion the list's own handler has run
  // before new row widgets are set.
  connect(today_.list(), &QAbstractItemModel::modelReset, this, &TodayView::rebuild);
  connect(today_.list(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
    for (int r = first; r <= last; ++r) {
      const QModelIndex index = today_.list()->index(r);
      // Today puts the item in its list before it ends the insertion, so the lookup finds it here.
      if (auto item = today_.item(index.data(TodayItems::idRole).toString())) {
        QWidget* row = rowWidget(*item);
        list_->setIndexWidget(index, row);
        fadeIn(row);
      }
    }
    // Comes after the widgets are set, since the layout takes the row heights from them.
    refreshRows();
  });
  connect(today_.list(), &QAbstractItemModel::rowsRemoved, this, [this] {
    removing_ = false;
    refreshRows();
  });
  // The selection, not the current row: Qt moves the current row by itself (a focus coming
  // back, a row leaving), and a row that leaves takes no choice with it.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // A change that syncSelection() makes comes from Today, and one made during a removal comes
    // from Qt; neither is a choice by the user.
    if (syncing_ || removing_) return;
    const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
    // An emptied selection is passed on as no choice, not as an empty identifier.
    today_.setSelected(rows.isEmpty() ? std::nullopt
                                      : std::optional<QString>(rows.first().data(TodayItems::idRole).toString()));
  });
  connect(&today_, &Today::selectedChanged, this, &TodayView::syncSelection);
  connect(&today_, &Today::statusChanged, this, &TodayView::refreshStatus);
  connect(&today_, &Today::liveChanged, this, &TodayView::refreshStatus);
  connect(&today_, &Today::revisionChanged, this, &TodayView::refreshStatus);
  connect(&today_, &Today::noticeChanged, this, &TodayView::refreshNotice);
  // The connections report later changes only, so these three calls draw what Today already holds.
  rebuild();
  refreshStatus();
  refreshNotice();
}

TodayView::~TodayView() = default;

// Gives each row of the model a new widget; the model's row r is items().at(r). The list takes
// ownership of the widgets. syncSelection() comes last because a reset drops the list's selection
// while Today still holds the chosen identifier.
void TodayView::rebuild() {
  for (int r = 0; r < today_.list()->rowCount(); ++r)
    list_->setIndexWidget(today_.list()->index(r), rowWidget(today_.items().at(r)));
  refreshRows();
  syncSelection();
}

void TodayView::refreshRows() {
  const bool none = today_.items().isEmpty();
  if (none) {
    const bool live = today_.live();
    // Without a live connection an empty list does not prove that nothing waits, so the page then
    // shows the status in place of the reassuring title.
    const QString title = live ? QString::fromUtf8("Rien ne t’attend") : today_.status();
    const QString icon = live ? QStringLiteral("checkmark.circle") : QStringLiteral("bolt.horizontal.circle");
    // Status changes also come through here, so the page is made again only when its title or icon
    // differs.
    if (!empty_ || empty_->accessibleName() != title || empty_->property("icon").toString() != icon) {
      // The old page stays in the stack until the event loop deletes it, but the new one is made
      // current below.
      if (empty_) empty_->deleteLater();
      empty_ = new Placeholder(title, icon, stack_);
      empty_->setObjectName(QStringLiteral("today.empty"));
      empty_->setProperty("icon", icon);
      stack_->addWidget(empty_);
    }
    stack_->setCurrentWidget(empty_);
  } else {
    stack_->setCurrentWidget(list_);
  }
  // The hint's keys act on a chosen row, so it is hidden when there is none to choose.
  hint_->setVisible(!none);
  // Asks the delegate for the sizes again, as the widgets they depend on were set after the rows
  // appeared.
  list_->doItemsLayout();
}

void TodayView::refreshStatus() {
  statusText_->setText(today_.status());
  setIcon(statusIcon_, today_.live() ? QStringLiteral("dot.radiowaves.left.and.right") : QStringLiteral("wifi.slash"), 14);
  statusBox_->setToolTip(today_.revision() ? QStringLiteral("Révision Orvo ") + QString::number(*today_.revision())
                                           : QString());
  // The empty page can show the status and depends on the live flag, so it has to follow both.
  if (today_.items().isEmpty()) refreshRows();
}

void TodayView::refreshNotice() {
  const auto& notice = today_.notice();
  // The label keeps its text, so the words stay readable while the notice moves out. noticeShown_
  // keeps a second call from starting that motion again.
  if (!notice) {
    if (noticeShown_) moveNotice(false);
    noticeShown_ = false;
    return;
  }
  // Compared before the label is overwritten on the next line.
  const bool newText = noticeText_->text() != notice->text;
  noticeText_->setText(notice->text);
  setIcon(noticeIcon_, notice->ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"), 14);
  // Both branches are wrapped in Tint::Pick so that the conditional has a single type.
  Tint::set(noticeText_, notice->ok ? Tint::Pick(Tint::primary) : Tint::Pick(Tint::red));
  // A notice that arrives while the last one is leaving finds noticeShown_ false, so it gets a
  // full entry that replaces the leaving motion.
  if (!noticeShown_) moveNotice(true);
  // Another notice in place of the one shown; one still moving in arrives with that motion.
  else if (newText && !(noticeMotion_ && noticeMotion_->state() == QAbstractAnimation::Running)) fadeIn(noticeBox_);
  noticeShown_ = true;
}

void TodayView::moveNotice(bool in) {
  // A motion stopped midway does not emit finished, so a leaving motion that is cut short cannot
  // hide the box this one shows.
  if (noticeMotion_) noticeMotion_->stop();
  noticeBox_->setGraphicsEffect(nullptr);
  auto* effect = new QGraphicsOpacityEffect(noticeBox_);
  noticeBox_->setGraphicsEffect(effect);
  // The earlier motion may have left a lower limit on the height.
  noticeBox_->setMaximumHeight(QWIDGETSIZE_MAX);
  noticeBox_->show();
  const int full = noticeBox_->sizeHint().height();
  auto* motion = new QVariantAnimation(noticeBox_);
  motion->setObjectName(in ? QStringLiteral("today.notice.enter") : QStringLiteral("today.notice.leave"));
  motion->setDuration(kMotionMs);
  motion->setEasingCurve(QEasingCurve::InOutQuad);
  motion->setStartValue(in ? 0.0 : 1.0);
  motion->setEndValue(in ? 1.0 : 0.0);
  // The bar grows from the lower edge: the notice rises into it as it fades in.
  // Another fade may take the box's effect meanwhile (and delete this one).
  auto apply = [this, effect = QPointer<QGraphicsOpacityEffect>(effect), full](const QVariant& v) {
    if (effect) effect->setOpacity(v.toDouble());
    // Height and opacity follow the same value: with a full height of 40, a value of 0.25 gives 10
    // pixels at a quarter of the opacity.
    noticeBox_->setMaximumHeight(int(std::lround(full * v.toDouble())));
  };
  // Applied before the start, so an entering notice is not seen once at its full height.
  apply(motion->startValue());
  connect(motion, &QVariantAnimation::valueChanged, noticeBox_, apply);
  connect(motion, &QVariantAnimation::finished, noticeBox_, [this, in] {
    // The limit is lifted at the end so that a later, taller text has room. After leaving, the box
    // is hidden, which takes it out of the layout.
    noticeBox_->setMaximumHeight(QWIDGETSIZE_MAX);
    noticeBox_->setGraphicsEffect(nullptr);
    if (!in) noticeBox_->hide();
  });
  noticeMotion_ = motion;
  motion->start(QAbstractAnimation::DeleteWhenStopped);
}

// Leaves a picture of the row to fade in its place, because the list takes the real widget away at
// once. A row that is not shown needs none.
void TodayView::fadeOut(QWidget* row) {
  if (!row->isVisible()) return;
  auto* ghost = new QLabel(list_->viewport());
  ghost->setObjectName(QStringLiteral("today.leaving"));
  // Clicks go through the picture to the row that moves in beneath it.
  ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
  ghost->setPixmap(row->grab());
  // The row and its picture share the viewport as parent, so the geometry can be copied as it is.
  ghost->setGeometry(row->geometry());
  auto* effect = new QGraphicsOpacityEffect(ghost);
  ghost->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", ghost);
  fade->setDuration(kMotionMs);
  fade->setEasingCurve(QEasingCurve::InOutQuad);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  // The effect and the animation are children of the picture and are deleted with it.
  connect(fade, &QAbstractAnimation::finished, ghost, &QObject::deleteLater);
  ghost->show();
  ghost->raise();
  fade->start();
}

void TodayView::syncSelection() {
  // Marks the selection changes below as coming from Today, so the selectionChanged handler does
  // not send them back.
  syncing_ = true;
  // A chosen identifier that is not listed gives an invalid index and is treated as no choice.
  const QModelIndex index = today_.selected() ? today_.list()->indexOf(*today_.selected()) : QModelIndex();
  if (index.isValid())
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  else  // nothing chosen: no row under the keyboard either
    list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
  syncing_ = false;
}

std::optional<AttentionItem> TodayView::selectedItem() const {
  if (!today_.selected()) return std::nullopt;
  // Also empty when the chosen identifier is no longer listed, so callers need a single test.
  return today_.item(*today_.selected());
}

// The main action for each kind, shared by Ctrl+Return and the row's first button. An approval is
// sent without a question, an escalation first asks for notes.
void TodayView::primary(const AttentionItem& item) {
  switch (item.kind) {
    case AttentionItem::Kind::approval:
      Async::spawn(&today_, today_.perform(Today::Action::approve(), item));
      break;
    case AttentionItem::Kind::escalation:
      openSheet(item);
      break;
    case AttentionItem::Kind::failedRun:
      // The service is optional; without it the action does nothing.
      if (services_.openRun) services_.openRun(item.sourceID());
      break;
  }
}

void TodayView::askRefusal(const AttentionItem& item) {
  // One question at a time: a second Delete or click is ignored while a box exists.
  if (refusal_) return;
  auto* box = new QMessageBox(this);
  box->setObjectName(QStringLiteral("today.refusal"));
  box->setWindowModality(Qt::WindowModal);
  box->setIcon(QMessageBox::Warning);
  // The title comes from the item, so it is shown as plain text and tags in it are not
  // interpreted.
  box->setTextFormat(Qt::PlainText);
  box->setWindowTitle(QStringLiteral("Refuser ") + quoted(item.title) + QStringLiteral(" ?"));
  box->setText(QStringLiteral("Refuser ") + quoted(item.title) + QStringLiteral(" ?"));
  box->setInformativeText(QString::fromUtf8("Le travail lié s’arrête."));
  QPushButton* refuse = box->addButton(QStringLiteral("Refuser"), QMessageBox::DestructiveRole);
  refuse->setObjectName(QStringLiteral("today.refusal.refuse"));
  QPushButton* cancel = box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("today.refusal.cancel"));
  // Return pressed by habit cancels rather than refuses.
  box->setDefaultButton(cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The item is captured as it was when the question was asked. perform() matches a refusal on the
  // whole item, so if a re-read has changed it meanwhile, nothing is sent.
  connect(box, &QMessageBox::buttonClicked, this, [this, refuse, item](QAbstractButton* clicked) {
    if (clicked == refuse) Async::spawn(&today_, today_.perform(Today::Action::refuse(), item));
  });
  refusal_ = box;
  // open() returns at once, and the answer arrives through buttonClicked.
  box->open();
}

void TodayView::openSheet(const AttentionItem& item) {
  // A sheet that has closed and waits for its deletion does not hold the next one back.
  if (sheet_ && sheet_->isVisible()) return;
  auto resolve = [this, id = item.id](const QString& notes) {
    // The escalation as listed now: a re-read may have refreshed it while the notes were typed.
    const auto listed = today_.item(id);
    // perform() ends without a notice when there is no client or no such item. Testing both here
    // lets the sheet say so and keep the notes.
    if (!listed || !today_.connected()) return false;
    Async::spawn(&today_, today_.perform(Today::Action::resolve(notes), *listed));
    return true;
  };
  auto* sheet = new ResolveSheet(item, resolve, services_.openLink, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // Kept so that the test above finds the open sheet and a second one is not put over it.
  sheet_ = sheet;
  sheet->open();
}

bool TodayView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // On the press and on each repeat while held: a held Ctrl+Return acts on each newly
      // selected item, never twice on the one whose action is still under way.
      if (const auto item = selectedItem(); item && (!key->isAutoRepeat() || item->id != actedOn_)) {
        const bool command = key->modifiers().testFlag(Qt::ControlModifier);
        if (Attention::onReturn(item->kind, command)) {
          // Recorded before the action. While the key is held with A chosen, the press acts on A
          // and the repeats are skipped; once the choice moves to B, the next repeat acts on B.
          actedOn_ = item->id;
          primary(*item);
        }
      }
      // Return is consumed even with nothing chosen, so the list's own handling of the key does
      // not run.
      return true;
    }
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
      // Only an approval can be refused; on another kind the key is consumed without effect.
      if (const auto item = selectedItem(); item && item->kind == AttentionItem::Kind::approval) askRefusal(*item);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QWidget* TodayView::rowWidget(const AttentionItem& item) {
  // Made without a parent: setIndexWidget() puts it in the list, which then owns it.
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("today.row"));
  row->setAccessibleName(item.title);
  row->setProperty("itemID", item.id);
  auto* v = new QVBoxLayout(row);
  v->setContentsMargins(10, 4, 10, 4);
  v->setSpacing(4);
  auto* line = new QHBoxLayout;
  // The tint captures the kind by value, since it can be asked for after the item passed in is
  // gone.
  line->addWidget(Label::make(rawValue(item.kind), row,
                              {.text = TextStyle::caption,
                               .weight = QFont::Bold,
                               .tint = [k = item.kind](const Look& l) { return kindColor(k, l); },
                               .name = QStringLiteral("today.row.kind")}));
  line->addStretch(1);
  // The relative date is worked out once, when the row is made, and changes when the row is made
  // again. An item without a date has no label.
  if (item.date)
    line->addWidget(
        Label::make(Fr::relative(*item.date, services_.clock(), QTimeZone::systemTimeZone()), row,
                    {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("today.row.date")}));
  v->addLayout(line);
  v->addWidget(Label::make(item.title, row,
                           {.text = TextStyle::headline, .name = QStringLiteral("today.row.title"), .wrap = true}));
  if (!item.detail.isEmpty()) {
    // Two lines at most.
    auto* detail = Label::make(item.detail.section(QLatin1Char('\n'), 0, 1), row,
                               {.text = TextStyle::callout,
                                .tint = Tint::secondary,
                                .name = QStringLiteral("today.row.detail"),
                                .wrap = true});
    // The text is already cut to its first two lines, so "a", "b", "c" keeps "a" and "b", but long
    // ones can still wrap. The height limit holds them to two lines: a line spacing of 16 gives
    // 34.
    detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 2);
    v->addWidget(detail);
  }
  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(0, 2, 0, 0);
  auto button = [&](const QString& text, const QString& name) {
    auto* b = new QPushButton(text, row);
    b->setObjectName(name);
    b->setAccessibleName(text);
    // The buttons take no focus, so after a click the keyboard stays with the list and its keys go
    // on working.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(styleFont(TextStyle::subheadline));  // the small control size
    actions->addWidget(b);
    return b;
  };
  switch (item.kind) {
    case AttentionItem::Kind::approval: {
      auto* approve = button(QStringLiteral("Approuver"), QStringLiteral("today.row.approve"));
      approve->setDefault(true);
      approve->setToolTip(plainTip(QString::fromUtf8("Le travail reprend là où il attendait (") +
                                              keys("⌘⏎", "Ctrl+Entrée") + QLatin1Char(')')));
      // Captures the identifier and looks the item up at the click. perform() compares an approval
      // with the listed item as a whole, so it needs the present copy; if the item has gone, the
      // click does nothing.
      connect(approve, &QPushButton::clicked, this, [this, id = item.id] {
        if (const auto i = today_.item(id)) primary(*i);
      });
      auto* refuse = button(QStringLiteral("Refuser"), QStringLiteral("today.row.refuse"));
      refuse->setToolTip(plainTip(
          QString::fromUtf8("Le travail lié s’arrête ; Veldin te le demande d’abord (") +
          keys("⌫", "Suppr") + QLatin1Char(')')));
      // Goes through the question first, as the Delete key does, and not straight to perform().
      connect(refuse, &QPushButton::clicked, this, [this, id = item.id] {
        if (const auto i = today_.item(id)) askRefusal(*i);
      });
      break;
    }
    case AttentionItem::Kind::escalation: {
      auto* resolve = button(QString::fromUtf8("Résoudre…"), QStringLiteral("today.row.resolve"));
      connect(resolve, &QPushButton::clicked, this, [this, id = item.id] {
        if (const auto i = today_.item(id)) primary(*i);
      });
      break;
    }
    case AttentionItem::Kind::failedRun: {
      auto* open = button(QStringLiteral("Voir le run"), QStringLiteral("today.row.run"));
      connect(open, &QPushButton::clicked, this, [this, id = item.id] {
        if (const auto i = today_.item(id)) primary(*i);
      });
      break;
    }
  }
  // Takes up the remaining width, which keeps the buttons together at the start of the line.
  actions->addStretch(1);
  v->addLayout(actions);
  return row;
}

}  // namespace veldin
