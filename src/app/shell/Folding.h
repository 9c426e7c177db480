#pragma once
// The sidebar's fold state: the headers of the folded groups, joined by ",".
#include "app/shell/Screen.h"

#include <QString>

namespace veldin::Folding {

// The default: the "Plus" group folded.
QString initial();
// Unfolded unless one piece of `folded` (split at ",", empty pieces dropped) is the header.
bool isOpen(const QString& folded, SidebarGroup group);
// The stored text after unfolding (`open` true) or folding the group: the pieces as a set,
// sorted, joined by "," with no spaces. Pieces that name no group stay.
QString withOpen(const QString& folded, SidebarGroup group, bool open);

}  // namespace veldin::Folding
