/*
 * Maps screens and sidebar groups to their titles, keys and layout through two constant tables.
 * The enum value is the row index, so a lookup by screen or group reads one element, while a
 * lookup by French text scans the table and returns nothing when no row matches. A screen's own
 * group comes from the screen table and a group's list of screens from the group table, so the two
 * must agree.
 */
#include "app/shell/Screen.h"

namespace veldin {

namespace {

struct ScreenRow {
  Screen screen;
  const char* key;
  const char* title;  // UTF-8
  const char* icon;
  SidebarGroup group;
};

// Rows must stand in the order of the Screen enum, because row() indexes with the enum's integer:
// Screen::costs is 2 and must find the third row. A row inserted at another position would give
// the screens in between their neighbour's title and icon.
const ScreenRow kScreens[] = {
    {Screen::dashboard, "dashboard", "Tableau de bord", "gauge.with.dots.needle.33percent", SidebarGroup::today},
    {Screen::weekly, "weekly", "Rapport de la semaine", "calendar.badge.checkmark", SidebarGroup::more},
    {Screen::costs, "costs", "Coûts IA", "eurosign.circle", SidebarGroup::orvo},
    {Screen::today, "today", "Approbations", "checkmark.seal", SidebarGroup::today},
    {Screen::products, "products", "Produits", "square.stack.3d.up", SidebarGroup::products},
    {Screen::roadmaps, "roadmaps", "Feuilles de route", "map", SidebarGroup::products},
    {Screen::automations, "automations", "Automatismes", "clock.arrow.2.circlepath", SidebarGroup::orvo},
    {Screen::releases, "releases", "Sorties", "shippingbox", SidebarGroup::ship},
    {Screen::timeline, "timeline", "Releases", "clock.arrow.circlepath", SidebarGroup::ship},
    {Screen::journal, "journal", "Journal", "list.bullet.rectangle", SidebarGroup::orvo},
    {Screen::health, "health", "Santé des apps", "heart.text.square", SidebarGroup::products},
    {Screen::bugs, "bugs", "Bugs & idées", "ant", SidebarGroup::today},
    {Screen::security, "security", "Sécurité", "lock.shield", SidebarGroup::today},
    {Screen::docs, "docs", "Documentation", "book.closed", SidebarGroup::more},
    {Screen::debug, "debug", "Debug", "ladybug", SidebarGroup::more},
};

struct GroupRow {
  SidebarGroup group;
  const char* key;
  const char* header;  // UTF-8
  QList<Screen> screens;
};

// Built on the first call and kept, in SidebarGroup order for the same index lookup. The order
// inside a list is the one screens() returns and need not follow the enum: orvo lists automations
// (6), journal (9), then costs (2).
const QList<GroupRow>& groupRows() {
  static const QList<GroupRow> rows = {
      {SidebarGroup::today, "today", "Aujourd’hui",
       {Screen::dashboard, Screen::today, Screen::bugs, Screen::security}},
      {SidebarGroup::products, "products", "Produits",
       {Screen::products, Screen::roadmaps, Screen::health}},
      {SidebarGroup::ship, "ship", "Livrer", {Screen::releases, Screen::timeline}},
      {SidebarGroup::orvo, "orvo", "Orvo", {Screen::automations, Screen::journal, Screen::costs}},
      {SidebarGroup::more, "more", "Plus", {Screen::weekly, Screen::docs, Screen::debug}},
  };
  return rows;
}

// The value must be a declared enumerator, since the index is used unchecked.
const ScreenRow& row(Screen screen) { return kScreens[int(screen)]; }
const GroupRow& row(SidebarGroup group) { return groupRows()[int(group)]; }

}  // namespace

const QList<Screen>& Screens::all() {
  static const QList<Screen> list = [] {
    QList<Screen> l;
    for (const ScreenRow& r : kScreens) l << r.screen;
    return l;
  }();
  return list;
}

QString rawValue(Screen screen) { return QString::fromUtf8(row(screen).title); }

// Case and accents count: "Sécurité" gives Screen::security, "Securite" gives nothing.
std::optional<Screen> screenFromRaw(const QString& title) {
  for (const ScreenRow& r : kScreens)
    if (QString::fromUtf8(r.title) == title) return r.screen;
  return std::nullopt;
}

QString icon(Screen screen) { return QString::fromLatin1(row(screen).icon); }
SidebarGroup group(Screen screen) { return row(screen).group; }
// The prefix keeps apart names that both tables use: "screen.today" here, "group.today" for the
// group.
QString key(Screen screen) { return QStringLiteral("screen.") + QLatin1String(row(screen).key); }

const QList<SidebarGroup>& SidebarGroups::all() {
  static const QList<SidebarGroup> list = {SidebarGroup::today, SidebarGroup::products,
                                           SidebarGroup::ship, SidebarGroup::orvo,
                                           SidebarGroup::more};
  return list;
}

QString rawValue(SidebarGroup group) { return QString::fromUtf8(row(group).header); }

// The header of the first group holds a typographic apostrophe, so the same word typed with a
// straight one finds no group.
std::optional<SidebarGroup> groupFromRaw(const QString& header) {
  for (const GroupRow& r : groupRows())
    if (QString::fromUtf8(r.header) == header) return r.group;
  return std::nullopt;
}

QList<Screen> screens(SidebarGroup group) { return row(group).screens; }
QString key(SidebarGroup group) { return QStringLiteral("group.") + QLatin1String(row(group).key); }

}  // namespace veldin
