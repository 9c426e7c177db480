/*
 * Builds the dashboard as one column of sections from the values it was given, and can draw that
 * board to an image. The setters store what they get and call rebuild(), which empties the column
 * and fills it with fresh widgets. What must outlive those widgets sits in members: the greeting,
 * the hovered day and the state of the report list. Clicks go out through actions_ and leave the
 * stored board alone; a change shows once setBoard() brings new values. The rows of the pins, the
 * digest, the cards and the blockers come from navRow(), so they share one layout and one way of
 * moving by keyboard.
 */
#include "app/dashboard/DashboardContent.h"

#include "app/dashboard/BoardCharts.h"
#include "app/dashboard/BoardParts.h"
#include "app/widgets/Clickable.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Formats.h"
#include "app/widgets/Greeting.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Keys.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Look.h"
#include "app/dashboard/Tile.h"
#include "core/base/Fr.h"
#include "kit/AppIdentity.h"
#include "kit/AppSidebar.h"
#include "kit/Appearance.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

namespace {

// The tiles: as many columns of at least 200 points as fit, 16 apart, sharing the width.
class TileGrid final : public QWidget {
 public:
  explicit TileGrid(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("tiles")); }
  // The grid becomes the tile's parent and so its owner. Adding places nothing: the tile gets its
  // geometry at the next show or resize, so tiles go in before the grid is shown.
  void add(Tile* tile) {
    tile->setParent(this);
    tiles_ << tile;
  }
  const QList<Tile*>& tiles() const { return tiles_; }
  // n columns need 200n + 16(n - 1) = 216n - 16 points, hence the 16 added before dividing. A
  // width of 631 gives 647 / 216 = 2 columns, 632 gives 648 / 216 = 3. Below 200 the quotient is 0
  // and max() makes it 1, which the divisions by the column count rely on.
  static int columns(int width) { return std::max(1, (width + 16) / (200 + 16)); }
  bool hasHeightForWidth() const override { return true; }
  // The rows are rounded up: 12 tiles in 5 columns give (12 + 4) / 5 = 3 rows, so 3 row heights
  // and 2 gaps. Without tiles there are 0 rows, and max() keeps the number of gaps from becoming
  // -1, so the height is 0.
  int heightForWidth(int width) const override {
    const int cols = columns(width);
    const int rows = int((tiles_.size() + cols - 1) / cols);
    return rows * rowHeight(width) + std::max(0, rows - 1) * 16;
  }
  // The preferred height is the one that belongs to the preferred width; another width may mean
  // another number of columns.
  QSize sizeHint() const override { return {1100, heightForWidth(1100)}; }
  // The layout asks the height for its width; the minimum must not be that of one column.
  QSize minimumSizeHint() const override { return {200, 92 + 32}; }

 protected:
  // Both events place the tiles: a resize may change the number of columns, and a show covers the
  // tiles added since the last placement.
  void resizeEvent(QResizeEvent*) override { place(); }
  void showEvent(QShowEvent*) override { place(); }

 private:
  // The gaps come off first. At 1100 with 5 columns a cell is (1100 - 64) / 5 = 207 wide; the
  // division drops one point, which stays free at the right edge.
  int cellWidth(int width) const {
    const int cols = columns(width);
    return (width - (cols - 1) * 16) / cols;
  }
  // One height serves all the rows: that of the tallest tile at this cell width, and at least 124.
  // heightForWidth() and place() both use it, so the height asked of the layout is the height the
  // tiles fill.
  int rowHeight(int width) const {
    int h = 92 + 32;
    for (Tile* t : tiles_) h = std::max(h, t->hasHeightForWidth() ? t->heightForWidth(cellWidth(width)) : t->sizeHint().height());
    return h;
  }
  void place() {
    const int cols = columns(width());
    const int cell = cellWidth(width());
    const int h = rowHeight(width());
    // Tiles run from left to right, then down. Counting from 0 with 5 columns, tile 7 goes to
    // column 7 % 5 = 2 and row 7 / 5 = 1.
    for (int i = 0; i < tiles_.size(); ++i)
      tiles_[i]->setGeometry((i % cols) * (cell + 16), (i / cols) * (h + 16), cell, h);
  }
  QList<Tile*> tiles_;
};

// The room a row of a list leaves inside its edges for its focus frame, clear of its symbol and
// chevron. Its list reaches as far into the card's padding, and the list's other parts keep that
// inset, so that everything stays in line with the rest of the card.
constexpr int kRowInset = 6;

