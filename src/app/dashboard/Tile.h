#pragma once
// The board's building blocks: the card look (16-point margin, 12-point corners, a faint
// outline), a titled Panel around one section, and a Tile with one figure, its symbol badge,
// its trend line and note; a tile with an action is clicked as a whole.
#include "app/dashboard/BoardParts.h"
#include "app/widgets/Look.h"
#include "core/dashboard/Dashboard.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace veldin {

// The colour of a named tint in a look.
QColor tintColor(BoardParts::Tint tint, const Look& look);

// A frame in the card look; its layout holds the content.
class Card : public QFrame {
  Q_OBJECT
 public:
  explicit Card(QWidget* parent = nullptr);
  QVBoxLayout* body() const { return body_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* body_;
};

class Panel final : public QWidget {
  Q_OBJECT
 public:
  // `bleed`: how far the content reaches into the card's padding on each side, for a list of
  // rows that keep as much room inside their own edges for the focus frame.
  Panel(const QString& title, QWidget* content, QWidget* parent = nullptr, int bleed = 0);
  QString title() const;
  QWidget* content() const { return content_; }

 private:
  QLabel* title_;
  QWidget* content_;
};

class Tile final : public Card {
  Q_OBJECT
 public:
  struct Face {
    QString title;
    QString value;
    std::optional<QString> note;
    std::optional<Trend> trend;
    QString unit;
    std::optional<bool> goodWhenUp;
    std::optional<QColor> status;
    std::function<void()> action;
  };

  explicit Tile(Face face, QWidget* parent = nullptr);
  const Face& face() const { return face_; }
  // The colour of a tile without a status: the application's accent.
  static QColor tint();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Face face_;
};

}  // namespace veldin
