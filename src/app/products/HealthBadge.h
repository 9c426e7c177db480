#pragma once
// The coloured health label of a project: in the product tree's rows (painted by the rows'
// delegate) and in the product detail's header (the widget).
#include "app/widgets/Look.h"
#include "core/orvo/models/Projects.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QWidget>

class QPainter;

namespace veldin {

class HealthBadge final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HealthBadge)
 public:
  explicit HealthBadge(Project::Health health, QWidget* parent = nullptr);

  Project::Health health() const { return health_; }
  void setHealth(Project::Health health);

  // The case's colour in the given look: red, green, orange, secondary, blue.
  static QColor color(Project::Health health, const Look& look);
  // The label's size: caption bold, 6 points left and right, 2 above and below.
  static QSize sizeFor(Project::Health health);
  // Paints the capsule (the colour at 15 %) with the label in the colour, in `rect`.
  // `onSelection`: the row under it is selected; the capsule gets the background first so that
  // its tint and text keep their contrast over the selection colour.
  static void paint(QPainter& painter, const QRect& rect, Project::Health health, const Look& look,
                    bool onSelection = false);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Project::Health health_;
};

}  // namespace veldin