// The line gets a layout of its own because the inset is a layout margin, and the lists themselves
// have none at their sides.
void addDivider(QVBoxLayout* list, QWidget* parent) {
  auto* line = new QHBoxLayout;
  line->setContentsMargins(kRowInset, 0, kRowInset, 0);
  line->addWidget(divider(parent));
  list->addLayout(line);
}

// The rows of the list `row` stands in (the rows of one panel) that the keyboard can reach.
QList<QWidget*> rowsBeside(const QWidget* row) {
  // The nearest Panel above the row bounds the list; a row outside a Panel gets an empty one.
  const QWidget* panel = row->parentWidget();
  while (panel && !qobject_cast<const Panel*>(panel)) panel = panel->parentWidget();
  QList<QWidget*> rows;
  if (!panel) return rows;
  // The search goes to any depth, since a pin's row sits one widget deeper than the others. A
  // disabled row, such as a card without a project, is passed over.
  for (QWidget* w : panel->findChildren<QWidget*>(QStringLiteral("navRow")))
    if (w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isVisibleTo(panel)) rows << w;
  return rows;
}


}  // namespace

std::optional<QString> DashboardContent::notificationUser() {
  // The studio's notification app keeps its own settings; on Linux none is installed, so no
  // suite is found and the greeting is "Hey!".
  QSettings suite(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qimco.tobrin"));
  if (!suite.contains(QStringLiteral("hub.user"))) return std::nullopt;
  const QVariant v = suite.value(QStringLiteral("hub.user"));
  // A value of another type counts as no name instead of being converted; an empty string is
  // returned as it is.
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

// The user name is read from the settings once, here; setUser() replaces it later. rebuild() comes
// last because the builders read all the other members and fill the column.
DashboardContent::DashboardContent(Dashboard board, std::optional<Morning> morning, QList<PinnedLine> pinned,
                                   Actions actions, QWidget* parent)
    : QWidget(parent), board_(std::move(board)), morning_(std::move(morning)), pinned_(std::move(pinned)),
      actions_(std::move(actions)), clock_([] { return QDateTime::currentDateTimeUtc(); }),
      zone_(QTimeZone::systemTimeZone()), user_(notificationUser()), column_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("dashboardContent"));
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(32);
  rebuild();
}

// All three values are replaced before the one rebuild, so no section mixes an old reading with a
// new one. hoveredDay_ and toHandle_ are left alone for rebuild() to hand on.
void DashboardContent::setBoard(Dashboard board, std::optional<Morning> morning, QList<PinnedLine> pinned) {
  board_ = std::move(board);
  morning_ = std::move(morning);
  pinned_ = std::move(pinned);
  rebuild();
}

// The rebuild is needed at once: dates and ages are turned into text while the sections are built,
// so a new clock or zone has no effect on existing labels.
void DashboardContent::setClock(std::function<QDateTime()> clock, QTimeZone zone) {
  clock_ = std::move(clock);
  zone_ = std::move(zone);
  rebuild();
}

void DashboardContent::setUser(std::optional<QString> user) {
  user_ = std::move(user);
  rebuild();
}

// The headline wraps and the tiles change columns with the width, so the height has to come from
// the column's own calculation for that width.
int DashboardContent::heightForWidth(int width) const { return column_->heightForWidth(width); }

// Without an open action a click does nothing; renderSnapshot() makes its content that way.
void DashboardContent::open(const Blocker::Target& target) const {
  if (actions_.open) actions_.open(target);
}

