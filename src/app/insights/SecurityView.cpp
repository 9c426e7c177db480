#include "app/insights/SecurityView.h"

#include "app/insights/InsightWidgets.h"
#include "app/widgets/Tint.h"
#include "app/widgets/Controls.h"
#include "core/base/Async.h"
#include "platform/AppOpener.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

namespace {

const QString kOpen = QStringLiteral("Ouvrir l’avis");
const QString kCopy = QStringLiteral("Copier le titre");

QLabel* tag(const QString& text, QWidget* parent, const std::optional<QColor>& color, const QString& name) {
  auto* l = Insight::label(text, parent, Insight::Style::caption2);
  l->setObjectName(name);
  l->setWordWrap(false);
  l->setFont(Insight::font(Insight::Style::caption2, true));
  if (color) Tint::set(l, *color);
  else Tint::set(l, Tint::secondary);
  return l;
}
}  // namespace

SecurityView::SecurityView(SecurityModel* model, Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
  if (!hooks_.clock) hooks_.clock = [] { return QDateTime::currentDateTimeUtc(); };
  if (!hooks_.open) hooks_.open = [](const QUrl& url) { AppOpener::shared()->open(url); };
  setObjectName(QStringLiteral("security"));
  setAccessibleName(QStringLiteral("Sécurité"));
  setWindowTitle(QStringLiteral("Sécurité"));
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  bar->addWidget(Insight::screenTitle(QStringLiteral("Sécurité"), this));
  // The window's subtitle: a line of the header on this platform.
  subtitle_ = Insight::label({}, this, Insight::Style::callout);
  subtitle_->setObjectName(QStringLiteral("security.subtitle"));
  subtitle_->setWordWrap(false);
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
  stack_->addWidget(empty_);
  stack_->addWidget(scroll_);
  layout->addWidget(stack_, 1);

  notice_ = Insight::label({}, this, Insight::Style::callout);
  notice_->setObjectName(QStringLiteral("security.notice"));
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
  Tint::set(subtitle_, Tint::secondary);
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
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  for (const KestromAlert& alert : *alerts) rows->addWidget(makeRow(alert, list));
  rows->addStretch(1);
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  scroll_->setWidget(list);
  stack_->setCurrentWidget(scroll_);
}

QWidget* SecurityView::makeRow(const KestromAlert& alert, QWidget* parent) {
  const KestromFinding& top = alert.top();
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("security.row"));
  row->setProperty("alertID", alert.id());
  row->setAccessibleName(alert.package() + u' ' + top.version);
  auto* v = new QVBoxLayout(row);
  v->setContentsMargins(0, 4, 0, 4);
  v->setSpacing(4);

  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  auto* shield = new QLabel(row);
  shield->setObjectName(QStringLiteral("security.shield"));
  shield->setProperty("symbol", alert.urgent() ? QStringLiteral("exclamationmark.shield.fill") : QStringLiteral("shield"));
  shield->setPixmap(Insight::shield(alert.urgent() ? Insight::red() : Insight::orange(), alert.urgent()));
  head->addWidget(shield);
  auto* name = Insight::label(alert.package() + u' ' + top.version, row, Insight::Style::headline);
  name->setObjectName(QStringLiteral("security.package"));
  name->setWordWrap(false);
  head->addWidget(name);
  auto* host = Insight::chip(top.host, row);
  host->setObjectName(QStringLiteral("security.host"));
  head->addWidget(host);
  if (top.scope == u"public") head->addWidget(tag(QStringLiteral("en ligne"), row, std::nullopt, QStringLiteral("security.public")));
  if (alert.kev()) head->addWidget(tag(QStringLiteral("EXPLOITÉE"), row, Insight::red(), QStringLiteral("security.kev")));
  if (alert.isNew(hooks_.clock()))
    head->addWidget(tag(QStringLiteral("Nouveau"), row, Insight::blue(), QStringLiteral("security.new")));
  head->addStretch(1);
  auto* sev = Insight::label(SecurityRows::severity(top), row, Insight::Style::caption);
  sev->setObjectName(QStringLiteral("security.severity"));
  sev->setWordWrap(false);
  Tint::set(sev, Tint::secondary);
  head->addWidget(sev);
  v->addLayout(head);

  auto* title = Insight::label(top.title, row, Insight::Style::callout);
  title->setObjectName(QStringLiteral("security.title"));
  title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);  // two lines at most
  v->addWidget(title);
  auto* details = Insight::label(SecurityRows::details(alert), row, Insight::Style::caption, true);
  details->setObjectName(QStringLiteral("security.details"));
  Tint::set(details, Tint::secondary);
  v->addWidget(details);
  auto* places = Insight::label(SecurityRows::places(alert), row, Insight::Style::caption, true);
  places->setObjectName(QStringLiteral("security.places"));
  places->setFont(Insight::font(Insight::Style::caption, false, true));
  Tint::set(places, Tint::tertiary);
  v->addWidget(places);
  if (alert.note) {
    auto* note = Insight::label(QStringLiteral("✓ ") + *alert.note, row, Insight::Style::caption);
    note->setObjectName(QStringLiteral("security.note"));
    Tint::set(note, Insight::green());
    v->addWidget(note);
  }

  row->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(row, &QWidget::customContextMenuRequested, this, [this, row, alert](const QPoint& at) {
    QMenu menu(row);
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
