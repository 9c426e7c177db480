#pragma once
// The building blocks the insight screens share: the header's tool buttons, the tag capsule and
// the three pages of a screen's states (busy, empty, the list). Their text styles and colours
// are the look's (app/widgets/Look.h); outside text always goes in as plain text.
#include "app/widgets/Placeholder.h"

#include <QString>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWidget>

class QLabel;
class QLayout;
class QToolButton;

namespace veldin::Insight {

// A header tool button: its text (also its accessible name) beside the bundled symbol.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& icon);

// The empty-state panel is the shared placeholder: symbol, bold title, description.
using EmptyState = Placeholder;

// A caption on a capsule of faint fill (a host name, a tag).
QLabel* chip(const QString& text, QWidget* parent);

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
