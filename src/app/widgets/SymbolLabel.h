#pragma once
// A status text with its symbol before it, both in one colour from the look: the symbol stands
// level with the text's first line and is as tall as the text's letters.
#include "app/widgets/Tint.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace veldin {

class SymbolLabel final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SymbolLabel)
 public:
  // `wrap`: the text wraps over as many lines as it needs (a sentence from outside).
  explicit SymbolLabel(QWidget* parent = nullptr, bool wrap = false);

  // Shows `symbol` and `text`, in the colour `pick` takes from the look.
  void set(const QString& symbol, const QString& text, Tint::Pick pick);
  QString symbol() const { return symbol_; }
  QString text() const;
  QLabel* textLabel() const { return text_; }
  QLabel* symbolLabel() const { return image_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void drawSymbol();

  QLabel* image_;
  QLabel* text_;
  QString symbol_;
  Tint::Pick pick_;
};

}  // namespace veldin
