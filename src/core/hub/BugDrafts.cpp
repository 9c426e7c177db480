#include "core/hub/BugDrafts.h"

#include "core/base/Text.h"
#include "core/hub/TessaretEndpoints.h"

#include <QUrl>

namespace veldin {

BugDraft::BugDraft(const DebugMessage& message) {
  const QStringList lines = message.text.split('\n', Qt::SkipEmptyParts);
  const QString first = lines.isEmpty() ? message.kind : lines.first();
  const QString title = '[' + message.project + QStringLiteral("] ") + first;
  subject = Text::graphemePrefix(title, 200).value_or(title);
  description = DebugLog::markdown({message});

  // Composed first: an accent typed as a combining mark is the same letter as the precomposed one,
  // so both spellings of a project give one host.
  QString host;
  for (const char32_t c : Text::nfc(message.project.toLower()).toUcs4()) {
    if (QChar::isLetterOrNumber(c) || c == U'.' || c == U'-') host += QString::fromUcs4(&c, 1);
  }
  url = QStringLiteral("https://") + (host.isEmpty() ? QStringLiteral("localhost") : host) + '/';
  severity = message.isError() ? QStringLiteral("high") : QStringLiteral("medium");
}

QJsonObject BugDraft::body() const {
  return {{QStringLiteral("subject"), subject},
          {QStringLiteral("description"), description},
          {QStringLiteral("url"), url},
          {QStringLiteral("severity"), severity}};
}

bool BugDraft::isValid() const {
  if (Text::isBlank(description)) return false;
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  // QUrl lower-cases the scheme: compare it as written.
  const QString scheme = url.left(url.indexOf(':'));
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return false;
  return !parsed.host().isEmpty();
}

namespace TessaretAPI {

QCoro::Task<WriteAnswer> createBug(BugDraft draft, QString token, SendFunction send) {
  const QJsonObject body = draft.body();
  QStringList parts{QStringLiteral("bug")};
  for (auto it = body.begin(); it != body.end(); ++it) parts.append(it.key() + '=' + it.value().toString());
  co_return co_await write(Endpoints::bugs(), "POST", body, actionKey(parts), std::move(token), std::move(send));
}

}  // namespace TessaretAPI

}  // namespace veldin
