#pragma once
// The header's large greeting: 60 points, bold, in a warm gradient that turns to the alert
// gradient over 0.6 s when something needs the user. Qt 6.4 has no reduce-motion setting, so
// the fade always runs.
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace veldin {

class Greeting final : public QWidget {
  Q_OBJECT
 public:
  Greeting(QString text, bool attention, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(QString text);
  bool attention() const { return attention_; }
  void setAttention(bool attention);
  // The alert colouring's opacity, 0 to 1 (animated).
  double alertOpacity() const { return opacity_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont lineFont() const;

  QString text_;
  bool attention_ = false;
  double opacity_ = 0;
  QVariantAnimation* fade_;
};

}  // namespace veldin
