#include "app/widgets/Placeholder.h"

#include "app/widgets/Icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veldin {

Placeholder::Placeholder(const QString& title, const QString& iconName, QWidget* parent)
    : QWidget(parent) {
  setAccessibleName(title);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  auto* image = new QLabel(this);
  image->setObjectName(QStringLiteral("placeholder.icon"));
  Icons::set(image, iconName, 48, Tint::secondary);
  image->setAlignment(Qt::AlignCenter);
  layout->addWidget(image);
  auto* label = new QLabel(title, this);
  label->setObjectName(QStringLiteral("placeholder.title"));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  label->setFont(font);
  layout->addWidget(label);
  layout->addStretch(1);
}

}  // namespace veldin
