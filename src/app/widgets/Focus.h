#pragma once
// The keyboard focus on controls the style does not frame (rows that take a click, tiles, lists
// drawn by hand), and across the rebuilds of a page that shows new data.
#include <QList>
#include <QPointer>
#include <QProxyStyle>
#include <QSet>
#include <QString>

#include <optional>

class QLabel;
class QPainter;
class QRectF;
class QWidget;

namespace veldin::Focus {

// The focus frame, just inside `rect`, its corners rounded like the control's: the palette's
// highlight colour, 2 px.
void paintRing(QPainter& painter, const QRectF& rect, const QWidget* widget, double radius = 6);
// Whether the widget holds the focus and came by it from the keyboard (a click gives no frame,
// as with the style's own controls).
bool shows(const QWidget* widget);
// The same for what a style option describes (a row of a list, a button being drawn).
bool shows(const QStyleOption& option);
// Draws it around the whole widget when `shows` holds; for its paint event.
void paintRingIfFocused(QWidget* widget);
// Draws it over what a widget of the library paints, for those the style leaves bare when they
// have the focus (a selectable label, a text view without a border): on the widget, or on its
// viewport for a scroll area.
void frame(QWidget* widget);
// A text the user selects to copy it, made a Tab stop too: framed when the keyboard brings it the
// focus, with room around the text for the frame.
void textStop(QLabel* label);

// Once for the application: a control the keyboard gives the focus to (Tab, Backtab, an arrow,
// Home or End, a shortcut) is scrolled into view whole, frame included, in each scroll area
// around it (Qt scrolls only for a Tab from inside the area, and only to a text field's cursor).
// A focus move the user did not make by keyboard scrolls nothing. Home and End bring the focus
// frame as Qt's arrows do.
void keepInView();

// Disables or enables a control without sending the focus it holds elsewhere: Qt would pass it
// to the next control in the window and scroll the list to it. While the control is disabled
// (busy), the focus waits beside it, Tab going on from there; enabled again, it takes the focus
// back if the focus still waits there. The control may be a row of controls disabled together:
// the one of them that held the focus takes it back.
void setEnabledInPlace(QWidget* control, bool enabled);

// Tab goes through the controls under `container` in the order its layout shows them, top to
// bottom and along a row from its start (hidden ones keep their place for when they show),
// right after the container. Qt follows the order in which the widgets were made: the parts a
// page makes on a later update (a new row, a check) would otherwise come after all the others.
// Only a control out of order is moved, so the focus waiting beside a disabled control keeps
// its place. For a page that adds its parts as its data comes, after each update.
void followLayout(QWidget* container);

// The application's style with the frame on the controls it leaves bare when they have the
// focus: flat push buttons (the rows of runs and tasks that are buttons). A framed push button
// keeps room on each side of its text: the platform style pads only the short ones (up to its
// minimum width) and draws a long text against the frame.
class Style final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  static constexpr int textPadding = 12;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  // A check box keeps an edge that shows on the page in both looks: the platform style draws it
  // a shade off the window colour, which is lost on the dark page. A checked button of a picker
  // (push or tool button, neither flat nor auto-raised) is filled with a tint of the highlight,
  // for the same reason.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  // The toolbar's overflow button shows a symbol of ours: the style's own is a set of bitmaps
  // whose reading loads every image format Qt has, before the window is first painted.
  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Keeps the focus through a rebuild of a container's children. Made before the old children go,
// it notes the focused one (by its object name, accessible name and rank among the children
// alike) and parks the focus in the container (on a bare child of its own), so hiding the old
// child does not send it elsewhere; when it goes out of scope, the focused child takes the focus
// back if the rebuild left it in place, shown and enabled; else the new child that matches takes
// it (by its object name alone when its accessible name changed with its state).
// While the match cannot take it yet (disabled while busy, not shown yet), the focus waits there
// and the next rebuild aims at the same place.
class Keeper {
 public:
  explicit Keeper(QWidget* container);
  ~Keeper();
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  struct Place {
    QString name;
    QString accessible;
    qsizetype rank = 0;      // among the children with both names
    qsizetype nameRank = 0;  // among the children with that object name
  };

 private:
  QPointer<QWidget> container_;
  std::optional<Place> place_;
  QPointer<QWidget> kept_;  // the focused child, while it may outlive the rebuild
  QSet<const QWidget*> before_;
};

}  // namespace veldin::Focus
