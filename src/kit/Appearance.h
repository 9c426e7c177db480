#pragma once
// How the kit's views look: light or dark, the secondary grey of faint lines and captions, the
// background behind text, and whether transparency is reduced. Qt 6.4 cannot switch the system's
// colour scheme, so the kit holds its own light and dark palettes and every kit view is given
// its appearance.
#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace qim {

struct Appearance {
  bool dark = false;
  QColor secondary;       // secondary content: faint lines, captions
  QColor textBackground;  // behind text and content
  bool reduceTransparency = false;

  static Appearance light();
  static Appearance darkAppearance();
  static Appearance forDark(bool dark);

  QColor primary() const;  // primary content (text)
  QColor window() const;   // window background
  // The kit's palette for this appearance.
  QPalette palette() const;
};

// Implemented by the kit's views, so that one call dresses a whole tree.
class Themed {
 public:
  virtual ~Themed() = default;
  virtual void setAppearance(const Appearance& appearance) = 0;
};

// Whether a palette is a dark one: its window colour is.
bool isDark(const QPalette& palette);

// A font `ratio` times the size of `base`, at `weight`: the kit's title, headline and caption
// sizes are ratios of the body font.
QFont scaledFont(const QFont& base, double ratio, QFont::Weight weight);

// The weight a semibold text of `font` takes: DemiBold, or Bold where the font's family has no
// face nearer to DemiBold than its bold one, as both are then drawn with that same face (and a
// weight of its own would have one more font matched and loaded). Widgets only, so the main
// thread's alone.
QFont::Weight semiboldWeight(const QFont& font);

// Gives `root` the appearance's palette and hands the appearance to every kit view in it.
void applyAppearance(QWidget* root, const Appearance& appearance);

// For as long as `root` lives, every window opened without a palette of its own (sheets,
// dialogs, menus, the application's other windows) is dressed, before it first shows, in the
// appearance of the window it belongs to, or in `root`'s when it belongs to none. Qt hands a
// window its own palette, not its parent's, so without this a sheet of a dark window would be
// drawn in the desktop's colours.
void dressNewWindows(QWidget* root);

}  // namespace qim
