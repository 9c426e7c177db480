#include "core/hub/Phone.h"

#include "core/base/Text.h"
#include "core/hub/TessaretEndpoints.h"
#include "core/reports/Roadmap.h"

namespace veldin {

namespace {
// White space and line ends at both ends.
QString trimmedAll(const QString& text) { return text.trimmed(); }
}  // namespace

// Blank means blank to the eye: a title of line breaks is no subject, so it cannot be sent.
bool PhoneReport::canSend() const { return !trimmedAll(title).isEmpty(); }

QJsonObject PhoneReport::body() const {
  const QString subject = trimmedAll(title);
  const QString description = trimmedAll(text);
  return {{QStringLiteral("subject"), Text::graphemePrefix(subject, 200).value_or(subject)},
          {QStringLiteral("description"), description.isEmpty() ? subject : description},
          {QStringLiteral("url"), QStringLiteral("https://") + Roadmap::trackerKey(product) + '/'},
          {QStringLiteral("category"), isIdea ? QStringLiteral("idee") : QStringLiteral("bug")},
          {QStringLiteral("severity"), QStringLiteral("medium")},
          {QStringLiteral("device"), QStringLiteral("iPhone")}};
}

namespace TessaretAPI {

QCoro::Task<WriteAnswer> create(PhoneReport report, QString token, SendFunction send) {
  const QJsonObject body = report.body();
  QStringList parts{QStringLiteral("phone-report")};
  for (auto it = body.begin(); it != body.end(); ++it) parts.append(it.key() + '=' + it.value().toString());
  co_return co_await write(Endpoints::bugs(), "POST", body, actionKey(parts), std::move(token), std::move(send));
}

}  // namespace TessaretAPI

}  // namespace veldin
