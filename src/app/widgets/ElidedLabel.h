#pragma once
// A label of at most `lines` lines (one by default) that never cuts its text mid-line: when the
// room is too short, its last line ends with "…" and the tooltip shows the whole text. Over more
// than one line the text wraps at word boundaries and the label's height follows its width.
#include <QLabel>

namespace veldin {

class ElidedLabel final : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ElidedLabel)
 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr, int lines = 1);
  // The whole text (QLabel::text() is the shown one).
  QString fullText() const { return full_; }
  bool isElided() const { return elided_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return lines_ > 1; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void fit();
  // The lines shown in `room` pixels of width.
  QStringList shownLines(int room, bool* cut = nullptr) const;

  QString full_;
  int lines_;
  bool elided_ = false;
};

}  // namespace veldin
