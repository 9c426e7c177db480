#include "app/shell/ShortcutsView.h"

#include "app/widgets/Keys.h"
#include "app/widgets/Look.h"
#include "app/widgets/Tint.h"
#include "core/local/Shortcuts.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>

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
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  int line = 0;
  for (const Shortcuts::Row& row : Shortcuts::rows(Shortcuts::all())) {
    QLabel* keys = textLabel(Keys::native(row.keys), this);
    keys->setFont(mono);
    keys->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Tint::set(keys, Tint::secondary);
    QLabel* text = textLabel(row.text, this);
    text->setWordWrap(true);
    keys->setAccessibleName(row.keys + QLatin1Char(' ') + row.text);
    grid->addWidget(keys, line, 0);
    grid->addWidget(text, line, 1);
    ++line;
  }
  grid->setColumnStretch(1, 1);
}

}  // namespace veldin
