#pragma once
// The roadmaps screen's model: the product keys in picker order and the cards loaded so far.
#include "core/reports/Roadmap.h"

#include <QMap>
#include <QObject>
#include <QStringList>

namespace veldin {

class RoadmapsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(RoadmapsModel)
 public:
  explicit RoadmapsModel(QObject* parent = nullptr) : QObject(parent) {}

  const QStringList& products() const { return products_; }
  const QMap<QString, QList<RoadmapCard>>& byProduct() const { return byProduct_; }
  void setCards(const QString& product, QList<RoadmapCard> cards) {
    if (!products_.contains(product)) products_ << product;
    byProduct_.insert(product, std::move(cards));
    emit cardsChanged();
  }

 signals:
  void cardsChanged();

 private:
  QStringList products_;
  QMap<QString, QList<RoadmapCard>> byProduct_;
};

}  // namespace veldin
