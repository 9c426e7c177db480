#pragma once
// The documentation of the studio's products, as notes on the hub filed per forum space: all of
// it, or one product's folder.
#include "app/services/HubServices.h"
#include "core/base/Http.h"
#include "core/hub/Docs.h"
#include "core/orvo/Models.h"
#include "platform/SecretStore.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace veldin {

class TessaretSession;

class DocsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DocsModel)
 public:
  struct Services {
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
  };

  explicit DocsModel(Services services, QObject* parent = nullptr);

  const QList<DocFolder>& folders() const { return folders_; }
  const std::optional<QString>& note() const { return note_; }
  bool loaded() const { return loaded_; }
  // Signed out, or signed in while the keychain gave no token at the last load: the lists
  // invite to sign in rather than saying there is no documentation.
  bool needsSignIn() const;
  TessaretSession* session() const { return services_.hub.session; }

  // Every product's documentation, or the one product's folder.
  QCoro::Task<void> load(std::optional<Project> project = std::nullopt);
  // A load is under way: a screen shown meanwhile joins it rather than starting another.
  bool loading() const { return inFlight_ > 0; }

  // "Forvale (<host>) ne répond pas pour l’instant." and the other lines of a failed load.
  static QString forumSilent();

 signals:
  void changed();

 private:
  Services services_;
  QList<DocFolder> folders_;
  std::optional<QString> note_;
  bool loaded_ = false;
  int inFlight_ = 0;
  bool tokenMissing_ = false;
  quint64 generation_ = 0;  // of overlapping loads, the last started applies its results
};

}  // namespace veldin
