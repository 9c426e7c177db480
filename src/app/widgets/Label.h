#pragma once
// The one label of the screens: plain text (text from outside never becomes markup), with room
// above its first line for the accent of a capital ("À faire", "État", "Échec"), which rises above
// the font's ascent at the window's sizes. The room follows every change of font, and holds for
// selectable text too, whose document would otherwise clip the accent at its own top. It is
// measured once the label is polished (before it is first measured or shown), and for a label
// hidden on purpose (a toast, an error line) when it shows.
#include "app/widgets/Look.h"
#include "app/widgets/Tint.h"

#include <QLabel>
#include <QPointer>

class QTextDocument;

namespace veldin {

class Label final : public QLabel {
 public:
  // What a label of the screens is: a named text style, a colour from the look (the text colour
  // when none), a name for tests and assistive technology, wrapping and selection.
  struct Style {
    TextStyle text = TextStyle::body;
    QFont::Weight weight = QFont::Normal;
    bool mono = false;
    Tint::Pick tint{};
    QString name{};  // its objectName (its text stays what assistive technology reads)
    bool wrap = false;
    bool selectable = false;
  };

  explicit Label(const QString& text = {}, QWidget* parent = nullptr);
  // The label of `text` in `style`.
  static Label* make(const QString& text, QWidget* parent, const Style& style);

  // The room a capital's accent needs above the ascent of `font`.
  static int accentRoom(const QFont& font);

  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void keepRoom();
  void applyRoom();
  QPointer<QTextDocument> document_;
  bool polished_ = false;
  bool pending_ = false;  // a room to measure once the label shows
  int added_ = 0;  // the room added to the contents' top margin
  bool adjusting_ = false;
};

}  // namespace veldin
