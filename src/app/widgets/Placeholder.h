#pragma once
// The one look of a screen's loading, empty and error states: a symbol, a bold title and a
// description under it, centred, and, where the state offers it, one button; or, while a first
// load runs, a busy bar alone. Its children are named "placeholder.icon", "placeholder.title",
// "placeholder.description", "placeholder.button" and "placeholder.busy".
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace veldin {

class Placeholder final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(Placeholder)
 public:
  explicit Placeholder(QWidget* parent = nullptr);
  Placeholder(const QString& title, const QString& iconName, QWidget* parent = nullptr);
  Placeholder(const QString& title, const QString& iconName, const QString& description, QWidget* parent = nullptr);

  // Shows a state: the symbol, the title and the description (none when empty); the button
  // stays as it was set.
  void show(const QString& iconName, const QString& title, const QString& description = {});
  using QWidget::show;
  // Shows the busy bar alone (a first load under way).
  void showBusy();
  // The state's button, made on first call; shown until setButtonVisible(false).
  QPushButton* button(const QString& title, const QString& objectName);
  void setButtonVisible(bool visible);

  QString title() const;
  QString description() const;
  QString iconName() const { return icon_; }
  bool isBusy() const;

 private:
  void drawIcon();

  QString icon_;
  QLabel* image_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
  QPushButton* button_ = nullptr;
  QProgressBar* busy_ = nullptr;
};

}  // namespace veldin