// Sections appear in the order they are added here. Pins, digest, renders, cards and reports are
// left out when they have nothing to show; the header, the tiles, the charts and the blockers are
// there every time.
void DashboardContent::rebuild() {
  // A reload rebuilds the board: the control that had the keyboard focus keeps it.
  const Focus::Keeper keep(this);
  // The greeting outlives the header it sits in: a change of attention fades instead of jumping.
  if (greeting_) greeting_->setParent(this);
  // Both steps above must come first: once the column is emptied, the focused control can no
  // longer be noted and the greeting would go with its old header. keep is a local, so it lasts
  // until the new sections are in.
  Layouts::clear(column_);
  column_->addWidget(header());
  if (!pinned_.isEmpty()) column_->addWidget(new Panel(QString::fromUtf8("Épinglés"), pins(), this, kRowInset));
  // night() reads *morning_ without a check, so this test has to stand before the call.
  if (morning_ && !morning_->isEmpty())
    column_->addWidget(new Panel(QStringLiteral("Ce matin"), night(), this, kRowInset));
  if (!board_.renders.isEmpty()) column_->addWidget(new Panel(QStringLiteral("Renders en cours"), renders(), this));
  column_->addWidget(tileGrid());

  auto* runs = new RunsChart(board_.runsPerDay, zone_, this);
  // The day is restored before the signal is connected, so restoring it does not pass through the
  // handler. The handler stores each later change in the model of the view, hoveredDay_, because
  // the chart itself is replaced by the next rebuild.
  if (hoveredDay_) runs->setHoveredDay(hoveredDay_);
  connect(runs, &RunsChart::hoveredDayChanged, this, [this, runs] { hoveredDay_ = runs->hoveredDay(); });
  column_->addWidget(chartRow(new Panel(QStringLiteral("Runs par jour, 14 jours"), runs, this),
                              new Panel(QStringLiteral("IA ce mois-ci, par famille"),
                                        new RankChart(board_.eurPerFamily, Formats::eur, this), this)));
  column_->addWidget(chartRow(
      new Panel(QString::fromUtf8("Top 5 projets, €"), new RankChart(board_.topByEUR, Formats::eur, this), this),
      new Panel(QStringLiteral("Top 5 projets, heures"), new RankChart(board_.topByHours, Formats::hours, this), this)));
  if (!board_.cards.isEmpty())
    column_->addWidget(new Panel(BoardParts::roadmapTitle(board_), cards(), this, kRowInset));
  // Either condition is enough: with openBugs set, the panel is there even when toHandle is empty.
  if (board_.openBugs || !board_.toHandle.isEmpty()) {
    auto* list = new ToHandleList(
        board_.toHandle, [this](const Report& r) { open(Blocker::Target(r)); }, clock_(), toHandle_, this);
    // The state is copied out at each change, so the next rebuild can give it to a new list
    // without asking the old one.
    connect(list, &ToHandleList::stateChanged, this, [this, list] { toHandle_ = list->state(); });
    column_->addWidget(new Panel(QString::fromUtf8("À traiter"), list, this));
  } else {
    toHandle_ = {};  // a list that leaves the screen forgets its folds and its line
  }
  column_->addWidget(new Panel(QStringLiteral("Ce qui bloque"), blockers(), this, kRowInset));
  // Takes up the spare height, so the sections stay at the top instead of spreading.
  // renderSnapshot() counts on this when it measures them in a far taller window.
  column_->addStretch(1);
}

QWidget* DashboardContent::header() {
  auto* w = new QWidget(this);
  w->setObjectName(QStringLiteral("header"));
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(6);
  v->addWidget(new qim::AppMark(qim::AppIdentity::veldin(), w));
  // The first build makes the greeting with its attention already set. Later ones update the same
  // widget, since a new one would have no former state to fade from.
  if (!greeting_) {
    greeting_ = new Greeting(BoardParts::greeting(user_), board_.needsAttention(), w);
  } else {
    greeting_->setText(BoardParts::greeting(user_));
    greeting_->setAttention(board_.needsAttention());
  }
  v->addWidget(greeting_, 0, Qt::AlignLeft);
  // Changing a widget's parent hides it, as rebuild() does to a greeting it keeps, so it has to be
  // shown again.
  greeting_->show();
  // The day is that of zone_, not of UTC: at 23:30 UTC, a zone two hours ahead already reads the
  // next date.
  v->addWidget(Label::make(BoardParts::todayLine(clock_().toTimeZone(zone_).date()), w,
                           {.tint = Tint::secondary, .name = QStringLiteral("header.today")}));
  auto* headline = Label::make(board_.headline(), w,
                               {.text = TextStyle::title3, .name = QStringLiteral("header.headline"), .wrap = true});
  headline->setContentsMargins(0, 6, 0, 0);
  v->addWidget(headline);
  // Makes one link button under the headline. The click handler copies the target, because the
  // parameters are gone long before a click.
  auto link = [&](const QString& text, const QString& symbol, const QString& tip, Blocker::Target target,
                  const QString& name) {
    auto* b = new QToolButton(w);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setText(text);
    Icons::set(b, symbol);  // in the button's text colour, coral below
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    Tint::set(b, Look::coral());
    connect(b, &QToolButton::clicked, this, [this, target] { open(target); });
    clickOnReturn(b);  // as the rows and tiles under it
    v->addWidget(b, 0, Qt::AlignLeft);
  };
  if (const auto line = board_.approvalsLine())
    link(*line, QStringLiteral("checkmark.seal.fill"), QString::fromUtf8("Ouvre « Approbations »"), Blocker::Today{},
         QStringLiteral("header.approvals"));
  // One link for each alert, so with several alerts the name header.budget is not unique.
  for (const BudgetAlert& alert : board_.budgetAlerts)
    link(alert.sentence(), QStringLiteral("exclamationmark.triangle.fill"), QString::fromUtf8("Ouvre « Coûts IA »"),
         Blocker::Costs{}, QStringLiteral("header.budget"));
  return w;
}

