#pragma once
// The bundled symbol images, by their symbol name ("magnifyingglass"). A name without a
// bundled image gives a neutral dot, so a missing drawing never leaves a hole.
#include <QIcon>
#include <QString>

namespace veldin::Icons {

QIcon icon(const QString& name);

}  // namespace veldin::Icons
