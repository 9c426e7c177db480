/*
 * Recognises the update link by its scheme and host, through ReceivedLink's matcher.
 */
#include "core/local/UpdateLink.h"

#include "platform/ReceivedLink.h"

namespace veldin::UpdateLink {

bool matches(const QString& url) {
  return ReceivedLink::matches(url, QStringLiteral("veldin"), QStringLiteral("update"));
}

}  // namespace veldin::UpdateLink
