#pragma once
// HTML's named character references ("&eacute;" and the 2,124 others), as Markdown decodes them.
#include <QString>
#include <QStringView>

#include <optional>

namespace veldin::HtmlEntities {

// The text a reference name stands for (the name without "&" and ";", case-sensitive), or nothing
// for a name HTML does not define.
std::optional<QString> named(QStringView name);

}  // namespace veldin::HtmlEntities
