#pragma once
// The one label of the screens: plain text (text from outside never becomes markup), with room
// above its first line for the accent of a capital ("À faire", "État", "Échec"), which rises above
// the font's ascent at the window's sizes. The room follows every change of font, and holds for
// selectable text too, whose document would otherwise clip the accent at its own top.
#include <QLabel>
#include <QPointer>

class QTextDocument;

namespace veldin {

class Label final : public QLabel {
 public:
  explicit Label(const QString& text = {}, QWidget* parent = nullptr);

  // The room a capital's accent needs above the ascent of `font`.
  static int accentRoom(const QFont& font);

 protected:
  bool event(QEvent* event) override;

 private:
  void keepRoom();
  QPointer<QTextDocument> document_;
  int added_ = 0;  // the room added to the contents' top margin
};

}  // namespace veldin
