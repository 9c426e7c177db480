/*
 * Builds one centred column whose children are made once and then only shown or hidden to display
 * a state. The constructors that take a title first build the empty column, then go through show.
 * The getters read the children's visibility, so what is reported is what is displayed. Only the
 * button is made later, on first request.
 */
#include "app/widgets/Placeholder.h"

#include "app/widgets/Label.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Look.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace veldin {

Placeholder::Placeholder(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(6);
  // This stretch and the equal one added last share the spare height, which keeps the column
  // centred vertically.
  layout->addStretch(1);
  image_ = new QLabel(this);
  image_->setObjectName(QStringLiteral("placeholder.icon"));
  image_->setAlignment(Qt::AlignCenter);
  layout->addWidget(image_);
  // The title and the description: plain text, wrapped and centred.
  auto line = [this](const QString& name) {
    QLabel* label = new Label(QString(), this);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
  };
  title_ = line(QStringLiteral("placeholder.title"));
  QFont font = title_->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  title_->setFont(font);
  layout->addWidget(title_);
  description_ = line(QStringLiteral("placeholder.description"));
  // The secondary text colour of whatever look the placeholder is shown in.
  description_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(description_);
  busy_ = busyBar(this);
  busy_->setObjectName(QStringLiteral("placeholder.busy"));
  layout->addWidget(busy_, 0, Qt::AlignCenter);
  busy_->hide();
  layout->addStretch(1);
  description_->hide();
}

Placeholder::Placeholder(const QString& title, const QString& iconName, QWidget* parent)
    : Placeholder(title, iconName, QString(), parent) {}

Placeholder::Placeholder(const QString& title, const QString& iconName, const QString& description, QWidget* parent)
    : Placeholder(parent) {
  show(iconName, title, description);
}

void Placeholder::show(const QString& iconName, const QString& title, const QString& description) {
  icon_ = iconName;
  // drawIcon reads icon_, so the name has to be stored first.
  drawIcon();
  image_->setVisible(!iconName.isEmpty());
  title_->setText(title);
  title_->setVisible(!title.isEmpty());
  description_->setText(description);
  description_->setVisible(!description.isEmpty());
  // Ends a busy state. The button is left alone: after showBusy has hidden it, it stays hidden
  // until setButtonVisible(true).
  busy_->hide();
  setAccessibleName(title);
}

void Placeholder::showBusy() {
  image_->hide();
  title_->hide();
  description_->hide();
  // The button exists only once it has been asked for.
  if (button_) button_->hide();
  busy_->show();
  setAccessibleName(QStringLiteral("Chargement"));
}

QPushButton* Placeholder::button(const QString& title, const QString& objectName) {
  if (!button_) {
    button_ = new QPushButton(this);
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Under the description, above the busy bar and the closing stretch.
    layout->insertWidget(layout->indexOf(busy_), button_, 0, Qt::AlignCenter);
  }
  button_->setText(title);
  button_->setAccessibleName(title);
  button_->setObjectName(objectName);
  return button_;
}

void Placeholder::setButtonVisible(bool visible) {
  if (button_) button_->setVisible(visible);
}

// isVisibleTo leaves the placeholder's own visibility out, so the answer holds before its window
// is shown. During a busy state the title reads as empty, though the label still holds its text.
QString Placeholder::title() const { return title_->isVisibleTo(this) ? title_->text() : QString(); }
QString Placeholder::description() const {
  return description_->isVisibleTo(this) ? description_->text() : QString();
}
bool Placeholder::isBusy() const { return busy_->isVisibleTo(this); }

void Placeholder::drawIcon() {
  // Tinted in the secondary colour of the look, and drawn again when the look changes.
  if (!icon_.isEmpty()) {
    Icons::set(image_, icon_, 48, Tint::secondary);
    return;
  }
  // An empty name drops the previous symbol.
  Icons::clear(image_);
}

}  // namespace veldin