// Status colours are resolved here with the look of the moment and handed to the tiles as plain
// colours, so a new palette reaches them through a rebuild.
QWidget* DashboardContent::tileGrid() {
  const Look look = Look::of(this);
  auto* grid = new TileGrid(this);
  for (const BoardParts::TileSpec& s : BoardParts::tiles(board_, clock_(), zone_)) {
    // The last two fields, status and action, start empty and are filled below where the spec has
    // them.
    Tile::Face face{s.title, s.value, s.note, s.trend, s.unit, s.goodWhenUp, std::nullopt, {}};
    if (s.status != BoardParts::Tint::none) face.status = tintColor(s.status, look);
    // The target is copied into the handler: the list of specs is a temporary that ends with the
    // loop.
    if (s.action) face.action = [this, target = *s.action] { open(target); };
    grid->add(new Tile(face, grid));
  }
  return grid;
}

// Equal stretch halves the width between the panels, and the top alignment leaves the shorter one
// at its own height. The layout also moves both panels under w, which makes the pair a single
// section of the column.
QWidget* DashboardContent::chartRow(QWidget* left, QWidget* right) {
  auto* w = new QWidget(this);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(32);
  row->addWidget(left, 1, Qt::AlignTop);
  row->addWidget(right, 1, Qt::AlignTop);
  return w;
}

// The label has a fixed width, so that the titles of a list start in line, and the title takes the
// room that is left. An empty symbol adds no widget at all, which shifts the positions in the
// layout; cards() relies on that.
QWidget* DashboardContent::navRow(const QString& symbol, const Tint::Pick& symbolColour, const QString& label,
                                  int labelWidth, const Tint::Pick& labelColour, const QString& title,
                                  const QString& trailing, std::function<void()> click, bool chevron) {
  auto* row = new Clickable(std::move(click), this);
  row->setObjectName(QStringLiteral("navRow"));
  row->setAccessibleName(title);
  // The list is passed as a function because it cannot be known yet: a Panel is made after its
  // content, so none stands above the row here, and cards() may still disable the row.
  if (row->focusPolicy() != Qt::NoFocus) Keys::moveAmong(row, [row] { return rowsBeside(row); });
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(kRowInset, 6, kRowInset, 6);
  if (!symbol.isEmpty()) {
    auto* s = new QLabel(row);
    s->setFixedWidth(18);
    Icons::set(s, symbol, 14, symbolColour);
    h->addWidget(s);
  }
  auto* l = Label::make(
      label, row,
      {.text = TextStyle::caption, .weight = QFont::Bold, .tint = labelColour, .name = QStringLiteral("navRow.label")});
  l->setFixedWidth(labelWidth);
  h->addWidget(l);
  h->addWidget(Label::make(title, row, {.name = QStringLiteral("navRow.title")}), 1);
  if (!trailing.isEmpty())
    h->addWidget(
        Label::make(trailing, row,
                    {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("navRow.trailing")}));
  // A row without a chevron keeps its room, so that the rows' trailing texts line up.
  auto* c =
      Label::make(QString::fromUtf8("›"), row, {.tint = Tint::tertiary, .name = QStringLiteral("navRow.chevron")});
  QSizePolicy keep = c->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  c->setSizePolicy(keep);
  c->setVisible(chevron);
  h->addWidget(c);
  return row;
}

