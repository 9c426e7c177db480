#include "app/insights/SecurityView.h"

#include "app/insights/InsightWidgets.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Keys.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"
#include "core/base/Async.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace veldin {

namespace {

const QString kOpen = QStringLiteral("Ouvrir l’avis");
const QString kCopy = QStringLiteral("Copier le titre");

// A tag beside the package's name ("en ligne", "EXPLOITÉE", "Nouveau").
Label::Style tag(Tint::Pick tint) { return {.text = TextStyle::caption2, .weight = QFont::Bold, .tint = std::move(tint)}; }

Label* named(Label* label, const QString& name) {
  label->setObjectName(name);
  return label;
}

// An alert's row: one Tab stop, framed when the keyboard reaches it. The Menu key and Shift+F10
// open its menu on the row, as a right click does. Up and Down, Home and End move the keyboard
// among the alerts, as in a list: left to the page, they would scroll it under a focus that stays
// put.
class AlertRow final : public QWidget {
 public:
  explicit AlertRow(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    Keys::moveAmong(this, [this] { return siblings(); });
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool menuKey = (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (!menuKey) {
      QWidget::keyPressEvent(event);
      return;
    }
    const QPoint at = rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
    QCoreApplication::sendEvent(this, &menu);
  }
  void paintEvent(QPaintEvent*) override { Focus::paintRingIfFocused(this); }

 private:
  // The alerts' rows in the order the list shows them.
  QList<QWidget*> siblings() {
    QList<QWidget*> rows;
    const QLayout* layout = parentWidget() ? parentWidget()->layout() : nullptr;
    if (!layout) return {this};
    for (int i = 0; i < layout->count(); ++i)
      if (auto* row = dynamic_cast<AlertRow*>(layout->itemAt(i)->widget()); row && row->isVisible() && row->isEnabled())
        rows.append(row);
    return rows;
  }
};

}  // namespace

SecurityView::SecurityView(SecurityModel* model, Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
  if (!hooks_.clock) hooks_.clock = [] { return QDateTime::currentDateTimeUtc(); };
  if (!hooks_.open) throw std::logic_error("SecurityView: no opener");
  setObjectName(QStringLiteral("security"));
  setAccessibleName(QStringLiteral("Sécurité"));
  setWindowTitle(QStringLiteral("Sécurité"));
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  bar->addWidget(screenTitle(QStringLiteral("Sécurité"), this, QStringLiteral("screen.title")));
  // The window's subtitle: a line of the header on this platform.
  subtitle_ = named(Label::make({}, this, {.text = TextStyle::callout, .tint = Tint::secondary}),
                    QStringLiteral("security.subtitle"));
  bar->addWidget(subtitle_);
  bar->addStretch(1);
  rerun_ = Insight::toolButton(this, QStringLiteral("security.rerun"), QStringLiteral("Relancer la veille"),
                               QStringLiteral("play"));
  reload_ = refreshButton(this, QStringLiteral("security.refresh"));
  bar->addWidget(rerun_);
  bar->addWidget(reload_);
  layout->addLayout(bar);

  stack_ = new QStackedWidget(this);
  empty_ = new Placeholder(stack_);
  empty_->setObjectName(QStringLiteral("security.empty"));
  scroll_ = new QScrollArea(stack_);
  scroll_->setObjectName(QStringLiteral("security.list"));
  scroll_->setAccessibleName(QStringLiteral("Alertes"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // It only scrolls: no Tab stop of its own, where the keyboard would sit unseen between the
  // bar and the alerts.
  scroll_->setFocusPolicy(Qt::NoFocus);
  stack_->addWidget(empty_);
  stack_->addWidget(scroll_);
  layout->addWidget(stack_, 1);

  notice_ = Label::make({}, this,
                        {.text = TextStyle::callout, .name = QStringLiteral("security.notice"), .wrap = true});
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setMargin(8);
  notice_->setAutoFillBackground(true);
  notice_->setBackgroundRole(QPalette::AlternateBase);
  layout->addWidget(notice_);

  connect(rerun_, &QToolButton::clicked, this, [this] { Async::spawn(model_, model_->rerun()); });
  connect(reload_, &QToolButton::clicked, this, [this] { Async::spawn(model_, model_->load()); });
  connect(model_, &SecurityModel::alertsChanged, this, &SecurityView::refresh);
  connect(model_, &SecurityModel::noticeChanged, this, &SecurityView::refreshNotice);
  refresh();
  refreshNotice();
}

void SecurityView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Async::spawn(model_, model_->load());
  refreshNotice();
}

void SecurityView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Leaving the screen ends the notice's time at once.
  if (model_->notice()) model_->noticeHidden();
}

void SecurityView::refreshNotice() {
  const auto& notice = model_->notice();
  notice_->setText(notice.value_or(QString()));
  notice_->setVisible(notice.has_value());
  if (notice && isVisible()) model_->noticeShown();
}

void SecurityView::refresh() {
  const auto& alerts = model_->alerts();
  subtitle_->setText(SecurityRows::subtitle(alerts));
  if (!alerts) {
    empty_->show(QStringLiteral("exclamationmark.shield"), Kestrom::problem());
    stack_->setCurrentWidget(empty_);
    return;
  }
  if (alerts->isEmpty()) {
    empty_->show(QStringLiteral("checkmark.shield"), QStringLiteral("Rien d’urgent"),
                 QStringLiteral("Kestrom ne voit aucune faille qui vaille une action."));
    stack_->setCurrentWidget(empty_);
    return;
  }
  // Each new read rebuilds the rows, also the periodic one that no key asked for: the list stays
  // where the user scrolled it, and the alert with the keyboard focus keeps it.
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  for (const KestromAlert& alert : *alerts) rows->addWidget(makeRow(alert, list));
  rows->addStretch(1);
  stack_->setCurrentWidget(scroll_);
  Layouts::swapContent(scroll_, list);
}

QWidget* SecurityView::makeRow(const KestromAlert& alert, QWidget* parent) {
  const KestromFinding& top = alert.top();
  auto* row = new AlertRow(parent);
  row->setObjectName(QStringLiteral("security.row"));
  row->setProperty("alertID", alert.id());
  row->setAccessibleName(alert.package() + u' ' + top.version);
  auto* v = new QVBoxLayout(row);
  // Room for the focus frame on each side of the texts.
  v->setContentsMargins(6, 4, 6, 4);
  v->setSpacing(4);

  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  auto* shield = new QLabel(row);
  shield->setObjectName(QStringLiteral("security.shield"));
  if (alert.urgent()) Icons::set(shield, QStringLiteral("exclamationmark.shield.fill"), 16, Tint::red);
  else Icons::set(shield, QStringLiteral("shield"), 16, Tint::orange);
  head->addWidget(shield);
  head->addWidget(named(Label::make(alert.package() + u' ' + top.version, row, {.text = TextStyle::headline}),
                        QStringLiteral("security.package")));
  auto* host = Insight::chip(top.host, row);
  host->setObjectName(QStringLiteral("security.host"));
  head->addWidget(host);
  if (top.scope == u"public")
    head->addWidget(named(Label::make(QStringLiteral("en ligne"), row, tag(Tint::secondary)), QStringLiteral("security.public")));
  if (alert.kev())
    head->addWidget(named(Label::make(QStringLiteral("EXPLOITÉE"), row, tag(Tint::red)), QStringLiteral("security.kev")));
  if (alert.isNew(hooks_.clock()))
    head->addWidget(named(Label::make(QStringLiteral("Nouveau"), row, tag(Tint::blue)), QStringLiteral("security.new")));
  head->addStretch(1);
  head->addWidget(named(Label::make(SecurityRows::severity(top), row, {.text = TextStyle::caption, .tint = Tint::secondary}),
                        QStringLiteral("security.severity")));
  v->addLayout(head);

  auto* title = named(Label::make(top.title, row, {.text = TextStyle::callout, .wrap = true}), QStringLiteral("security.title"));
  title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);  // two lines at most
  v->addWidget(title);
  v->addWidget(named(Label::make(SecurityRows::details(alert), row,
                                 {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true, .selectable = true}),
                     QStringLiteral("security.details")));
  v->addWidget(named(Label::make(SecurityRows::places(alert), row,
                                 {.text = TextStyle::caption, .mono = true, .tint = Tint::tertiary, .wrap = true, .selectable = true}),
                     QStringLiteral("security.places")));
  if (alert.note)
    v->addWidget(named(Label::make(QStringLiteral("✓ ") + *alert.note, row, {.text = TextStyle::caption, .tint = Tint::green, .wrap = true}),
                       QStringLiteral("security.note")));

