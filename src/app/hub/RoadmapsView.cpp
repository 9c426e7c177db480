/*
 * Draws the roadmap board and turns clicks, menu choices and drops into calls on the model. The
 * model's changed() runs render(), which updates the product rows in place, builds the board anew
 * from byProduct() and writes the status line. A dragged card travels as its id and is looked up
 * in the model again at the drop. Moves to the done lane and launches pass through confirm_ before
 * the model is called. The syncing_ flag keeps render()'s own changes to the selection from being
 * taken for the user's choice.
 */
#include "app/hub/RoadmapsView.h"

#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/ListPane.h"
#include "app/widgets/Look.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Placeholder.h"
#include "app/widgets/Tint.h"
#include "core/local/Shortcuts.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

namespace RoadmapsScreen {

QString columnTitle(Roadmap::Lane lane, qsizetype count) {
  return Roadmap::label(lane) + QStringLiteral(" · ") + QString::number(count);
}

QList<Roadmap::Lane> moves(const RoadmapCard& card) {
  QList<Roadmap::Lane> out;
  for (Roadmap::Lane lane : Roadmap::allLanes)
    if (lane != card.laneKey()) out << lane;
  return out;
}

// The first match wins, so an id found under two products gives the card of the one earlier in the
// picker. A product without an entry yields an empty list and is passed over. The result is a
// copy, so it stays valid when the model's lists change.
std::optional<RoadmapCard> find(const RoadmapsModel& model, const QString& id) {
  for (const QString& key : model.products())
    for (const RoadmapCard& c : model.byProduct().value(key))
      if (c.id == id) return c;
  // Then a product loaded outside the picker's list.
  for (auto it = model.byProduct().begin(); it != model.byProduct().end(); ++it)
    for (const RoadmapCard& c : it.value())
      if (c.id == id) return c;
  return std::nullopt;
}

}  // namespace RoadmapsScreen

namespace {

// A lane's column: takes dropped text and hands it on.
class LaneColumn final : public QFrame {
 public:
  // `dropped` answers whether it took the text; dropEvent turns that answer into accepting or
  // ignoring the drop.
  LaneColumn(Roadmap::Lane lane, std::function<bool(Roadmap::Lane, const QString&)> dropped)
      : lane_(lane), dropped_(std::move(dropped)) {
    setAcceptDrops(true);
    setFixedWidth(240);
    setObjectName(QStringLiteral("lane.") + rawValue(lane));
    setAccessibleName(Roadmap::label(lane));
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    // Any text is let in here; whether it names a loaded card is checked only at the drop.
    if (event->mimeData()->hasText()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (event->mimeData()->hasText()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    // The callback runs inside the event, so a drop on the done lane asks its question before the
    // drop is answered.
    if (event->mimeData()->hasText() && dropped_(lane_, event->mimeData()->text())) event->acceptProposedAction();
    else event->ignore();
  }

 private:
  Roadmap::Lane lane_;
  std::function<bool(Roadmap::Lane, const QString&)> dropped_;
};

// A product row: its name, and the count of its cards in "Maintenant" as a badge at the end; the
// chosen row on the plate of the window's other lists, not the style's full selection.
class ProductRow final : public ListPane::SpacedRows {
 public:
  using SpacedRows::SpacedRows;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The order is the layering: the plate lies under the text, the badge and the focus ring go
    // over it.
    ListPane::paintChosen(painter, option);
    QStyleOptionViewItem plain(option);
    // Without these two flags the base class draws the row as an ordinary one, so no style
    // highlight or focus mark covers the plate.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    SpacedRows::paint(painter, plain, index);
    if (const QVariant count = index.data(RoadmapsScreen::badgeRole); count.isValid()) paintBadge(painter, option, count.toInt());
    // The row the keyboard is on gets the frame.
    if (Focus::shows(option)) Focus::paintRing(*painter, QRectF(option.rect), option.widget);
  }

 private:
  static void paintBadge(QPainter* painter, const QStyleOptionViewItem& option, int count) {
    const Look look = Look::of(option.widget);
    const QString text = QString::number(count);
    const QFont font = styleFont(TextStyle::caption, QFont::DemiBold);
    const QFontMetrics m(font);
    const int h = m.height() + 2;
    // The width is never below the height, so a short number sits in a circle and a longer one in
    // a pill. With a font height of 14, h is 16: a text 6 wide gives max(16, 16) = 16, one 12 wide
    // gives 22.
    const int w = std::max(h, m.horizontalAdvance(text) + 10);
    const QRect r(option.rect.right() - w - 6, option.rect.center().y() - h / 2, w, h);
    // The list paints its other rows with the same painter, so the pen, brush, font and hint set
    // here must be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(look.quaternary);
    painter->drawRoundedRect(QRectF(r), h / 2.0, h / 2.0);
    painter->setFont(font);
    painter->setPen(look.secondary);
    painter->drawText(r, Qt::AlignCenter, text);
    painter->restore();
  }
};

// A card: dragging it carries its id as plain text. Drawn on a faint fill rounded 8.
class CardFrame final : public QFrame {
 public:
  explicit CardFrame(QString id) : id_(std::move(id)) {}
  const QString& id() const { return id_; }