QWidget* DashboardContent::pins() {
  auto* w = new QWidget(this);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  for (const PinnedLine& line : pinned_) {
    auto* row = new QWidget(w);
    auto* h = new QHBoxLayout(row);
    // No margin on the left, as the row inside brings its own inset; the right one is for the
    // unpin button.
    h->setContentsMargins(0, 0, kRowInset, 0);
    h->addWidget(navRow(QStringLiteral("pin.fill"), Tint::fixed(Look::accent()), line.kind, 60, Tint::secondary, line.title,
                        line.note, [this, target = line.target] { open(target); }),
                 1);
    auto* unpin = new QToolButton(row);
    unpin->setObjectName(QStringLiteral("pins.unpin"));
    unpin->setAccessibleName(QString::fromUtf8("Désépingler"));
    Icons::set(unpin, QStringLiteral("pin.slash"));
    unpin->setAutoRaise(true);
    // The title comes from outside: the tooltip shows it as text, never as markup.
    unpin->setToolTip(QStringLiteral("<p>") +
                      (QString::fromUtf8("Retire « ") + line.title + QString::fromUtf8(" » du tableau de bord")).toHtmlEscaped() +
                      QStringLiteral("</p>"));
    // The button passes on the pin's ref and nothing more; the line stays until setBoard() brings
    // a list without it.
    connect(unpin, &QToolButton::clicked, this, [this, ref = line.ref] {
      if (actions_.unpin) actions_.unpin(ref);
    });
    h->addWidget(unpin);
    v->addWidget(row);
    // The last line is recognised by its ref and gets no divider under it. last() has an element
    // here, since the loop is running over the same list.
    if (line.ref != pinned_.last().ref) addDivider(v, w);
  }
  return w;
}

QWidget* DashboardContent::night() {
  auto* w = new QWidget(this);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* head = Layouts::bar({kRowInset, 0, kRowInset, 8});
  head->addWidget(Label::make(morning_->summary(), w, {.name = QStringLiteral("morning.summary")}), 1);
  auto* seen = new QPushButton(QStringLiteral("Tout vu"), w);
  seen->setObjectName(QStringLiteral("morning.allSeen"));
  seen->setAccessibleName(QStringLiteral("Tout vu"));
  seen->setToolTip(QString::fromUtf8("Cache ce qui est là ; ce qui arrive ensuite revient ici."));
  // The click only calls the action. The rows stay until setBoard() brings a new digest.
  connect(seen, &QPushButton::clicked, this, [this] {
    if (actions_.allSeen) actions_.allSeen();
  });
  head->addWidget(seen);
  v->addLayout(head);
  // A group borrows its list from morning_, which does not change during this call; the click
  // handlers below copy what they need.
  struct Group {
    const char* label;
    const char* symbol;
    Tint::Pick colour;
    const QList<Morning::Line>* lines;
  };
  // The order here is the order on screen. An empty group adds nothing, not even a divider.
  const Group groups[] = {{"Échec", "xmark.octagon.fill", Tint::fixed(Look::ko()), &morning_->failed},
                          {"Sortie", "shippingbox.fill", Tint::fixed(Look::ok()), &morning_->releases},
                          {"Nouveau bug", "ladybug.fill", Tint::fixed(Look::ko()), &morning_->bugs},
                          {"Approbation", "hand.raised.fill", Tint::orange, &morning_->approvals}};
  for (const Group& g : groups)
    for (const Morning::Line& line : *g.lines) {
      // The divider goes above the row, because the summary already stands over the first one;
      // none is left under the last.
      addDivider(v, w);
      // The time is shown in zone_: 07:05 UTC reads 09:05 two hours ahead. A line without a date
      // gives an empty text, for which navRow() adds no label.
      const QString time = line.date ? Fr::locale().toString(line.date->toTimeZone(zone_), QStringLiteral("HH:mm")) : QString();
      v->addWidget(navRow(QString::fromLatin1(g.symbol), g.colour, QString::fromUtf8(g.label), 110, Tint::secondary,
                          line.title, time, [this, target = line.target] { open(target); }));
    }
  return w;
}

