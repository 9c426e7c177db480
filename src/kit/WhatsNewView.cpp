/*
 * Builds a fixed-size page from a list of entries: a heading, a scrolling list and a close button.
 * The constructor creates everything once, and later only the colour of the labels kept in
 * secondary_ changes, through setAppearance. The button holds the keyboard focus, so its key
 * presses pass through eventFilter first, which turns the scrolling keys into scroll bar actions.
 * Closing is left to the callback given by the creator.
 */
#include "kit/WhatsNewView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qim {

namespace {

// Fixing the plain format matters because a QLabel otherwise guesses, and would render text that
// looks like HTML as markup.
QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// Gives "Version 1.4.0 — Dark mode", or just "Version 1.4.0" when the entry has no title.
QString WhatsNewView::entryHeading(const ChangelogEntry& entry) {
  QString heading = QStringLiteral("Version ") + entry.version;
  if (entry.title) heading += QStringLiteral(" \u2014 ") + *entry.title;
  return heading;
}

WhatsNewView::WhatsNewView(QString appName, QList<ChangelogEntry> entries, std::function<void()> close,
                           Appearance appearance, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("whatsNewView"));
  // The window takes its own fixed size from this one through the layout's size hint.
  setFixedSize(fixedWidth, fixedHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);

  auto* heading = plainLabel(QStringLiteral("Quoi de neuf dans ") + appName, this);
  heading->setObjectName(QStringLiteral("whatsNewHeading"));
  heading->setFont(scaledFont(font(), 17.0 / 13.0, QFont::Bold));
  column->addWidget(heading);

  auto* scroll = entries_ = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("whatsNewEntries"));
  scroll->setAccessibleName(QStringLiteral("Nouveautés"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The bar is always visible, so the width left for the text does not depend on how long the list
  // is. Sideways scrolling is off, which relies on the bullets wrapping.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // It only scrolls: no Tab stop of its own, where the keyboard would sit unseen. « Fermer » keeps
  // the focus, and the keys that scrolled the entries scroll them from there (see eventFilter).
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* list = new QWidget(scroll);
  list->setAutoFillBackground(false);
  auto* stack = new QVBoxLayout(list);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(16);
  if (entries.isEmpty()) {
    auto* nothing = plainLabel(QStringLiteral("Rien de nouveau à te montrer pour l’instant."), list);
    nothing->setObjectName(QStringLiteral("whatsNewEmpty"));
    // Remembered so that setAppearance can recolour it; a label not in this list keeps its palette
    // colour.
    secondary_.append(nothing);
    stack->addWidget(nothing);
  }
  for (const ChangelogEntry& entry : entries) {
    auto* block = new QVBoxLayout;
    block->setSpacing(6);
    auto* title = plainLabel(entryHeading(entry), list);
    title->setFont(scaledFont(font(), 1.0, QFont::DemiBold));
    block->addWidget(title);
    for (const QString& bullet : entry.bullets) {
      auto* row = new QHBoxLayout;
      row->setSpacing(6);
      auto* dot = plainLabel(QStringLiteral("•"), list);
      dot->setAlignment(Qt::AlignTop);
      // Changelog text goes in escaped; only the bold markers become markup.
      auto* text = new QLabel(WhatsNew::styledHtml(bullet), list);
      text->setTextFormat(Qt::RichText);
      text->setOpenExternalLinks(false);
      text->setTextInteractionFlags(Qt::TextSelectableByMouse);
      text->setWordWrap(true);
      text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
      row->addWidget(dot, 0, Qt::AlignTop);
      // The stretch gives the text all the width the dot leaves, and its wrapping follows from
      // that.
      row->addWidget(text, 1);
      block->addLayout(row);
    }
    stack->addLayout(block);
  }
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  stack->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  close_ = new QPushButton(QStringLiteral("Fermer"), this);
  close_->setObjectName(QStringLiteral("whatsNewClose"));
  close_->setAccessibleName(QStringLiteral("Fermer"));
  close_->setDefault(true);
  close_->setAutoDefault(true);
  // An empty callback is allowed: the button then does nothing when clicked.
  connect(close_, &QPushButton::clicked, this, [close = std::move(close)] {
    if (close) close();
  });
  close_->installEventFilter(this);
  buttons->addWidget(close_);
  column->addLayout(buttons);
  // Comes last because it walks secondary_, which has to be filled by then.
  setAppearance(appearance);
}

bool WhatsNewView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != close_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Arrow keys on the numeric pad carry the keypad modifier, so it is ignored here. With Shift,
  // Ctrl or another modifier the key goes on to the button untouched.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  QScrollBar* bar = entries_->verticalScrollBar();
  // Returning true consumes the key, otherwise the button would also use the arrows to move the
  // focus. Other keys, such as Space and Enter, return false and still reach the button.
  switch (key->key()) {
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    default: return false;
  }
}

// Changes only the text colour in a copy of each label's palette, so its other colours stay. It
// can be called again at each change of appearance.
void WhatsNewView::setAppearance(const Appearance& appearance) {
  for (QWidget* widget : secondary_) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, appearance.secondary);
    widget->setPalette(palette);
  }
}

}  // namespace qim
