/*
 * Carries out one sign-in to the hub by the authorization-code flow with a proof key (PKCE). The
 * constructor draws a state and a verifier; authorizeURL() sends the state and the verifier's
 * hash, code() accepts the returned link only with that same state, and finish() trades the code
 * and the verifier for the user's name and token. The same object, or a copy, must therefore serve
 * from the first address to the last request. Failures found in the link or in the answer are
 * thrown as LoginError.
 */
#include "core/hub/TessaretLogin.h"

#include "platform/ReceivedLink.h"
#include "core/base/Text.h"
#include "core/hub/Tessaret.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace veldin {

namespace {

// The URL-safe alphabet without padding lets the text stand in a query unescaped; 32 bytes give 43
// characters.
QString base64Url(const QByteArray& bytes) {
  return QString::fromLatin1(
      bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

TessaretLogin::Session TessaretLogin::Session::decode(const JsonValue& value) {
  // The token is optional here so that finish() can tell an answer without a token from one that
  // cannot be read.
  return {value.get<QString>("name"), value.opt<QString>("api_token")};
}

// what_ is filled by description(), which reads kind_ and code_. Members are initialised in
// declaration order, whatever this list says, so those two must stay declared before what_.
TessaretLogin::LoginError::LoginError(Kind kind, QString code)
    : kind_(kind), code_(std::move(code)), what_(description().toStdString()) {}

QString TessaretLogin::LoginError::description() const {
  switch (kind_) {
    case Kind::unexpected:
      return QStringLiteral("Lien de connexion inattendu : relance « Se connecter avec Tessaret ».");
    case Kind::noToken:
      return QStringLiteral("Tessaret ne donne pas encore d’accès à Veldin. Demande à Lavro d’activer Veldin dans Tessaret.");
    case Kind::refused:
      // A refusal is worded from its code after the switch; a code not listed there, such as the
      // "invalid_grant" of finish(), gets the general text at the end.
      break;
  }
  if (code_ == QLatin1String("access_denied")) return QStringLiteral("Tu as refusé la connexion dans Tessaret. Relance « Se connecter avec Tessaret » pour recommencer.");
  if (code_ == QLatin1String("unknown_client") || code_ == QLatin1String("invalid_client"))
    return QStringLiteral("Tessaret ne connaît pas encore Veldin. Demande à Lavro d’activer Veldin dans Tessaret.");
  return QStringLiteral("Tessaret a refusé la connexion. Relance « Se connecter avec Tessaret ».");
}

TessaretLogin::TessaretLogin(QString client, QUrl tessaret)
    : client_(std::move(client)), tessaret_(std::move(tessaret)) {
  state_ = random();
  // Drawn separately from the state, because the state travels in the authorize address and comes
  // back in the link, while the verifier itself is sent only in the token request.
  verifier_ = random();
}

QString TessaretLogin::redirect() const { return client_ + QStringLiteral("://auth"); }

QString TessaretLogin::random() {
  // Eight 32-bit words make 32 bytes, or 256 bits, from the system's generator. The resulting 43
  // characters are also the shortest verifier that PKCE allows, so fewer words would not do.
  std::array<quint32, 8> words;
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  return base64Url(QByteArray(reinterpret_cast<const char*>(words.data()), 32));
}

QString TessaretLogin::challenge(const QString& verifier) {
  // The S256 method hashes the verifier's text, not the 32 bytes behind it, since the text is what
  // the server receives later and hashes to compare.
  return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl TessaretLogin::endpoint(const QString& task, const QMap<QString, QString>& extra) const {
  QMap<QString, QString> items = extra;
  // Inserted after the copy of extra, so these four names win over entries of the same name.
  items.insert(QStringLiteral("option"), QStringLiteral("com_ajax"));
  items.insert(QStringLiteral("plugin"), QStringLiteral("dunmeresso"));
  items.insert(QStringLiteral("format"), QStringLiteral("raw"));
  items.insert(QStringLiteral("task"), task);
  // The query encoder escapes ":" and "/" too, so the redirect address travels fully encoded.
  return Http::withSortedQuery(Http::appendPath(tessaret_, {QStringLiteral("index.php")}), items);
}

QUrl TessaretLogin::authorizeURL() const {
  return endpoint(QStringLiteral("authorize"), {{QStringLiteral("client"), client_},
                                                {QStringLiteral("redirect_uri"), redirect()},
                                                {QStringLiteral("state"), state_},
                                                {QStringLiteral("code_challenge"), challenge(verifier_)},
                                                {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}});
}

bool TessaretLogin::isAnswer(const QString& url, const QString& client) {
  return ReceivedLink::matches(url, client, QStringLiteral("auth"));
}

QString TessaretLogin::code(const QString& from) const {
  const auto items = ReceivedLink::queryItems(from);
  if (!isAnswer(from, client_)) throw LoginError::unexpected();
  const auto state = ReceivedLink::firstValue(items, QStringLiteral("state"));
  // Tested before the error and the code are read, so a link that does not belong to this sign-in
  // cannot even produce a refusal message.
  if (!state || *state != state_) throw LoginError::unexpected();
  if (const auto error = ReceivedLink::firstValue(items, QStringLiteral("error")))
    throw LoginError::refused(*error);
  const auto code = ReceivedLink::firstValue(items, QStringLiteral("code"));
  // An empty code counts as absent and ends in the same error as a missing one.
  if (code && !code->isEmpty()) return *code;
  throw LoginError::unexpected();
}

HttpRequest TessaretLogin::tokenRequest(const QString& code) const {
  // redirect_uri has to equal the one sent by authorizeURL(), which is why both call redirect().
  // The map is walked in key order, so the body starts with client_id and ends with redirect_uri.
  const QMap<QString, QString> form{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                    {QStringLiteral("code"), code},
                                    {QStringLiteral("code_verifier"), verifier_},
                                    {QStringLiteral("redirect_uri"), redirect()},
                                    {QStringLiteral("client_id"), client_}};
  QByteArray body;
  for (auto it = form.cbegin(); it != form.cend(); ++it) {
    if (!body.isEmpty()) body += '&';
    // ":" and "/" stay as they are; "+" is escaped, so that it is not read as a space.
    body += QUrl::toPercentEncoding(it.key(), ":/") + '=' + QUrl::toPercentEncoding(it.value(), ":/");
  }
  HttpRequest r;
  r.url = endpoint(QStringLiteral("token"), {});
  r.method = "POST";
  r.timeout = TessaretAPI::timeout;
  r.setHeader("Content-Type", "application/x-www-form-urlencoded");
  r.body = body;
  return r;
}

QCoro::Task<std::pair<QString, QString>> TessaretLogin::finish(QString code, SendFunction send) const {
  // QCoro::Task starts running at the call, so the request is built before finish() first
  // suspends, and the login object need not outlive the wait.
  HttpRequest request = tokenRequest(code);  // `this` is not used past this line
  // Unlike transport::answerTo, nothing is caught here: an exception from the send function
  // reaches whoever awaits the task.
  const HttpResult result = co_await send(std::move(request));
  if (!result.isHttp || result.status != 200) throw LoginError::refused(QStringLiteral("invalid_grant"));
  std::optional<Session> session;
  try {
    session = JsonValue::decode<Session>(result.body);
  } catch (const DecodingError&) {
  }
  // A body that does not decode leaves the session empty and is reported like a refused grant.
  // This must precede the token tests, which dereference it.
  if (!session) throw LoginError::refused(QStringLiteral("invalid_grant"));
  if (!session->api_token || session->api_token->isEmpty()) throw LoginError::noToken();
  // A token that could not go in a header as one line is no grant to keep.
  if (Text::hasControl(*session->api_token)) throw LoginError::refused(QStringLiteral("invalid_grant"));
  co_return std::pair{session->name, *session->api_token};
}

}  // namespace veldin
