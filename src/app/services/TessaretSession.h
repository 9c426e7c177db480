#pragma once
// The hub session: whether Veldin may talk to Tessaret for the user (the token in the keychain,
// account "tessaret"; the display name in "tessaret.name"), the sign-in with PKCE through the
// browser and the "veldin://auth" answer, and the sign-out.
#include "core/base/Defaults.h"
#include "core/base/Http.h"
#include "core/hub/TessaretLogin.h"
#include "platform/SecretStore.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

class TessaretSession final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TessaretSession)
 public:
  struct Services {
    Defaults defaults = Defaults::standard();
    std::shared_ptr<SecretStore> secrets = SecretStore::shared();
    // The token exchange goes through this; the shared session by default.
    SendFunction send;
    // Opens the hub's consent page in the browser.
    std::function<bool(const QUrl&)> openBrowser;
    // Brings the application to the front when the answer comes.
    std::function<void()> activate;
    // The hub's address; TessaretAPI::base() when empty.
    QUrl base;
    // Whether the keychain holds a token is read on the first question instead of at creation:
    // the process-wide session is made with the window's services, long before its first use.
    bool askOnFirstUse = false;
  };

  static constexpr auto account = "tessaret";
  static constexpr auto nameKey = "tessaret.name";

  // Reads the name and, unless asked on first use, whether the keychain holds a token (a bounded
  // wait) before it returns.
  explicit TessaretSession(Services services, QObject* parent = nullptr);

  // The process-wide session, made with the desktop services; it asks the keychain on first use,
  // so that nothing before the window's first picture waits on it.
  static TessaretSession& shared();
  // The hub token the keychain holds; none when it holds nothing or an empty value. The store
  // is held until the read ends.
  static QCoro::Task<std::optional<QString>> token(std::shared_ptr<SecretStore> secrets);

  const std::optional<QString>& name() const { return name_; }
  // For a session asked on first use, the first call reads the keychain (a bounded wait).
  bool signedIn() const;
  const std::optional<QString>& message() const { return message_; }
  // The pending attempt's state, for tests; none when nothing is pending.
  std::optional<QString> pendingState() const;

  // Begins a sign-in: a fresh attempt replaces any pending one; the consent page opens.
  void start();
  // Completes a sign-in from the hub's answer; the outcome is in name, signedIn and message.
  QCoro::Task<void> finish(QString answer);
  void signOut(std::optional<QString> reason = std::nullopt);

 signals:
  void nameChanged();
  void signedInChanged();
  void messageChanged();

 private:
  void setName(std::optional<QString> value);
  void setSignedIn(bool value);
  void setMessage(std::optional<QString> value);

  Services services_;
  std::optional<QString> name_;
  mutable std::optional<bool> signedIn_;  // none until the keychain was asked
  std::optional<QString> message_;
  std::optional<TessaretLogin> login_;
  quint64 generation_ = 0;  // a sign-out or a new sign-in outdates an exchange under way
};

}  // namespace veldin
