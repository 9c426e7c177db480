#pragma once
// The roadmaps screen: the products on the left and the chosen product's cards in four lane
// columns; a card moves by drag and drop (its id as text) or by its menu; "Livré" and launching a
// mission ask first.
#include "app/hub/RoadmapsModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QListView;
class QStandardItemModel;
class QStackedWidget;

namespace veldin {

class Placeholder;

namespace RoadmapsScreen {
// "Maintenant · 3".
QString columnTitle(Roadmap::Lane lane, qsizetype count);
// The lanes a card's menu offers: every lane but its own, in lane order.
QList<Roadmap::Lane> moves(const RoadmapCard& card);
// The loaded card of that id, over every product in picker order.
std::optional<RoadmapCard> find(const RoadmapsModel& model, const QString& id);
// A card's corners.
inline constexpr int cardRadius = 8;
// A product row's count of cards in "Maintenant", drawn as a badge at the row's end.
inline constexpr int badgeRole = Qt::UserRole + 1;
}  // namespace RoadmapsScreen

class RoadmapsView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(RoadmapsView)
 public:
  // Asks a question with one action button and "Annuler"; true for the action.
  using Confirm = std::function<bool(QWidget* parent, const QString& title, const QString& message,
                                     const QString& action)>;
  explicit RoadmapsView(RoadmapsModel* model, Confirm confirm = {}, QWidget* parent = nullptr);

  std::optional<QString> selected() const;
  // "Actualiser": the product list again, then the selected product.
  void refresh();
  void setProduct(std::optional<QString> product);
  // A text dropped on a lane's column; false when it names no loaded card.
  bool drop(Roadmap::Lane lane, const QString& text);
  // Asks, then moves the card to "Livré".
  void deliver(const RoadmapCard& card);
  // Asks, then makes the card's Orvo mission.
  void launch(const RoadmapCard& card);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  // The lanes of the chosen product's cards, or the placeholder when it has none.
  void fillBoard(const std::optional<QString>& chosen);
  QWidget* cardView(const RoadmapCard& card);
  void moveTo(const RoadmapCard& card, Roadmap::Lane lane);

  QPointer<RoadmapsModel> model_;
  Confirm confirm_;
  std::optional<QString> product_;
  bool shown_ = false;
  bool syncing_ = false;
  QListView* products_ = nullptr;
  QStandardItemModel* productRows_ = nullptr;  // one row per product, in the model's order
  QStackedWidget* stack_ = nullptr;
  Placeholder* empty_ = nullptr;
  QWidget* board_ = nullptr;
  QHBoxLayout* columns_ = nullptr;
  QLabel* strip_ = nullptr;
};

}  // namespace veldin
