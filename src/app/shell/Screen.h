#pragma once
// The fifteen screens of the main window and the five sidebar groups that list them.
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace veldin {

enum class Screen {
  dashboard, weekly, costs, today, products, roadmaps, automations, releases, timeline,
  journal, health, bugs, security, docs, debug
};

enum class SidebarGroup { today, products, ship, orvo, more };

inline size_t qHash(Screen s, size_t seed = 0) { return ::qHash(int(s), seed); }
inline size_t qHash(SidebarGroup g, size_t seed = 0) { return ::qHash(int(g), seed); }

namespace Screens {
// Every screen in declaration order.
const QList<Screen>& all();
}  // namespace Screens

// The French title (the raw value); a screen is made back from its exact title only.
QString rawValue(Screen screen);
std::optional<Screen> screenFromRaw(const QString& title);
// The symbol image: the name of the bundled icon.
QString icon(Screen screen);
SidebarGroup group(Screen screen);
// A stable object name for widgets that stand for the screen ("screen.dashboard").
QString key(Screen screen);

namespace SidebarGroups {
const QList<SidebarGroup>& all();
}  // namespace SidebarGroups

// The header (the raw value); a group is made back from its exact header only.
QString rawValue(SidebarGroup group);
std::optional<SidebarGroup> groupFromRaw(const QString& header);
// The group's screens in sidebar order.
QList<Screen> screens(SidebarGroup group);
QString key(SidebarGroup group);

}  // namespace veldin
