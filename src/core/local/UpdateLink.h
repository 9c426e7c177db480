#pragma once
// The link that asks for a software-update check: "veldin://update", whatever follows.
#include <QString>

namespace veldin::UpdateLink {

// The scheme is exactly "veldin" and the host exactly "update" (case counts); path, query and
// fragment are ignored.
bool matches(const QString& url);

}  // namespace veldin::UpdateLink
