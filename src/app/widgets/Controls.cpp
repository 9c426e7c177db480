#include "app/widgets/Controls.h"

#include "app/widgets/Label.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Keys.h"
#include "app/widgets/Look.h"
#include "app/widgets/Tint.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace veldin {

namespace {

// Draws the style's frame and label in the button's rect less the arrow's room, then the arrow
// in that room: without this, an instant-popup button is sized for its text alone and the style
// draws the arrow over its last letter.
class MenuToolButton final : public QToolButton {
 public:
  using QToolButton::QToolButton;

  QSize sizeHint() const override {
    QSize size = QToolButton::sizeHint();
    if (ownsArrow()) size.rwidth() += arrowRoom();
    return size;
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!ownsArrow()) {
      QToolButton::paintEvent(event);
      return;
    }
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.features &= ~QStyleOptionToolButton::HasMenu;
    const int room = arrowRoom();
    QStyleOptionToolButton frame = opt;
    frame.text.clear();
    frame.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, frame);
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    QStyleOptionToolButton label = opt;
    label.rect = opt.rect.adjusted(fw, fw, -fw - room, -fw);
    p.drawControl(QStyle::CE_ToolButtonLabel, label);
    QStyleOption arrow = opt;
    const int side = std::max(6, room - 8);
    arrow.rect = QRect(opt.rect.right() - fw - room + (room - side) / 2, opt.rect.center().y() - side / 2, side, side);
    p.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
  }

 private:
  bool ownsArrow() const {
    // An icon-only button shows no text for the arrow to cover (without an icon it shows its text).
    const bool iconOnly = toolButtonStyle() == Qt::ToolButtonIconOnly && !icon().isNull();
    return menu() && popupMode() == QToolButton::InstantPopup && !iconOnly && !text().isEmpty();
  }
  int arrowRoom() const {
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, this) + 4;
  }
};

}  // namespace

QLabel* screenTitle(const QString& text, QWidget* parent, const QString& objectName) {
  auto* title = new Label(text, parent);
  title->setObjectName(objectName);
  title->setFont(styleFont(TextStyle::title2, QFont::Bold));
  title->setAccessibleName(text);
  return title;
}

QToolButton* menuButton(QWidget* parent, const QString& objectName, const QString& text, QMenu* menu) {
  auto* button = new MenuToolButton(parent);
  button->setObjectName(objectName);
  button->setText(text);
  button->setAccessibleName(text);
  button->setPopupMode(QToolButton::InstantPopup);
  if (menu) button->setMenu(menu);
  return button;
}

QToolButton* moreButton(QWidget* parent, const QString& objectName, const QString& accessibleName, QMenu* menu) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setAccessibleName(accessibleName);
  button->setToolTip(QStringLiteral("Plus"));
  Icons::set(button, QStringLiteral("ellipsis.circle"));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setAutoRaise(true);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setMenu(menu);
  return button;
}

void fitPrompt(QLineEdit* field) {
  const QMargins text = field->textMargins();
  // The frame and the field's own inner margin, then the clear button (about a line high).
  const int chrome = 2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) + 8;
  const int clear = field->isClearButtonEnabled() ? field->fontMetrics().height() + 8 : 0;
  const int needed = field->fontMetrics().horizontalAdvance(field->placeholderText()) + text.left() + text.right() +
                     chrome + clear;
  field->setMinimumWidth(std::max(field->minimumWidth(), needed));
}

QFont fittingFont(TextStyle style, TextStyle floor, const QString& text, int width, QFont::Weight weight) {
  QFont font = styleFont(style, weight);
  const double smallest = styleFont(floor, weight).pointSizeF();
  // Quarter-point steps: the font shrinks only as far as the text needs.
  for (double size = font.pointSizeF(); size > smallest; size -= 0.25) {
    font.setPointSizeF(size);
    if (QFontMetrics(font).horizontalAdvance(text) <= width) return font;
  }
  font.setPointSizeF(smallest);
  return font;
}

void fitEntries(QComboBox* picker) {
  picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The size hint (the longest entry) is the least it takes; the style's minimum is narrower.
  picker->setSizePolicy(QSizePolicy::Minimum, picker->sizePolicy().verticalPolicy());
}

QToolButton* refreshButton(QWidget* parent, const QString& objectName, const std::optional<Shortcut>& shortcut) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setText(QStringLiteral("Actualiser"));
  button->setAccessibleName(QStringLiteral("Actualiser"));
  Icons::set(button, QStringLiteral("arrow.clockwise"));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setToolTip(shortcut ? QStringLiteral("Actualiser (%1)").arg(Keys::label(*shortcut)) : QStringLiteral("Actualiser"));
  return button;
}

namespace {

// Lays the text out as the view does, line by line, until it passes `limit`.
int textHeight(const QPlainTextEdit* view, int width, int limit) {
  const QTextDocument* document = view->document();
  const qreal margin = document->documentMargin();
  QTextOption option = document->defaultTextOption();
  if (view->lineWrapMode() == QPlainTextEdit::NoWrap) option.setWrapMode(QTextOption::NoWrap);
  // The view keeps the margin above and below the text, and one more margin and a pixel
  // before it shows every line without a scroll bar.
  qreal height = 3 * margin + 1;
  for (QTextBlock block = document->begin(); block.isValid() && height < limit; block = block.next()) {
    QTextLayout layout(block.text(), document->defaultFont());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(width - 2 * margin);
      height += line.height();
    }
    layout.endLayout();
  }
  return int(std::ceil(height));
}

class FitToText final : public QObject {
 public:
  FitToText(QPlainTextEdit* view, int maxHeight) : QObject(view), view_(view), max_(maxHeight) {
    view->installEventFilter(this);
    connect(view->document(), &QTextDocument::contentsChanged, this, &FitToText::fit);
    fit();
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) fit();
    return false;
  }

 private:
  void fit() {
    const int frame = 2 * view_->frameWidth();
    // The width the text has without a scroll bar: when it needs one, it takes the most anyway.
    view_->setFixedHeight(std::min(max_, frame + textHeight(view_, view_->width() - frame, max_)));
  }

  QPlainTextEdit* view_;
  int max_;
};

}  // namespace

void fitToText(QPlainTextEdit* view, int maxHeight) { new FitToText(view, maxHeight); }

QProgressBar* busyBar(QWidget* parent, int maxWidth) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumWidth(maxWidth);
  bar->setAccessibleName(QStringLiteral("Chargement"));
  return bar;
}

QWidget* busyPage(QWidget* parent, const QString& barName) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  QProgressBar* bar = busyBar(page);
  bar->setObjectName(barName);
  layout->addStretch(1);
  layout->addWidget(bar, 0, Qt::AlignCenter);
  layout->addStretch(1);
  return page;
}

QGroupBox* sectionBox(const QString& title, QWidget* parent, const QString& name) {
  auto* box = new QGroupBox(title, parent);
  if (!name.isEmpty()) box->setObjectName(name);
  box->setAccessibleName(title);
  return box;
}

QFrame* divider(QWidget* parent, Qt::Orientation orientation) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setLineWidth(1);
  if (orientation == Qt::Horizontal)
    line->setFixedHeight(1);
  else
    line->setFixedWidth(1);
  Tint::set(line, [](const Look& look) { return withAlpha(look.secondary, 0.25); });
  return line;
}

QString plainTip(const QString& text) {
  if (text.isEmpty()) return {};
  // Qt renders a tooltip that looks like rich text as HTML: escape it and keep the line ends.
  return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace veldin