QWidget* DashboardContent::renders() {
  const Look look = Look::of(this);
  auto* w = new QWidget(this);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(12);
  for (const Render& r : board_.renders) {
    auto* one = new QWidget(w);
    one->setObjectName(QStringLiteral("render"));
    auto* c = new QVBoxLayout(one);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(
        Label::make(BoardParts::renderTitle(r), one, {.weight = QFont::Bold, .name = QStringLiteral("render.title")}),
        1);
    top->addWidget(Label::make(QString::number(r.progress) + QStringLiteral(" %"), one,
                               {.tint = Tint::secondary, .name = QStringLiteral("render.progress")}));
    c->addLayout(top);
    auto* bar = new QProgressBar(one);
    bar->setObjectName(QStringLiteral("render.bar"));
    bar->setRange(0, 100);
    // The label above shows the number as it came, while the bar is held to its range: at 130 the
    // label says "130 %" and the bar is full. QProgressBar ignores a value outside its range, so
    // without the clamp the bar would not move. Clamping before the cast also keeps a large 64-bit
    // value from being cut.
    bar->setValue(int(std::clamp<qint64>(r.progress, 0, 100)));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // A radius of 3 is half the bar's height of 6, which rounds its ends fully. The colours are
    // written into the sheet as they are now and do not follow a later palette.
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                           .arg(look.quaternary.name(), Look::accent().name()));
    c->addWidget(bar);
    c->addWidget(
        Label::make(BoardParts::renderDetail(r, clock_(), zone_), one,
                    {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("render.detail")}));
    v->addWidget(one);
  }
  return w;
}

QWidget* DashboardContent::cards() {
  auto* w = new QWidget(this);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  auto* head = new QHBoxLayout;
  head->setSpacing(14);
  head->setContentsMargins(kRowInset, 0, kRowInset, 6);
  for (const QString& count : BoardParts::cardCounts(board_.cards)) {
    head->addWidget(Label::make(
        count, w, {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("cards.count")}));
  }
  head->addStretch(1);
  // The button exists only while at least one card waits for its mission; otherwise the line holds
  // the counts alone.
  const int n = BoardParts::toCreate(board_.cards);
  if (n >= 1) {
    auto* create = new QPushButton(BoardParts::createButton(n), w);
    create->setObjectName(QStringLiteral("cards.create"));
    create->setAccessibleName(BoardParts::createButton(n));
    connect(create, &QPushButton::clicked, this, &DashboardContent::askCreate);
    head->addWidget(create);
  }
  v->addLayout(head);
  for (const CardState& c : board_.cards) {
    using S = CardState::Status;
    // A status not named here, such as toCreate, takes the secondary colour.
    const Tint::Pick statusColour = c.status == S::inProgress ? Tint::fixed(Look::accent())
                                    : c.status == S::blocked  ? Tint::fixed(Look::ko())
                                    : c.status == S::ready    ? Tint::fixed(Look::ok())
                                                              : Tint::Pick(Tint::secondary);
    // A card without a project has nothing to open: its click stays empty, its chevron is hidden
    // and its row is disabled below.
    std::function<void()> click;
    if (c.projectID) click = [this, id = *c.projectID] { open(Blocker::Project{id}); };
    QWidget* row = navRow({}, {}, rawValue(c.status), 120, statusColour, c.card.title, c.note, click, c.projectID.has_value());
    // The product between the status and the title.
    auto* tool = Label::make(
        c.card.tool, row, {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("cards.tool")});
    tool->setFixedWidth(80);
    // navRow() got no symbol, so position 0 is the status label and 1 the title; inserting at 1
    // puts the product between them. With a symbol it would land before the status. The cast holds
    // because navRow() gives its rows a QHBoxLayout.
    static_cast<QHBoxLayout*>(row->layout())->insertWidget(1, tool);
    row->setEnabled(c.projectID.has_value());
    v->addWidget(row);
    addDivider(v, w);
  }
  return w;
}

