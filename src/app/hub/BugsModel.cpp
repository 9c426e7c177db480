#include "app/hub/BugsModel.h"

#include "app/shell/TessaretSession.h"
#include "core/hub/Tessaret.h"

namespace veldin {

BugsModel::BugsModel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  if (!services_.secrets) services_.secrets = SecretStore::shared();
  if (!services_.send) services_.send = TessaretAPI::urlSession();
  if (services_.session)
    connect(services_.session, &TessaretSession::signedInChanged, this, [this] { ++generation_; });
}

int BugsModel::open() const {
  int n = 0;
  for (const Bug& bug : bugs_)
    if (bug.status == QLatin1String("new") || bug.status == QLatin1String("in_progress")) ++n;
  return n;
}

QCoro::Task<void> BugsModel::load() {
  ++loads_;
  QPointer<BugsModel> self(this);
  const quint64 generation = generation_;
  if (!services_.session || !services_.session->signedIn()) {
    setBugs({});
    co_return;
  }
  const auto secrets = services_.secrets;
  const auto token = co_await secrets->read(QString::fromLatin1(TessaretSession::account));
  if (!self || generation != generation_) co_return;
  if (!token) {
    setBugs({});
    co_return;
  }
  const auto answer = co_await TessaretAPI::bugs(false, std::nullopt, QString::fromUtf8(*token), services_.send);
  if (!self || generation != generation_) co_return;
  switch (answer.kind) {
    case TessaretAPI::Answer<QList<Bug>>::Kind::ok:
      note_.reset();
      setBugs(*answer.value);
      break;
    case TessaretAPI::Answer<QList<Bug>>::Kind::signedOut:
      if (services_.session) services_.session->signOut(TessaretAPI::reconnect());
      setBugs({});
      break;
    default:
      note_ = QString::fromUtf8("Tessaret n’a pas répondu : les bugs restent ceux d’avant.");
      emit bugsChanged();
      break;
  }
}

void BugsModel::setBugs(QList<Bug> bugs) {
  if (bugs_ == bugs) return;
  bugs_ = std::move(bugs);
  emit bugsChanged();
}

}  // namespace veldin