 protected:
  // The fill is painted before the base class, so whatever frame QFrame draws comes out on top of
  // it.
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::of(this).quaternary);
    p.drawRoundedRect(QRectF(rect()), RoadmapsScreen::cardRadius, RoadmapsScreen::cardRadius);
    QFrame::paintEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The point from which mouseMoveEvent measures the distance; only a left press sets it, as
    // only the left button drags.
    if (event->button() == Qt::LeftButton) start_ = event->position().toPoint();
    QFrame::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Below the platform's drag distance the movement still counts as a click. With a distance of
    // 10, moving 6 right and 4 down starts a drag, while 5 and 4 makes 9 and does not.
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - start_).manhattanLength() < QApplication::startDragDistance())
      return;
    // The drag takes over the mime data, and Qt disposes of the drag object itself. The result of
    // exec() is not used: the card changes column only when the model reports a change and
    // render() builds the board again.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(id_);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
  }

 private:
  QString id_;
  QPoint start_;
};

// The card whose control has the keyboard, by the card's id and the control's name.
struct Held {
  // An id and a name rather than pointers, because the widgets themselves do not survive the
  // rebuild of the board.
  QString card;
  QString control;
};

// Asks the window for its focus widget, which is known even while the window is inactive, then
// climbs from that control to the card around it. Empty when the focus is outside the board or in
// no card. It must run before fillBoard(), while the old widgets still exist.
std::optional<Held> heldIn(QWidget* board) {
  QWidget* focus = board->window()->focusWidget();
  if (!focus || !board->isAncestorOf(focus)) return std::nullopt;
  for (QWidget* w = focus->parentWidget(); w && w != board; w = w->parentWidget())
    if (const auto* card = dynamic_cast<const CardFrame*>(w)) return Held{card->id(), focus->objectName()};
  return std::nullopt;
}

// The same control in the card of that id, else its "⇄" (a delivered card has no "✓").
QWidget* controlFor(QWidget* board, const Held& held) {
  // The object name narrows the search and the cast makes sure that the frame carries an id. A
  // card that is no longer on the board gives null, and render() then leaves the focus alone.
  for (QFrame* frame : board->findChildren<QFrame*>(QStringLiteral("card"))) {
    const auto* card = dynamic_cast<const CardFrame*>(frame);
    if (!card || card->id() != held.card) continue;
    // A control without a name cannot be found again, so it falls back to the move button, which
    // cardView() gives to every card.
    QWidget* control = held.control.isEmpty() ? nullptr : frame->findChild<QWidget*>(held.control);
    return control ? control : frame->findChild<QWidget*>(QStringLiteral("moveCard"));
  }
  return nullptr;
}

