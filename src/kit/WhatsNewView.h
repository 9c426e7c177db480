#pragma once
// The content of the "Quoi de neuf" window: a heading, the entries in a scroll area, "Fermer".
#include <QWidget>

#include "kit/Appearance.h"
#include "kit/WhatsNew.h"

#include <functional>

class QPushButton;
class QScrollArea;

namespace qim {

class WhatsNewView final : public QWidget, public Themed {
  Q_OBJECT
 public:
  WhatsNewView(QString appName, QList<ChangelogEntry> entries, std::function<void()> close,
               Appearance appearance = Appearance::light(), QWidget* parent = nullptr);
  void setAppearance(const Appearance& appearance) override;

  QPushButton* closeButton() const { return close_; }
  static QString entryHeading(const ChangelogEntry& entry);

  static constexpr int fixedWidth = 520;
  static constexpr int fixedHeight = 460;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<QWidget*> secondary_;
  QPushButton* close_;
  QScrollArea* entries_;
};

}  // namespace qim
