#pragma once
// The roadmaps screen's model: per product, the cards drawn from the hub's bugs and ideas, the
// product keys of the picker, the versions whose changelog seems to deliver a card, a load line
// and an action notice; moving a card changes its bug's status in the hub, launching it makes
// its Orvo mission.
#include "app/services/HubServices.h"
#include "core/base/Http.h"
#include "core/orvo/PeskClient.h"
#include "core/reports/Roadmap.h"
#include "platform/SecretStore.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

class TessaretSession;

class RoadmapsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(RoadmapsModel)
 public:
  struct Services {
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
    std::function<PeskClient()> client = [] { return PeskClient::local(); };
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // A product's CHANGELOG text; the sites folder's file by default.
    Roadmap::ChangelogSource changelog;
  };

  explicit RoadmapsModel(Services services, QObject* parent = nullptr);

  const QMap<QString, QList<RoadmapCard>>& byProduct() const { return byProduct_; }
  const QStringList& products() const { return products_; }
  const std::optional<QString>& source() const { return source_; }
  const std::optional<QString>& notice() const { return notice_; }
  const QMap<QString, QString>& deliveries() const { return deliveries_; }

  QCoro::Task<void> refresh(std::optional<QString> product = std::nullopt);
  QCoro::Task<void> load(QString product);
  // The card is copied at once; the caller need not keep it.
  QCoro::Task<void> move(const RoadmapCard& card, Roadmap::Lane lane);
  QCoro::Task<void> launch(const RoadmapCard& card);

  // "« <title> » reste dans « <lane> » : Tessaret n’a pas de statut pour « <target> »."
  static QString notKept(const RoadmapCard& card, Roadmap::Lane target);

 signals:
  void changed();

 private:
  void setCards(const QString& product, std::optional<QList<RoadmapCard>> cards);
  void setSource(std::optional<QString> value);
  void setNotice(std::optional<QString> value);
  void suggest();

  Services services_;
  QMap<QString, QList<RoadmapCard>> byProduct_;
  QStringList products_{QStringLiteral("tessaret")};
  std::optional<QString> source_;
  std::optional<QString> notice_;
  QMap<QString, QString> deliveries_;
};

}  // namespace veldin
