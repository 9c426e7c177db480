#include "app/dashboard/DashboardContent.h"

#include "core/base/Fr.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veldin {

namespace {

QWidget* tile(const QString& title, const QString& value, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setObjectName(QStringLiteral("dashboard.tile"));
  auto* layout = new QVBoxLayout(frame);
  auto* v = new QLabel(value, frame);
  v->setTextFormat(Qt::PlainText);
  QFont big = v->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  big.setBold(true);
  v->setFont(big);
  auto* t = new QLabel(title, frame);
  t->setTextFormat(Qt::PlainText);
  layout->addWidget(v);
  layout->addWidget(t);
  return frame;
}

}  // namespace

DashboardContent::DashboardContent(Dashboard board, QWidget* parent) : QWidget(parent), board_(std::move(board)) {
  setObjectName(QStringLiteral("dashboard.content"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Tableau de bord"), this);
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.8);
  f.setBold(true);
  title->setFont(f);
  layout->addWidget(title);
  auto* grid = new QGridLayout();
  grid->setSpacing(12);
  const QList<QPair<QString, QString>> figures = {
      {QStringLiteral("runs aujourd’hui"), QString::number(qint64(board_.runsToday.value))},
      {QStringLiteral("runs sur 7 jours"), QString::number(qint64(board_.runs7d.value))},
      {QStringLiteral("échecs sur 24 h"), QString::number(qint64(board_.failed24h.value))},
      {QStringLiteral("à approuver"), QString::number(board_.approvalsWaiting)},
      {QStringLiteral("escalades"), QString::number(board_.escalationsWaiting)},
      {QStringLiteral("en cours"), QString::number(board_.runningNow)},
      {QStringLiteral("projets actifs"), QString::number(board_.activeProjects)},
      {QStringLiteral("ce mois-ci"), Fr::euros(board_.eurMonth.value, 0)},
  };
  for (qsizetype i = 0; i < figures.size(); ++i)
    grid->addWidget(tile(figures[i].first, figures[i].second, this), int(i / 4), int(i % 4));
  layout->addLayout(grid);
  auto* blockers = new QLabel(this);
  blockers->setTextFormat(Qt::PlainText);
  blockers->setWordWrap(true);
  QStringList lines;
  for (const Blocker& b : board_.blockers) lines << rawValue(b.kind) + QStringLiteral(" · ") + b.title;
  blockers->setText(lines.isEmpty() ? QStringLiteral("Rien ne bloque.") : lines.join(QLatin1Char('\n')));
  layout->addWidget(blockers);
  layout->addStretch(1);
}

}  // namespace veldin
