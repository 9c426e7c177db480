/*
 * Keeps the roadmap cards of each product, made from the hub's bugs, and carries out a card's move
 * to another lane or its launch as an Orvo mission. A refresh derives the product list from Orvo's
 * projects, then loads one product's cards and compares the cards held with the changelogs. A move
 * shows at once and is undone if the hub does not accept it. The changed signal is emitted only
 * when a value really differs. The coroutines hold a QPointer to the model, because it can be
 * deleted while they wait.
 */
#include "app/hub/RoadmapsModel.h"

#include "app/services/TessaretSession.h"
#include "core/base/Files.h"
#include "core/base/Text.h"
#include "core/hub/Bugs.h"
#include "core/orvo/Paths.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/reports/ReportWrites.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace veldin {

using TessaretAPI::WriteAnswer;

namespace {

std::optional<QString> readChangelog(const QString& product) { return Files::readUtf8(Changelog::path(product)); }

// Empty for a card without a hub identifier; move takes that as nothing to update.
QString bugOf(const RoadmapCard& card) { return card.tessaretID().value_or(QString()); }

}  // namespace

RoadmapsModel::RoadmapsModel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  services_.hub.require("RoadmapsModel");
  if (!services_.changelog) services_.changelog = readChangelog;
}

QString RoadmapsModel::notKept(const RoadmapCard& card, Roadmap::Lane target) {
  return QStringLiteral("« ") + card.title + QStringLiteral(" » reste dans « ") + Roadmap::label(card.laneKey()) +
         QStringLiteral(" » : Tessaret n’a pas de statut pour « ") + Roadmap::label(target) + QStringLiteral(" ».");
}

// No value removes the product's entry, which differs from an empty list: the first means not
// loaded, the second loaded without cards.
void RoadmapsModel::setCards(const QString& product, std::optional<QList<RoadmapCard>> cards) {
  if (cards) {
    // The contains test matters for an empty list: value() also returns an empty list for an
    // unknown product, so comparing alone would take a first load without cards for no change.
    if (byProduct_.contains(product) && byProduct_.value(product) == *cards) return;
    byProduct_.insert(product, *cards);
  } else {
    if (!byProduct_.contains(product)) return;
    byProduct_.remove(product);
  }
  emit changed();
}

void RoadmapsModel::setSource(std::optional<QString> value) {
  if (value == source_) return;
  source_ = std::move(value);
  emit changed();
}

void RoadmapsModel::setNotice(std::optional<QString> value) {
  if (value == notice_) return;
  notice_ = std::move(value);
  emit changed();
}

QCoro::Task<void> RoadmapsModel::refresh(std::optional<QString> product) {
  QPointer<RoadmapsModel> self(this);
  std::optional<QList<Project>> projects;
  try {
    const PeskClient client = services_.client();
    projects = co_await Pesk::projects(client);
  } catch (...) {
    projects.reset();  // no key file or no answer: the list stays as it was, silently
  }
  if (!self) co_return;
  if (projects) {
    const QString hub = Roadmap::trackerKey(QStringLiteral("tessaret"));
    QStringList keys;
    // The hub's own key counts as seen from the start, because its product is put at the head of
    // the list below. A project that carries it is not listed a second time.
    QStringList seen{hub};
    for (const Project& p : *projects) {
      if (p.parentID || !p.hubProduct || p.hubProduct->isEmpty()) continue;
      // A hub product carried by two projects is listed once, for the first.
      const QString tracker = Roadmap::trackerKey(*p.hubProduct);
      if (seen.contains(tracker)) continue;
      seen << tracker;
      keys << *p.hubProduct;
    }
    const QCollator collator = Text::fileBrowserCollator();
    // Sorted by the displayed name, not the key; the stable sort keeps products with equal names
    // in the order of their projects.
    std::stable_sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
      return collator.compare(Roadmap::productName(a), Roadmap::productName(b)) < 0;
    });
    const QStringList list = QStringList{QStringLiteral("tessaret")} + keys;
    if (list != products_) {
      products_ = list;
      emit changed();
    }
  }
  // Also runs when the projects could not be read, with the list as it was. Without a requested
  // product the first entry is loaded, which is "tessaret" after a successful look-up.
  co_await load(product.value_or(products_.first()));
}

QCoro::Task<void> RoadmapsModel::load(QString product) {
  QPointer<RoadmapsModel> self(this);
  const auto token = co_await TessaretSession::token(services_.hub.secrets);
  if (!self) co_return;
  // Only the source line changes here and on a failed answer; cards loaded earlier stay in place.
  if (!services_.hub.session->signedIn() || !token) {
    setSource(QStringLiteral("Connecte-toi à Tessaret pour voir les idées et bugs de chaque produit."));
    co_return;
  }
  const std::optional<QString> tracker = Roadmap::trackerKey(product);
  const auto answer = co_await TessaretAPI::bugs(true, tracker, *token, services_.hub.send);
  if (!self) co_return;
  switch (answer.kind) {
    case TessaretAPI::Answer<QList<Bug>>::Kind::signedOut:
      setSource(TessaretAPI::reconnect());
      break;
    case TessaretAPI::Answer<QList<Bug>>::Kind::unavailable:
      setSource(QStringLiteral("Tessaret ne répond pas : réessaie avec « Actualiser »."));
      break;
    case TessaretAPI::Answer<QList<Bug>>::Kind::ok:
      setCards(product, Roadmap::cards(*answer.value, product));
      setSource(std::nullopt);
      break;
  }
  // Reached after a failed answer too; if the deliveries found are the same as before, nothing is
  // emitted.
  suggest();
}

