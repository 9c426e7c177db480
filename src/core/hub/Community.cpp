/*
 * Turns the forum's JSON answers into spaces and topics, and picks the space that belongs to a
 * project. The two requests at the end name a list type, whose decoder runs the element decoders
 * below, then strip that wrapper so callers receive a plain list. Matching a project works on
 * spaces already fetched and sends nothing.
 */
#include "core/hub/Community.h"

#include "core/hub/TessaretEndpoints.h"

namespace veldin {

CommunitySpace CommunitySpace::decode(const JsonValue& v) {
  // The values fill the members by position, so this order must follow the declaration in the
  // header: two swapped strings would still compile.
  return {
      v.get<qint64>(QStringLiteral("id")),
      v.get<QString>(QStringLiteral("alias")),
      v.get<QString>(QStringLiteral("title")),
      v.opt<QString>(QStringLiteral("release_alias")),
      v.opt<QString>(QStringLiteral("current_version")),
      v.opt<QString>(QStringLiteral("release_date")),
      v.opt<QString>(QStringLiteral("download_url")),
      v.opt<QString>(QStringLiteral("doc_url")),
      v.opt<qint64>(QStringLiteral("open")),
      v.opt<qint64>(QStringLiteral("parent_id")),
  };
}

std::optional<CommunitySpace> CommunitySpace::of(const std::optional<QString>& hubProduct,
                                                 const QString& name,
                                                 const QList<CommunitySpace>& spaces) {
  const QString product = Text::fold(hubProduct.value_or(QString()));
  if (!product.isEmpty()) {
    // Both aliases of one space are tried before the next space. With product "b", a first space
    // released as "b" wins over a second whose alias is "b".
    for (const auto& space : spaces) {
      if (Text::fold(space.alias) == product) return space;
      // An absent release alias is empty and matches nothing: `product` is not empty here.
      if (Text::fold(space.releaseAlias.value_or(QString())) == product) return space;
    }
  }
  // Reached without a product, and also when a product matched no space.
  const QString wanted = Text::fold(name);
  // Without this, an empty name would match a space with an empty title.
  if (wanted.isEmpty()) return std::nullopt;
  for (const auto& space : spaces) {
    if (Text::fold(space.title) == wanted || Text::fold(space.alias) == wanted) return space;
  }
  return std::nullopt;
}

CommunityTopic CommunityTopic::decode(const JsonValue& v) {
  return {
      v.get<qint64>(QStringLiteral("id")),
      v.get<QString>(QStringLiteral("title")),
      v.opt<QString>(QStringLiteral("url")),
      v.get<QString>(QStringLiteral("type")),
      v.get<QString>(QStringLiteral("status")),
      v.opt<qint64>(QStringLiteral("votes")),
      v.opt<qint64>(QStringLiteral("replies")),
      v.opt<QString>(QStringLiteral("created")),
      v.opt<QString>(QStringLiteral("space")),
  };
}

QString CommunityTopic::kindLabel() const {
  // The comparison is exact, so "IDEE" falls through and is shown as sent.
  if (type == QLatin1String("bug")) return QStringLiteral("Bug");
  if (type == QLatin1String("idee")) return QStringLiteral("Idée");
  if (type == QLatin1String("question")) return QStringLiteral("Question");
  return type;
}

namespace TessaretAPI {

// The parameters are taken by value because they must outlive the suspension at `co_await`.
QCoro::Task<Answer<QList<CommunitySpace>>> spaces(QString token, SendFunction send) {
  const auto answer =
      co_await get<CommunitySpaceList>(request(Endpoints::spaces(), {}, token), std::move(send));
  co_return answer.map([](const CommunitySpaceList& list) { return list.spaces; });
}

QCoro::Task<Answer<QList<CommunityTopic>>> openTopics(QString space, QString token,
                                                      SendFunction send) {
  // One request only: with 60 open topics, ten are not fetched.
  const QMap<QString, QString> query{{QStringLiteral("space"), space},
                                     {QStringLiteral("status"), QStringLiteral("open")},
                                     {QStringLiteral("limit"), QStringLiteral("50")}};
  const auto answer =
      co_await get<CommunityTopicList>(request(Endpoints::topics(), query, token), std::move(send));
  co_return answer.map([](const CommunityTopicList& list) { return list.topics; });
}

}  // namespace TessaretAPI

}  // namespace veldin
