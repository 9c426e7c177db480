/*
 * Fetches the documentation notes from the hub in one coroutine, load(), and keeps the outcome as
 * folders, a line of text to show instead of them, or the need to sign in. A load reads the token,
 * then the forum spaces, then the notes, and ends by emitting changed(). After each wait it checks
 * that the model still exists and that no later load has started, before it touches any member.
 */
#include "app/hub/DocsModel.h"

#include "core/base/InFlight.h"
#include "app/services/TessaretSession.h"
#include "core/hub/Community.h"
#include "core/hub/Forvale.h"

#include <QPointer>

namespace veldin {

DocsModel::DocsModel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  services_.hub.require("DocsModel");
  connect(services_.hub.session, &TessaretSession::signedInChanged, this, &DocsModel::changed);
}

bool DocsModel::needsSignIn() const { return !services_.hub.session->signedIn() || tokenMissing_; }

QString DocsModel::forumSilent() {
  return QStringLiteral("Forvale (") + Forvale::base().host() + QStringLiteral(") ne répond pas pour l’instant.");
}

QCoro::Task<void> DocsModel::load(std::optional<Project> project) {
  QPointer<DocsModel> self(this);
  const Async::InFlight running(self, &DocsModel::inFlight_);
  // With two overlapping loads, the first holds 1 and the second makes generation_ 2: the first
  // finds 1 != 2 when it resumes and leaves without changing or emitting anything.
  const quint64 generation = ++generation_;
  const auto hubToken = co_await TessaretSession::token(services_.hub.secrets);
  if (!self || generation != generation_) co_return;
  const bool hasToken = hubToken.has_value();
  auto finish = [this] {
    loaded_ = true;
    emit changed();
  };
  if (!services_.hub.session->signedIn() || !hasToken) {
    tokenMissing_ = services_.hub.session->signedIn() && !hasToken;
    note_.reset();
    folders_.clear();
    finish();
    co_return;
  }
  tokenMissing_ = false;
  const QString token = *hubToken;
  const auto spaces = co_await TessaretAPI::spaces(token, services_.hub.send);
  if (!self || generation != generation_) co_return;
  if (spaces.kind == TessaretAPI::Answer<QList<CommunitySpace>>::Kind::signedOut) {
    services_.hub.session->signOut(TessaretAPI::reconnect());
    finish();
    co_return;
  }
  if (!spaces.isOk()) {
    // The folders of the last good load are kept under the note, unlike the missing space below,
    // which empties them.
    note_ = Forvale::problem().value_or(forumSilent());
    finish();
    co_return;
  }
  std::optional<qint64> folder;
  if (project) {
    const auto space = CommunitySpace::of(*project, *spaces.value);
    if (!space) {
      note_ = QStringLiteral("Pas d’espace pour ce produit dans Tessaret, donc pas encore de documentation.");
      folders_.clear();
      finish();
      co_return;
    }
    folder = space->docFolder();
  }
  const auto notes = co_await TessaretAPI::docs(folder, token, services_.hub.send);
  if (!self || generation != generation_) co_return;
  switch (notes.kind) {
    case TessaretAPI::Answer<QList<DocNote>>::Kind::signedOut:
      services_.hub.session->signOut(TessaretAPI::reconnect());
      break;
    case TessaretAPI::Answer<QList<DocNote>>::Kind::unavailable:
      note_ = QStringLiteral("Tessaret ne donne pas encore la documentation.");
      break;
    case TessaretAPI::Answer<QList<DocNote>>::Kind::ok: {
      QList<DocFolder> grouped = DocFolder::group(*notes.value, *spaces.value);
      // The notes are grouped against every space, so for one product the folders with another id
      // are taken out here.
      if (folder) grouped.removeIf([&](const DocFolder& f) { return f.id != *folder; });
      folders_ = grouped;
      note_.reset();
      break;
    }
  }
  finish();
}

}  // namespace veldin
