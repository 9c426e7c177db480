/*
 * Lays the shortcuts table out as a two-column grid, filled once in the constructor: each row of
 * Shortcuts::rows becomes a right-aligned label for the keys and a wrapping one for the text.
 */
#include "app/shell/ShortcutsView.h"

#include "app/widgets/Keys.h"
#include "app/widgets/Label.h"
#include "app/widgets/Tint.h"
#include "core/local/Shortcuts.h"

#include <QGridLayout>

namespace veldin {

ShortcutsView::ShortcutsView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("shortcuts"));
  setWindowTitle(Shortcuts::cheatSheet.title);
  setAccessibleName(Shortcuts::cheatSheet.title);
  setMaximumWidth(560);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(8);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  int line = 0;
  for (const Shortcuts::Row& row : Shortcuts::rows(Shortcuts::all())) {
    Label* keys = Label::make(Keys::native(row.keys), this, {.mono = true, .tint = Tint::secondary});
    keys->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label* text = Label::make(row.text, this, {.wrap = true});
    // Keys and text are separate widgets, so the keys' accessible name repeats the text; it uses
    // row.keys, not the Keys::native form on screen.
    keys->setAccessibleName(row.keys + QLatin1Char(' ') + row.text);
    grid->addWidget(keys, line, 0);
    grid->addWidget(text, line, 1);
    ++line;
  }
  grid->setColumnStretch(1, 1);
}

}  // namespace veldin