  row->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(row, &QWidget::customContextMenuRequested, this, [this, row, alert](const QPoint& at) {
    // The view's, not the row's: a read that rebuilds the rows while the menu is open (the
    // periodic one) deletes the row from inside the menu's own loop.
    QMenu menu(this);
    for (const QString& entry : menuEntries(alert))
      connect(menu.addAction(entry), &QAction::triggered, this, [this, alert, entry] { trigger(alert, entry); });
    menu.exec(row->mapToGlobal(at));
  });
  return row;
}

QStringList SecurityView::menuEntries(const KestromAlert& alert) const {
  QStringList out;
  if (SecurityRows::advisory(alert.top())) out.append(kOpen);
  out.append(kCopy);
  return out;
}

void SecurityView::trigger(const KestromAlert& alert, const QString& entry) {
  if (entry == kOpen) {
    if (auto url = SecurityRows::advisory(alert.top())) hooks_.open(*url);
  } else if (entry == kCopy) {
    QApplication::clipboard()->setText(SecurityRows::copyTitle(alert));
  }
}

QWidget* SecurityView::row(const QString& id) const {
  for (QWidget* w : scroll_->findChildren<QWidget*>(QStringLiteral("security.row")))
    if (w->property("alertID").toString() == id) return w;
  return nullptr;
}

}  // namespace veldin
