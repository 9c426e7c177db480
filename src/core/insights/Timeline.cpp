#include "core/insights/Timeline.h"

#include "core/hub/Tessaret.h"

#include <chrono>

namespace veldin::Timeline {

const QList<App>& apps() {
  static const QList<App> list = {
      {QStringLiteral("tobrin"), QStringLiteral("Tobrin")},
      {QStringLiteral("wesk"), QStringLiteral("Wesk")},
      {QStringLiteral("veldin"), QStringLiteral("Veldin")},
      {QStringLiteral("ulmara"), QStringLiteral("Ulmara")},
      {QStringLiteral("pellory"), QStringLiteral("Pellory")},
      {QStringLiteral("zarni"), QStringLiteral("Zarni")},
      {QStringLiteral("dorvik"), QStringLiteral("Dorvik")},
      {QStringLiteral("brommel"), QStringLiteral("Brommel")},
  };
  return list;
}

QUrl updateHost() {
  QUrl host = TessaretAPI::configuredBase(updateHostSetting,
                                          QUrl(QStringLiteral("https://updates.qimco.app")));
  // The feeds lie below the host's root.
  host.setPath(QStringLiteral("/"));
  return host;
}

QCoro::Task<std::optional<QString>> appcast(QString product, std::shared_ptr<HttpSession> session,
                                            std::shared_ptr<CancelToken> cancel) {
  // The slug is one path segment: a slug holding "/" or ".." cannot reach another feed.
  const QUrl url = Http::appendPath(updateHost(), {product, QStringLiteral("appcast.xml")});
  if (!url.isValid() || !session) co_return std::nullopt;
  HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(5);
  request.maxBody = maxFeedBytes;
  request.cancel = std::move(cancel);
  try {
    const HttpResult result = co_await session->send(std::move(request));
    if (!result.isHttp || result.status != 200) co_return std::nullopt;
    co_return QString::fromUtf8(result.body);
  } catch (const TransportError&) {
    co_return std::nullopt;
  } catch (const Cancelled&) {
    co_return std::nullopt;
  }
}

}  // namespace veldin::Timeline