// Asks before creating, with one box at a time: a second click while a box exists does nothing.
void DashboardContent::askCreate() {
  if (confirmation_) return;
  // The count serves the title alone. The action receives no list, so which cards are created is
  // decided when it runs, not when the box opens.
  const int n = BoardParts::toCreate(board_.cards);
  auto* box = new QMessageBox(this);
  box->setObjectName(QStringLiteral("cards.confirm"));
  box->setWindowModality(Qt::WindowModal);
  box->setWindowTitle(BoardParts::createTitle(n));
  box->setText(BoardParts::createTitle(n));
  box->setInformativeText(QString::fromUtf8(
      "Une mission par carte, dans le projet de son produit. Les agents peuvent ensuite s’en saisir."));
  QPushButton* create = box->addButton(QString::fromUtf8("Créer"), QMessageBox::AcceptRole);
  create->setObjectName(QStringLiteral("cards.confirm.create"));
  box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("cards.confirm.cancel"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The clicked button is compared by pointer, so "Annuler" leads to nothing.
  connect(box, &QMessageBox::buttonClicked, this, [this, create](QAbstractButton* b) {
    if (b == create && actions_.createCards) actions_.createCards();
  });
  // The box deletes itself on closing, and this clears the pointer then; otherwise confirmation_
  // would dangle and block every later request.
  connect(box, &QObject::destroyed, this, [this] { confirmation_ = nullptr; });
  confirmation_ = box;
  // open() returns at once, so the answer arrives through the signal above and the rest of the
  // window's work goes on.
  box->open();
}

QWidget* DashboardContent::blockers() {
  auto* w = new QWidget(this);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  // With nothing blocked, a single quiet line replaces the list, and the function ends here.
  if (board_.blockers.isEmpty()) {
    auto* row = Layouts::row();
    row->setContentsMargins(kRowInset, 0, kRowInset, 0);
    auto* s = new QLabel(w);
    Icons::set(s, QStringLiteral("checkmark.circle"), 14, Tint::secondary);
    row->addWidget(s);
    row->addWidget(Label::make(QStringLiteral("Rien ne bloque."), w,
                               {.tint = Tint::secondary, .name = QStringLiteral("blockers.none")}),
                   1);
    v->addLayout(row);
    return w;
  }
  for (const Blocker& b : BoardParts::shownBlockers(board_.blockers)) {
    const QString when = b.date ? Fr::relative(*b.date, clock_(), zone_) : QString();
    // The tint is given as a function of the look, so the colour is worked out when the symbol is
    // drawn up with its look; the kind's tint is copied into it.
    v->addWidget(navRow(BoardParts::blockerSymbol(b.kind),
                        [t = BoardParts::blockerTint(b.kind)](const Look& l) { return tintColor(t, l); },
                        rawValue(b.kind), 150, Tint::secondary, b.title, when, [this, target = b.target] { open(target); }));
    addDivider(v, w);
  }
  if (const auto more = BoardParts::moreBlockers(board_.blockers)) {
    auto* l = Label::make(
        *more, w, {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("blockers.more")});
    l->setContentsMargins(kRowInset, 6, kRowInset, 0);
    v->addWidget(l);
  }
  return w;
}

QImage renderSnapshot(const Dashboard& board, bool dark) { return renderSnapshot(board, dark, std::nullopt, {}); }

QImage renderSnapshot(const Dashboard& board, bool dark, const std::optional<Morning>& morning,
                      const QList<PinnedLine>& pinned) {
  const qim::Appearance appearance = qim::Appearance::forDark(dark);
  qim::AppBackdrop backdrop(qim::AppIdentity::veldin(), appearance.textBackground, appearance);
  auto* padded = new QWidget;
  auto* layout = new QVBoxLayout(padded);
  layout->setContentsMargins(40, 32, 40, 32);
  padded->setPalette(appearance.palette());
  // The actions are empty, as nobody clicks in a picture.
  auto* content = new DashboardContent(board, morning, pinned, {}, padded);
  layout->addWidget(content);
  backdrop.setContent(padded);
  qim::applyAppearance(&backdrop, appearance);
  // Colours are taken from the palette when the sections are made: make them again in it.
  content->setBoard(board, morning, pinned);
  const int width = 1180;
  // The window has to be shown for its layouts to run, and this attribute keeps it off the screen.
  backdrop.setAttribute(Qt::WA_DontShowOnScreen, true);
  // The height is far more than needed, so that no section is squeezed while its natural height is
  // measured. processEvents() then lets the pending layout work finish before any geometry is
  // read.
  backdrop.resize(width, 20000);
  backdrop.show();
  QCoreApplication::processEvents();
  // As high as the sections reach at that width, with the 32 points under them.
  int bottom = 0;
  for (QWidget* section : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (section->isVisibleTo(content)) bottom = std::max(bottom, section->geometry().bottom());
  // bottom() is the last row inside a rectangle, hence the + 1. If the content starts 32 down and
  // its sections end at 999, that row maps to 1031 and the window becomes 1064 high: 32 + 1000 +
  // 32.
  backdrop.resize(width, content->mapTo(&backdrop, QPoint(0, bottom)).y() + 1 + 32);
  QCoreApplication::processEvents();
  // Twice the points in each direction, 2360 pixels across; with the ratio of 2 set below, the
  // painter still works in points.
  QImage image(QSize(width, backdrop.height()) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
  image.fill(appearance.textBackground);
  {
    QPainter painter(&image);
    backdrop.render(&painter);
  }
  backdrop.hide();
  return image;
}

}  // namespace veldin
