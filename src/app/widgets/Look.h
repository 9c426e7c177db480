#pragma once
// The one table of the system colours and text styles the screens name (primary, secondary,
// orange, purple…; caption, headline, title 3…), light and dark: a screen names a style and a
// colour from here and writes no colour or size of its own. Qt 6.4 has no colour-scheme setting,
// so the appearance is ours: dark where the widget's palette is dark (the kit's dark palette).
#include <QColor>
#include <QFont>

class QWidget;

namespace veldin {

enum class TextStyle {
  caption2, caption, footnote, subheadline, callout, body, headline, title3, title2, title, largeTitle,
  figure  // a tile's value, shown large
};

struct Look {
  bool dark = false;
  QColor background;      // the text background the screens sit on
  QColor primary;         // text
  QColor secondary;       // captions, faint labels
  QColor tertiary;
  QColor quaternary;      // faint fills and outlines
  QColor red, orange, yellow, green, blue, purple, gray;
  QColor link;            // a link's text: the kit palette's link colour
  QColor card;            // a tile's or card's fill, a step off the background

  static Look light();
  static Look darkLook();
  static Look forDark(bool dark);
  // The look of the widget's palette: dark when its window colour is dark.
  static Look of(const QWidget* widget);

  // The board's own colours: what went well, what failed, the header's action lines, the
  // rankings' bars.
  static QColor ok();
  static QColor ko();
  static QColor coral();
  static QColor accent();
  // The health grid's alerts: a red of its own, the same in both looks.
  static QColor alert();
};

// The font of a text style, scaled from the application's body font.
QFont styleFont(TextStyle style, QFont::Weight weight = QFont::Normal);
// The same size in the system's monospaced family, for versions, commits and command output.
QFont monoFont(TextStyle style, QFont::Weight weight = QFont::Normal);
// The colour at a given opacity (0…1).
QColor withAlpha(QColor color, double opacity);

}  // namespace veldin
