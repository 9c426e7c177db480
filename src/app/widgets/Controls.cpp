#include "app/widgets/Controls.h"

#include "app/widgets/Icons.h"
#include "app/widgets/Keys.h"

#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

QToolButton* refreshButton(QWidget* parent, const QString& objectName, const std::optional<Shortcut>& shortcut) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setText(QStringLiteral("Actualiser"));
  button->setAccessibleName(QStringLiteral("Actualiser"));
  Icons::set(button, QStringLiteral("arrow.clockwise"));
  if (shortcut) button->setToolTip(QStringLiteral("Actualiser (%1)").arg(Keys::label(*shortcut)));
  return button;
}

QProgressBar* busyBar(QWidget* parent, int maxWidth) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumWidth(maxWidth);
  return bar;
}

QWidget* busyPage(QWidget* parent, const QString& barName) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  QProgressBar* bar = busyBar(page);
  bar->setObjectName(barName);
  layout->addStretch(1);
  layout->addWidget(bar, 0, Qt::AlignCenter);
  layout->addStretch(1);
  return page;
}

}  // namespace veldin