// Blocks until the user answers. Comparing with the action's own button means that Escape or
// closing the box counts as a refusal.
bool askBox(QWidget* parent, const QString& title, const QString& message, const QString& action) {
  QMessageBox box(QMessageBox::Question, title, title, QMessageBox::NoButton, parent);
  box.setInformativeText(message);
  QPushButton* yes = box.addButton(action, QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace

// An empty `confirm` is replaced by askBox, so confirm_ is called elsewhere without a test. The
// model is not owned: model_ becomes null when it is destroyed, hence the checks before its use.
// The closing render() shows what the model already holds; the first read waits for showEvent().
RoadmapsView::RoadmapsView(RoadmapsModel* model, Confirm confirm, QWidget* parent)
    : QWidget(parent), model_(model), confirm_(confirm ? std::move(confirm) : Confirm(askBox)) {
  setObjectName(QStringLiteral("roadmapsView"));
  setAccessibleName(QStringLiteral("Feuilles de route"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = Layouts::bar({8, 8, 8, 0});
  bar->addWidget(screenTitle(QStringLiteral("Feuilles de route"), this, QStringLiteral("roadmaps.title")));
  bar->addStretch();
  QToolButton* refresh = refreshButton(this, QStringLiteral("refreshRoadmaps"), Shortcuts::refreshRoadmaps);
  connect(refresh, &QToolButton::clicked, this, &RoadmapsView::refresh);
  bar->addWidget(refresh);
  outer->addLayout(bar);

  auto* split = new QSplitter(Qt::Horizontal);
  // As the window's other lists: the focus arriving chooses no product by itself.
  products_ = new ListPane::ChosenByUser;
  products_->setObjectName(QStringLiteral("roadmapProducts"));
  products_->setAccessibleName(QStringLiteral("Produits"));
  products_->setMinimumWidth(150);
  products_->setMaximumWidth(220);
  products_->setSelectionMode(QAbstractItemView::SingleSelection);
  products_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  productRows_ = new QStandardItemModel(products_);
  products_->setModel(productRows_);
  products_->setItemDelegate(new ProductRow(products_));
  // The product chosen is the row selected: the focus arriving puts the current row on none, or on
  // one without selecting it.
  connect(products_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // A row's number is its index in the model's products(), since render() fills the rows in that
    // order. Nothing happens while render() itself changes the selection, when no row is selected,
    // or when the row lies past the end of the model's current list.
    const QModelIndexList chosen = products_->selectionModel()->selectedIndexes();
    const int row = chosen.size() == 1 ? chosen.first().row() : -1;
    if (syncing_ || row < 0 || !model_ || row >= model_->products().size()) return;
    setProduct(model_->products().at(row));
  });
  auto* productsPane = new QWidget;
  auto* productsBox = new QVBoxLayout(productsPane);
  productsBox->setContentsMargins(ListPane::offEdges());
  productsBox->addWidget(products_);
  split->addWidget(productsPane);
  // fillBoard() switches pages by number: the placeholder has to be added first, as page 0, and
  // the scrolled board second, as page 1.
  stack_ = new QStackedWidget;
  empty_ = new Placeholder;
  empty_->setObjectName(QStringLiteral("roadmapsEmpty"));
  stack_->addWidget(empty_);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the cards' buttons
  board_ = new QWidget;
  columns_ = new QHBoxLayout(board_);
  columns_->setSpacing(12);
  columns_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(board_);
  stack_->addWidget(scroll);
  split->addWidget(stack_);
  split->setStretchFactor(1, 1);
  split->setSizes({170, 900});
  outer->addWidget(split, 1);
  strip_ = Label::make({}, nullptr, {.name = QStringLiteral("roadmapsStrip"), .wrap = true});
  strip_->setAccessibleName(QStringLiteral("État"));
  // Added to the label's own margins, which keep the room for accents.
  strip_->setContentsMargins(8, 8, 8, 8);
  outer->addWidget(strip_);
  connect(model_, &RoadmapsModel::changed, this, &RoadmapsView::render);
  render();
}

// The fallback is not stored in product_, so until a product is chosen the selection follows
// whatever the model lists first. Empty only when nothing was chosen and the model is gone or
// lists no product.
std::optional<QString> RoadmapsView::selected() const {
  if (product_) return product_;
  if (model_ && !model_->products().isEmpty()) return model_->products().first();
  return std::nullopt;
}

void RoadmapsView::refresh() {
  // The task is not awaited: a QCoro task starts running at the call, and the view redraws on
  // changed().
  if (model_) model_->refresh(selected());
}

// The redraw comes before the load, so the cards already held, or the placeholder, appear without
// waiting for the hub. A product with an entry in byProduct(), even an empty one, counts as read
// and is not loaded again; refresh() is the way to read it anew.
void RoadmapsView::setProduct(std::optional<QString> product) {
  if (product == product_) return;
  product_ = product;
  render();
  if (product && model_ && !model_->byProduct().contains(*product)) model_->load(*product);
}

void RoadmapsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing reads from the hub; coming back to the screen later shows what the
  // model has.
  if (shown_) return;
  shown_ = true;
  if (model_) model_->refresh(selected());
}

// True means that the text named a loaded card, not that the card moved: the user may still refuse
// the question for the done lane.
bool RoadmapsView::drop(Roadmap::Lane lane, const QString& text) {
  if (!model_ || text.isEmpty()) return false;
  const auto card = RoadmapsScreen::find(*model_, text);
  if (!card) return false;
  moveTo(*card, lane);
  return true;
}

// The menu and the drop both arrive here, so the done lane leads to deliver()'s question by either
// route. The other lanes move at once.
void RoadmapsView::moveTo(const RoadmapCard& card, Roadmap::Lane lane) {
  if (lane == Roadmap::Lane::done) {
    deliver(card);
    return;
  }
  if (model_) model_->move(card, lane);
}

void RoadmapsView::deliver(const RoadmapCard& card) {
  if (!confirm_(this, QStringLiteral("Passer « ") + card.title + QStringLiteral(" » en « Livré » ?"),
                QStringLiteral("Tessaret la marque résolue et prévient la personne qui l’a signalée."),
                QStringLiteral("Livré")))
    return;
  // Checked after the question rather than before it: the dialog runs its own event loop, in which
  // the model can go away.
  if (model_) model_->move(card, Roadmap::Lane::done);
}

// As in deliver(), a refusal returns before the model is touched.
void RoadmapsView::launch(const RoadmapCard& card) {
  if (!confirm_(this, QStringLiteral("Lancer « ") + card.title + QStringLiteral(" » dans Orvo ?"),
                QStringLiteral("Une mission dans le projet du produit. Les agents peuvent ensuite s’en saisir."),
                QStringLiteral("Lancer")))
    return;
  if (model_) model_->launch(card);
}

// Builds one card without a parent; the lane's layout in fillBoard() adopts it. Each handler keeps
// its own copy of the card, because the model may replace its lists while the frame is still on
// screen. The object names given here are what controlFor() searches by, so the two have to change
// together.
QWidget* RoadmapsView::cardView(const RoadmapCard& card) {
  auto* frame = new CardFrame(card.id);
  frame->setObjectName(QStringLiteral("card"));
  frame->setAccessibleName(card.title);
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(10, 10, 10, 10);
  box->setSpacing(6);
  box->addWidget(Label::make(card.title, nullptr, {.weight = QFont::Medium, .wrap = true}));
  if (card.why)
    box->addWidget(Label::make(*card.why, nullptr, {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true}));
  // An id with no suggested delivery yields an empty version, and so no hint. The hint moves
  // nothing by itself: it goes through deliver() and its question like the "✓".
  const QString version = model_->deliveries().value(card.id);
  if (!version.isEmpty()) {
    auto* hint = new QPushButton(QStringLiteral("Livré dans ") + version + QStringLiteral(" ? Passer en « Livré »"));
    hint->setFlat(true);
    hint->setObjectName(QStringLiteral("deliveredCard"));
    hint->setAccessibleName(hint->text());
    hint->setToolTip(QStringLiteral("Le CHANGELOG de ") + Roadmap::productName(card.tool) +
                     QStringLiteral(" en parle dans la version ") + version + QStringLiteral("."));
    connect(hint, &QPushButton::clicked, this, [this, card] { deliver(card); });
    box->addWidget(hint, 0, Qt::AlignLeft);
  }
  auto* row = new QHBoxLayout;
  row->addWidget(Label::make(card.cycle == QLatin1String("tessaret") ? QStringLiteral("Tessaret") : card.cycle, nullptr,
                             {.text = TextStyle::caption, .tint = Tint::secondary}));
  row->addStretch();
  auto* menuButton = new QToolButton;
  menuButton->setObjectName(QStringLiteral("moveCard"));
  menuButton->setAccessibleName(QStringLiteral("Déplacer"));
  menuButton->setText(QStringLiteral("⇄"));
  Icons::set(menuButton, QStringLiteral("arrow.left.arrow.right"));
  menuButton->setToolTip(QStringLiteral("Déplacer (change le statut dans Tessaret)"));
  menuButton->setPopupMode(QToolButton::InstantPopup);
  // setMenu() does not take ownership, so the button is made the parent and the menu goes when the
  // card does.
  auto* menu = new QMenu(menuButton);
  for (Roadmap::Lane lane : RoadmapsScreen::moves(card))
    menu->addAction(QStringLiteral("Vers « ") + Roadmap::label(lane) + QStringLiteral(" »"), this,
                    [this, card, lane] { moveTo(card, lane); });
  menuButton->setMenu(menu);
  row->addWidget(menuButton);
  // A delivered card has neither the shortcut to "Livré" nor a launch, but it keeps its menu and
  // can be moved back to another lane.
  if (card.laneKey() != Roadmap::Lane::done) {
    auto* done = new QToolButton;
    done->setObjectName(QStringLiteral("deliverCard"));
    done->setText(QStringLiteral("✓"));
    done->setAccessibleName(QStringLiteral("Livré"));
    done->setToolTip(QStringLiteral("Passer en « Livré »"));
    connect(done, &QToolButton::clicked, this, [this, card] { deliver(card); });
    row->addWidget(done);
    auto* go = new QPushButton(QStringLiteral("Lancer"));
    go->setObjectName(QStringLiteral("launchCard"));
    go->setAccessibleName(go->text());
    connect(go, &QPushButton::clicked, this, [this, card] { launch(card); });
    row->addWidget(go);
  }
  box->addLayout(row);
  return frame;
}

// Runs at construction, on each changed() and on a new product. The steps have an order: rows
// first, then the focus is noted, the board rebuilt and the focus given back.
void RoadmapsView::render() {
  if (!model_) return;
  // Removing rows or moving the current index can emit selectionChanged; without this flag the
  // handler would call setProduct() and enter render() again.
  syncing_ = true;
  // The rows are updated in place: the list's current row, selection and scroll stay as the user
  // left them. Only when the chosen product's row is another one does the current row follow it,
  // the list staying where it is scrolled.
  const std::optional<QString> chosen = selected();
  const QStringList& keys = model_->products();
  // Surplus rows are cut from the end, and the loop below reuses the others and appends those
  // lacking. Going from 5 rows to 3 keys removes rows 3 and 4; going from 1 to 3 appends two, each
  // landing at its own index.
  if (productRows_->rowCount() > keys.size())
    productRows_->removeRows(int(keys.size()), productRows_->rowCount() - int(keys.size()));
  QModelIndex current;
  for (int row = 0; row < keys.size(); ++row) {
    const QString& key = keys.at(row);
    QStandardItem* item = productRows_->item(row);
    if (!item) {
      item = new QStandardItem;
      item->setEditable(false);
      productRows_->appendRow(item);
    }
    const QList<RoadmapCard> cards = model_->byProduct().value(key);
    const auto now = std::count_if(cards.begin(), cards.end(), [](const RoadmapCard& c) { return c.laneKey() == Roadmap::Lane::now; });
    item->setText(Roadmap::productName(key));
    item->setData(key, Qt::UserRole);
    // Zero is stored as an invalid variant, which ProductRow::paint tests for, so a product with
    // nothing in that lane has no badge instead of a "0".
    item->setData(now > 0 ? QVariant(int(now)) : QVariant(), RoadmapsScreen::badgeRole);
    if (chosen && *chosen == key) current = item->index();
  }
  // `current` stays invalid when the chosen product is not in the picker's list; the selection is
  // then cleared, so that no row passes for the product on the board.
  if (current != products_->currentIndex()) {
    // With auto-scroll on, a new current index would scroll the list to itself; the former setting
    // is put back right after.
    const bool follows = products_->hasAutoScroll();
    products_->setAutoScroll(false);
    if (current.isValid()) products_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else products_->selectionModel()->clear();
    products_->setAutoScroll(follows);
  }
  syncing_ = false;

  // The board is built anew: the card's control that has the keyboard keeps it, the moved card's
  // in its new lane, and the board stays where it was scrolled.
  const std::optional<Held> held = heldIn(board_);
  {
    // The block ends `keep` before the lookup below, so the control picked by controlFor() has the
    // last word on the focus.
    const Focus::Keeper keep(board_);
    fillBoard(chosen);
  }
  if (QWidget* control = held ? controlFor(board_, *held) : nullptr; control && control->isEnabled())
    control->setFocus(Qt::OtherFocusReason);
  // A notice hides the load line for as long as it is set. With neither, the strip is hidden and
  // takes no room in the layout.
  const std::optional<QString> line = model_->notice() ? model_->notice() : model_->source();
  strip_->setVisible(bool(line));
  strip_->setText(line.value_or(QString()));
}

// Relies on render() having checked model_. The old columns are cleared first in both cases, so no
// card of the previous product stays behind the placeholder.
void RoadmapsView::fillBoard(const std::optional<QString>& chosen) {
  Layouts::clear(columns_);
  const QList<RoadmapCard> cards = chosen ? model_->byProduct().value(*chosen) : QList<RoadmapCard>();
  if (cards.isEmpty()) {
    // An entry with no cards means that the product was read and has none; no entry, or no chosen
    // product, means that nothing was read yet.
    empty_->show(QStringLiteral("map"),
                 chosen && model_->byProduct().contains(*chosen) ? QStringLiteral("Aucune carte") : QStringLiteral("Pas encore lu"),
                 QStringLiteral("Les idées et bugs de chaque produit viennent de Tessaret."));
    stack_->setCurrentIndex(0);
  } else {
    stack_->setCurrentIndex(1);
    // Should the view be gone when a column hands on a text, the guarded pointer is null and the
    // drop is answered with false.
    QPointer<RoadmapsView> self(this);
    // Each lane gets its column even without cards, so an empty lane can still take a drop.
    for (Roadmap::Lane lane : Roadmap::allLanes) {
      auto* column = new LaneColumn(lane, [self](Roadmap::Lane l, const QString& text) { return self && self->drop(l, text); });
      auto* box = new QVBoxLayout(column);
      box->setContentsMargins(0, 0, 0, 0);
      box->setSpacing(8);
      qsizetype count = 0;
      // Each comparison adds 1 or 0: two cards in "Maintenant" and one elsewhere give the title
      // "Maintenant · 2".
      for (const RoadmapCard& c : cards) count += c.laneKey() == lane;
      box->addWidget(Label::make(RoadmapsScreen::columnTitle(lane, count), nullptr,
                                 {.text = TextStyle::headline, .tint = Tint::secondary}));
      for (const RoadmapCard& c : cards)
        if (c.laneKey() == lane) box->addWidget(cardView(c));
      box->addStretch();
      columns_->addWidget(column, 0, Qt::AlignTop);
      // Shown at once, not on the next turn: the board keeps its size, so its scroll, and the
      // focus has a shown control to go back to.
      column->show();
    }
  }
}

}  // namespace veldin
