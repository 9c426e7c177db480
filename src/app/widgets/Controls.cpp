#include "app/widgets/Controls.h"

#include "app/widgets/Icons.h"
#include "app/widgets/Keys.h"

#include <QProgressBar>
#include <QToolButton>

namespace veldin {

QToolButton* refreshButton(QWidget* parent, const QString& objectName, const std::optional<Shortcut>& shortcut) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setText(QStringLiteral("Actualiser"));
  button->setAccessibleName(QStringLiteral("Actualiser"));
  button->setIcon(Icons::icon(QStringLiteral("arrow.clockwise")));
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

}  // namespace veldin
