/*
 * Keeps the whole text apart from the part QLabel draws, and works that part out again when the
 * width or the font changes. One function breaks and cuts the lines: fitting uses it to set the
 * shown text and the tooltip, and the height calculation uses it to count lines, so both agree.
 * The size hints measure the whole text, so a cut never shrinks the width the label asks for.
 */
#include "app/widgets/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

namespace veldin {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent, int lines)
    : QLabel(parent), full_(text), lines_(std::max(1, lines)) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  if (lines_ > 1) setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QSizePolicy policy(QSizePolicy::Preferred, lines_ > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(lines_ > 1);
  setSizePolicy(policy);
  fit();
}

QStringList ElidedLabel::shownLines(int room, bool* cut) const {
  const QFontMetrics fm(font());
  room = std::max(0, room);
  if (cut) *cut = false;
  if (lines_ == 1) {
    const QString shown = fm.elidedText(full_, Qt::ElideRight, room);
    if (cut) *cut = shown != full_;
    return {shown};
  }
  QString text = full_;
  // QTextLayout breaks a line at this separator, not at a newline. One character replaces one, so
  // positions in the text stay the same.
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList out;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(room);
    // With three lines allowed, this holds once two pieces are in the list.
    if (out.size() == lines_ - 1) {
      // The last line takes the rest of the text, cut with the ellipsis when it does not fit.
      QString rest = text.mid(line.textStart());
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      rest = rest.trimmed();
      const QString last = fm.elidedText(rest, Qt::ElideRight, room);
      // Compared after separators became spaces, so joining lines alone does not count as a cut.
      if (cut) *cut = last != rest;
      out << last;
      break;
    }
    QString piece = text.mid(line.textStart(), line.textLength());
    piece.remove(QChar::LineSeparator);
    while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
    out << piece;
  }
  layout.endLayout();
  return out;
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  const int width = fm.horizontalAdvance(full_) + m.left() + m.right() + 2 * margin();
  if (lines_ > 1) return {width, heightForWidth(width)};
  return {width, fm.height() + m.top() + m.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const {
  // Room for the ellipsis and a letter or two; the line keeps its full height.
  const QFontMetrics fm(font());
  const QSize full = sizeHint();
  const int width = std::min(full.width(), fm.horizontalAdvance(QStringLiteral("Ab…")));
  return {width, lines_ > 1 ? fm.height() : full.height()};
}

int ElidedLabel::heightForWidth(int width) const {
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  const int frame = m.top() + m.bottom() + 2 * margin();
  // Three lines take two line spacings, one font height and the frame; a result without lines
  // still counts as one.
  const qsizetype n = std::max<qsizetype>(1, shownLines(width - m.left() - m.right() - 2 * margin()).size());
  return int(n - 1) * fm.lineSpacing() + fm.height() + frame;
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) fit();
}

void ElidedLabel::fit() {
  const QString shown = shownLines(contentsRect().width() - 2 * margin(), &elided_).join(QLatin1Char('\n'));
  // Setting the text makes QLabel update its geometry, which can bring a resize and lead back
  // here; skipping an equal text ends that round.
  if (shown != text()) QLabel::setText(shown);
  setToolTip(elided_ ? full_ : QString());
  // Assistive technology reads the whole text, whatever fits.
  setAccessibleName(full_);
}

}  // namespace veldin
