/*
 * Builds a page whose two equal stretches keep a narrow progress bar in the middle.
 */
#include "app/widgets/Busy.h"

#include <QProgressBar>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace veldin::Busy {

QWidget* page(QWidget* parent, const QString& barName) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QProgressBar(page);
  bar->setObjectName(barName);
  // Minimum and maximum both at 0 make Qt animate the bar without measuring progress.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumWidth(160);
  layout->addStretch(1);
  layout->addWidget(bar, 0, Qt::AlignCenter);
  layout->addStretch(1);
  return page;
}

}  // namespace veldin::Busy
