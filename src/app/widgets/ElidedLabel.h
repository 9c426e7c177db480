#pragma once
// A one-line label that never cuts its text mid-word: when the room is too short, it ends the
// text with "…" and shows the whole text in its tooltip.
#include <QLabel>

namespace veldin {

class ElidedLabel final : public QLabel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ElidedLabel)
 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
  // The whole text (QLabel::text() is the shown one).
  QString fullText() const { return full_; }
  bool isElided() const { return text() != full_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void fit();

  QString full_;
};

}  // namespace veldin
