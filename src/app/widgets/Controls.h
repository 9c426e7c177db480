#pragma once
// The small controls every screen repeats, built one way: the screen's title, the header's
// "Actualiser" button, a button that opens a menu, and the busy bar shown while something loads.
#include "app/widgets/Look.h"
#include "core/local/Shortcuts.h"

#include <QFont>
#include <QString>

#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class QWidget;

namespace veldin {

// A screen's visible title, at the top of its page: the bold second title style, on one line.
// A window title set on an embedded page shows nowhere; this does.
QLabel* screenTitle(const QString& text, QWidget* parent, const QString& objectName);
// A tool button that opens `menu` at a click, with room for its arrow beside the text (the
// style's own arrow sits over the text's end).
QToolButton* menuButton(QWidget* parent, const QString& objectName, const QString& text, QMenu* menu = nullptr);
// The "Plus" button of a row or a header: the "ellipsis.circle" symbol alone, borderless, that
// opens `menu` at a click; `accessibleName` says what the menu holds ("Plus d’actions").
QToolButton* moreButton(QWidget* parent, const QString& objectName, const QString& accessibleName, QMenu* menu);
// Keeps a search field at least as wide as its prompt, clear button included, so the prompt
// is never cut in a crowded bar.
void fitPrompt(QLineEdit* field);
// The largest font from the size of `style` down to that of `floor` in which `text` is at most
// `width` wide (`floor`'s when none is): a large field whose prompt is never cut.
QFont fittingFont(TextStyle style, TextStyle floor, const QString& text, int width, QFont::Weight weight = QFont::Normal);
// Keeps a picker as wide as its longest entry as entries change: a crowded bar never puts the
// arrow over the text ("Tous les projets").
void fitEntries(QComboBox* picker);
// The "Actualiser" button of every screen: the circular arrow beside its French name, and the
// screen's shortcut in its tooltip ("Actualiser (Ctrl+R)") when it has one.
QToolButton* refreshButton(QWidget* parent, const QString& objectName,
                           const std::optional<Shortcut>& shortcut = std::nullopt);
// Keeps a text view as high as its text, wrapped at its width, up to `maxHeight`, where it
// scrolls: a log of one line takes one line, not a tall empty box. It follows changes of the
// text and of the view's width.
void fitToText(QPlainTextEdit* view, int maxHeight);
// An indeterminate bar without text, at most `maxWidth` wide, named "Chargement" for assistive
// technology.
QProgressBar* busyBar(QWidget* parent, int maxWidth = 160);
// A page of its own for a screen or pane that waits for its data: the busy bar, named `barName`,
// centred.
QWidget* busyPage(QWidget* parent, const QString& barName);

// A titled section of a form or sheet, its title also its accessible name; `name` is its
// objectName when given.
QGroupBox* sectionBox(const QString& title, QWidget* parent, const QString& name = {});
// A tooltip that shows `text` as it is, even when it looks like HTML.
QString plainTip(const QString& text);

// The one thin line between parts of a screen (a list and its pane, a header and its rows): one
// point of the secondary colour at a quarter, in both looks.
QFrame* divider(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);
}  // namespace veldin