void RoadmapsModel::suggest() {
  QList<RoadmapCard> all;
  // Covers all listed products, not just the one loaded last; one that is not loaded adds no
  // cards.
  for (const QString& key : std::as_const(products_)) all += byProduct_.value(key);
  const QMap<QString, QString> found = Roadmap::deliveries(all, services_.changelog);
  if (found == deliveries_) return;
  deliveries_ = found;
  emit changed();
}

QCoro::Task<void> RoadmapsModel::move(const RoadmapCard& given, Roadmap::Lane lane) {
  QPointer<RoadmapsModel> self(this);
  // Copied before the first suspension (the caller's card may go meanwhile).
  const RoadmapCard card = given;
  const QString bugID = bugOf(card);
  // A card without a hub identifier, or one dropped on its own lane, costs no request.
  if (bugID.isEmpty() || card.laneKey() == lane) co_return;
  const auto token = co_await TessaretSession::token(services_.hub.secrets);
  if (!self) co_return;
  if (!token) {
    setNotice(QStringLiteral("Connecte-toi à Tessaret pour déplacer une carte."));
    co_return;
  }
  // Must be read before setCards below, which creates an entry for the product even when there was
  // none.
  const bool hadProduct = byProduct_.contains(card.tool);
  // The card as it was, to put back alone: other cards may move or reload meanwhile.
  RoadmapCard before = card;
  // The model's own copy is preferred to the caller's, which may be older; the caller's serves
  // only if the model does not hold the card.
  for (const RoadmapCard& c : byProduct_.value(card.tool))
    if (c.id == card.id) before = c;
  // The card changes lane on screen before the hub has answered.
  setCards(card.tool, Roadmap::moved(byProduct_.value(card.tool), card.id, lane, services_.clock()));
  // Named, not temporaries of the awaited call: g++ 12 destroys those twice.
  const ReportRef ref{ReportRef::Source::tracker, bugID};
  const std::optional<QString> status = Roadmap::status(lane);
  const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const WriteAnswer answer =
      co_await TessaretAPI::update(ref, status, std::nullopt, std::nullopt, key, *token, services_.hub.send);
  if (!self) co_return;
  const bool done = answer == WriteAnswer::done();
  if (done) {
    // The hub accepted the write but has no status for the target lane, so the notice says that
    // the card stays in its old lane, and the reload at the end brings back the hub's view of it.
    if (!Roadmap::moveLasts(card, lane))
      setNotice(notKept(card, lane));
    else if (lane == Roadmap::Lane::done)
      setNotice(QStringLiteral("« ") + card.title +
                QStringLiteral(" » est livrée : Tessaret prévient la personne qui l’a signalée."));
    else
      setNotice(std::nullopt);
  } else {
    // Starts from the list as it is now, not from a saved one, so changes made to other cards
    // during the wait survive. A card that has since left the list is not added again.
    QList<RoadmapCard> now = byProduct_.value(card.tool);
    for (RoadmapCard& c : now)
      if (c.id == card.id) c = before;
    // With no entry before the move and no cards now, the empty entry the move created is removed,
    // so the product counts as not loaded again.
    if (!hadProduct && now.isEmpty()) setCards(card.tool, std::nullopt);
    else setCards(card.tool, now);
    if (answer.kind == WriteAnswer::Kind::signedOut)
      setNotice(TessaretAPI::reconnect());
    else if (answer.kind == WriteAnswer::Kind::refused)
      setNotice(QStringLiteral("Tessaret a refusé (") + answer.text + QStringLiteral(") : la carte reste où elle était."));
    else
      setNotice(QStringLiteral("Tessaret n’a pas répondu : la carte reste où elle était. Réessaie."));
  }
  // Reloaded only after an accepted write, since a failed one has already been put back. The load
  // does not touch the notice, so the message set above remains.
  if (done) co_await load(card.tool);
}

QCoro::Task<void> RoadmapsModel::launch(const RoadmapCard& given) {
  QPointer<RoadmapsModel> self(this);
  // Copied before the first suspension, as in move, because the caller's card may not outlive it.
  const RoadmapCard card = given;
  try {
    const PeskClient client = services_.client();
    const QList<Project> projects = co_await Pesk::projects(client);
    if (!self) co_return;
    const auto project = Roadmap::project(card, projects);
    if (!project) {
      setNotice(QStringLiteral("Aucun projet « ") + Roadmap::productName(card.tool) +
                QStringLiteral(" » dans Orvo : donne-lui sa clé produit."));
      co_return;
    }
    const ProjectDetail detail = co_await Pesk::project(client, project->id);
    if (!self) co_return;
    // The missions were read just above, so a card that already has one in this project is
    // reported instead of being created twice.
    if (Roadmap::mission(card, detail.missions)) {
      setNotice(QStringLiteral("« ") + card.title + QStringLiteral(" » est déjà dans Orvo (") + project->name +
                QStringLiteral(")."));
      co_return;
    }
    co_await Pesk::createMission(client, project->id, card);
    if (!self) co_return;
    setNotice(QStringLiteral("« ") + card.title + QStringLiteral(" » est lancée dans Orvo (") + project->name +
              QStringLiteral("). Les agents peuvent s’en saisir."));
  } catch (...) {
    // The exception can arrive after the model is gone, so self is tested here too.
    if (self) setNotice(PeskError::unreachable(std::current_exception()));
  }
}

}  // namespace veldin
