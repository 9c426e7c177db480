#pragma once
// The building blocks the insight screens share: the empty-state panel (a symbol, a title, a
// description), the busy indicator, the text styles of the named fonts and the colours of the
// status lines. Outside text always goes in as plain text.
#include "app/widgets/Placeholder.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWidget>

class QLabel;
class QLayout;
class QToolButton;

namespace veldin::Insight {

enum class Style { caption, caption2, callout, headline, title2 };
QFont font(Style style, bool bold = false, bool mono = false);

// Fixed colours that read on light and dark backgrounds.
QColor red();
QColor green();
QColor orange();
QColor purple();
QColor blue();
// A label of outside text: plain, word-wrapped, selectable when asked.
QLabel* label(const QString& text, QWidget* parent, Style style = Style::callout, bool selectable = false);

// A screen's title: the large bold style, on one line.
QLabel* screenTitle(const QString& text, QWidget* parent);
// A header tool button: its text (also its accessible name) beside the bundled symbol.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& icon);

// The empty-state panel is the shared placeholder: symbol, bold title, description.
using EmptyState = Placeholder;

// A caption on a capsule of faint fill (a host name, a tag).
QLabel* chip(const QString& text, QWidget* parent);

// An indeterminate progress bar, centred.
QWidget* busy(QWidget* parent, const QString& name);

// A screen's three states in one stack: the busy indicator, the empty line and the scrolled list,
// named "<prefix>.busy", "<prefix>.empty" and "<prefix>.list".
struct StatePages {
  QStackedWidget* stack;
  QWidget* busy;
  EmptyState* empty;
  QScrollArea* list;
};
StatePages statePages(QWidget* parent, const QString& prefix, const QString& listName);

}  // namespace veldin::Insight
