#include "app/widgets/SymbolLabel.h"

#include "app/widgets/Label.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace veldin {

SymbolLabel::SymbolLabel(QWidget* parent, bool wrap) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  image_ = new QLabel(this);
  image_->setObjectName(QStringLiteral("symbol"));
  // The symbol says again what the text says.
  image_->setAccessibleName(QString());
  row->addWidget(image_, 0, Qt::AlignTop);
  text_ = new Label(QString(), this);
  text_->setObjectName(QStringLiteral("text"));
  text_->setWordWrap(wrap);
  row->addWidget(text_, 1);
}

void SymbolLabel::set(const QString& symbol, const QString& text, Tint::Pick pick) {
  symbol_ = symbol;
  pick_ = std::move(pick);
  text_->setText(text);
  setAccessibleName(text);
  Tint::set(text_, pick_);
  drawSymbol();
}

QString SymbolLabel::text() const { return text_->text(); }

void SymbolLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange && !symbol_.isEmpty()) drawSymbol();
}

void SymbolLabel::drawSymbol() {
  const QFontMetrics fm(text_->font());
  // Centred on the first line: the picture is a line high, the symbol inside it the capitals'.
  image_->setFixedHeight(fm.height());
  image_->setAlignment(Qt::AlignCenter);
  Icons::set(image_, symbol_, fm.capHeight() + fm.descent(), pick_);
}

}  // namespace veldin
