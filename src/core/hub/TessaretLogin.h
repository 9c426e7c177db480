#pragma once
// One sign-in attempt to the hub: OAuth 2 authorization code with PKCE (S256), as a public
// client. The attempt makes its state and code verifier, gives the address to open in the
// browser, checks the answer that comes back on the application's URL scheme, and exchanges the
// code for the hub's API token. It keeps nothing afterwards and writes nothing anywhere.
#include "core/base/Http.h"
#include "core/base/Json.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace veldin {

class TessaretLogin {
 public:
  // The hub's token answer. Members not listed are ignored; "name" is required.
  struct Session {
    QString name;
    std::optional<QString> api_token;  // absent or empty: the hub gave the application no access

    friend bool operator==(const Session&, const Session&) = default;
    static Session decode(const JsonValue& value);
  };

  class LoginError : public std::exception {
   public:
    enum class Kind { refused, unexpected, noToken };

    static LoginError refused(QString code) { return LoginError(Kind::refused, std::move(code)); }
    static LoginError unexpected() { return LoginError(Kind::unexpected, {}); }
    static LoginError noToken() { return LoginError(Kind::noToken, {}); }

    Kind kind() const { return kind_; }
    // For `refused`: the OAuth error code.
    const QString& code() const { return code_; }
    // The French sentence shown to the user.
    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const LoginError& a, const LoginError& b) {
      return a.kind_ == b.kind_ && a.code_ == b.code_;
    }

   private:
    LoginError(Kind kind, QString code);
    Kind kind_;
    QString code_;
    std::string what_;
  };

  // A new attempt: a fresh state, then a fresh verifier, each from the secure random source.
  TessaretLogin(QString client, QUrl tessaret);

  const QString& client() const { return client_; }
  const QUrl& tessaret() const { return tessaret_; }
  const QString& state() const { return state_; }
  // client + "://auth"
  QString redirect() const;
  // The address to open in the browser.
  QUrl authorizeURL() const;

  // Whether a received address (as text: the scheme's case counts) is a sign-in answer for the
  // client: its scheme is the client and its host is "auth", both compared exactly.
  static bool isAnswer(const QString& url, const QString& client);

  // The authorization code in this attempt's answer, or throws LoginError: `unexpected` for a
  // foreign address, a missing or wrong state (tested first) and a missing or empty code;
  // `refused` with the answer's "error" item.
  QString code(const QString& from) const;

  // The token exchange: POST of a sorted form, 20-second time-out, no other credential.
  HttpRequest tokenRequest(const QString& code) const;

  // Exchanges the code: gives (name, token), or throws LoginError (`refused("invalid_grant")`
  // for any failed exchange, `noToken` when the hub grants no token) or the send function's own
  // error unchanged. The request is built before the first suspension: the attempt may be gone
  // by the time the answer comes.
  QCoro::Task<std::pair<QString, QString>> finish(QString code, SendFunction send) const;

  // 32 secure random bytes in base64url without padding (43 characters).
  static QString random();
  // The PKCE S256 challenge of a verifier: SHA-256 in base64url without padding.
  static QString challenge(const QString& verifier);

  // An address of the hub's sign-in plugin: "index.php" with the plugin's fixed items, the task
  // and the extra items, all sorted by name and fully encoded (":" and "/" too).
  QUrl endpoint(const QString& task, const QMap<QString, QString>& extra) const;

 private:
  QString client_;
  QUrl tessaret_;
  QString state_;
  QString verifier_;  // leaves the application only in the token request
};

}  // namespace veldin
