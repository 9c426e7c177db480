/*
 * Reads projects, families and missions from JSON and arranges projects into the tree and titled
 * groups of the products screen. Projects pass through split, which drops creative ones and
 * separates roots from children, then through build, which nests them recursively for tree. Both
 * grouped and sandboxIDs start from tree and use anyLinked to tell linked roots from sandbox ones.
 * Link text typed by a user takes a separate path: ProjectLink::parse checks it, and field turns
 * the result into one JSON member.
 */
#include "core/orvo/models/Projects.h"

#include <algorithm>

namespace veldin {

// --- Project -------------------------------------------------------------------------------

Project Project::decode(const JsonValue& v) {
  Project p;
  p.id = v.get<QString>("id");
  p.name = v.get<QString>("name");
  p.description = v.opt<QString>("description");
  p.projectType = v.opt<QString>("project_type");
  p.status = v.opt<QString>("status");
  p.parentID = v.opt<QString>("parent_id");
  p.subtaskCount = v.opt<qint64>("subtask_count");
  p.completedCount = v.opt<qint64>("completed_count");
  p.updatedAt = v.opt<QString>("updated_at");
  p.appSource = v.opt<QString>("app_source");
  p.family = v.opt<QString>("family");
  p.familyName = v.opt<QString>("family_name");
  p.familySource = v.opt<QString>("family_source");
  p.hubProduct = v.opt<QString>("hub_product");
  p.hubMissionID = v.opt<qint64>("hub_mission_id");
  p.clientCompanyID = v.opt<qint64>("client_company_id");
  p.brandSlug = v.opt<QString>("brand_slug");
  return p;
}

Project::Health Project::health(bool escalated) const {
  if (escalated) return Health::blocked;
  if (!status) return Health::planned;
  if (*status == QLatin1String("active")) return Health::running;
  if (*status == QLatin1String("paused")) return Health::paused;
  if (*status == QLatin1String("completed")) return Health::done;
  // A status not known here ends up as planned, like an absent one, rather than failing.
  return Health::planned;
}

std::optional<QString> Project::progress() const {
  // A count below 1 is treated as no subtasks. A missing completed count reads as 0, so 5 subtasks
  // without one give "0/5".
  if (!subtaskCount || *subtaskCount < 1) return std::nullopt;
  return QString::number(completedCount.value_or(0)) + u'/' + QString::number(*subtaskCount);
}

bool Project::isLinked() const {
  // Empty product and brand slugs do not count as links, but a mission or company number does
  // whatever its value, 0 included.
  return hubMissionID.has_value() || clientCompanyID.has_value() ||
         (hubProduct && !hubProduct->isEmpty()) || (brandSlug && !brandSlug->isEmpty());
}

std::optional<QString> Project::familyOverride() const {
  // An empty optional never equals a string, so an absent source needs no test of its own. The
  // result can still be absent here when family is.
  if (familySource == QStringLiteral("override")) return family;
  return std::nullopt;
}

bool Project::isSuite() const { return projectType == QStringLiteral("suite"); }

bool Project::isCreative() const {
  // The family slug must match exactly, while the app source is lowercased first, so "Rovev"
  // counts too.
  if (family == Family::creation) return true;
  if (!appSource) return false;
  const QString source = appSource->toLower();
  return source == QLatin1String("kovasti-studio") || source == QLatin1String("rovev");
}

namespace {
// These labels are also what fromRaw parses, by exact match, so rewording one changes which text
// is accepted.
constexpr RawText<Project::Health> healthLabels[] = {
    {Project::Health::blocked, "Bloqué"},     {Project::Health::running, "En cours"},
    {Project::Health::paused, "En pause"},    {Project::Health::planned, "À planifier"},
    {Project::Health::done, "Terminé"},
};

constexpr RawText<ProjectLink::Kind> linkLabels[] = {
    {ProjectLink::Kind::mission, "Mission"},
    {ProjectLink::Kind::company, "Client"},
    {ProjectLink::Kind::brand, "Marque"},
    {ProjectLink::Kind::product, "Produit"},
};
}  // namespace

QString rawValue(Project::Health health) { return rawText(healthLabels, health); }

template <>
std::optional<Project::Health> fromRaw<Project::Health>(const QString& text) {
  return fromRawText(healthLabels, text);
}

// Uses the fields that operator== compares, so equal projects hash alike. There are two loops
// because each list of pointers must share one type.
size_t qHash(const Project& p, size_t seed) {
  seed = qHashMulti(seed, p.id, p.name);
  for (const auto* field : {&p.description, &p.projectType, &p.status, &p.parentID, &p.updatedAt,
                            &p.appSource, &p.family, &p.familyName, &p.familySource,
                            &p.hubProduct, &p.brandSlug})
    seed = qHashOptional(*field, seed);
  for (const auto* field : {&p.subtaskCount, &p.completedCount, &p.hubMissionID,
                            &p.clientCompanyID})
    seed = qHashOptional(*field, seed);
  return seed;
}

// --- Family --------------------------------------------------------------------------------

Family Family::decode(const JsonValue& v) {
  return {v.get<QString>("slug"), v.get<QString>("name"), v.opt<qint64>("projects")};
}

size_t qHash(const Family& f, size_t seed) {
  return qHashOptional(f.projects, qHashMulti(seed, f.slug, f.name));
}

// --- ProjectLink ---------------------------------------------------------------------------

QList<ProjectLink::Kind> ProjectLink::allCases() {
  return {Kind::mission, Kind::company, Kind::brand, Kind::product};
}

QString rawValue(ProjectLink::Kind kind) { return rawText(linkLabels, kind); }

template <>
std::optional<ProjectLink::Kind> fromRaw<ProjectLink::Kind>(const QString& text) {
  return fromRawText(linkLabels, text);
}

std::optional<ProjectLink> ProjectLink::parse(const QString& text, Kind kind) {
  QString value = text.trimmed();
  // Without a slash, "qim:mission" is kept as plain text and then refused below for its colon.
  if (value.startsWith(QLatin1String("qim:")) && value.contains(u'/')) {
    const qsizetype slash = value.indexOf(u'/');
    // In "qim:brand/acme" the slash is at 9, so mid(4, 5) yields "brand" and the value becomes
    // "acme". A second slash stays in the value and is refused by the character check.
    const QString named = value.mid(4, slash - 4);
    if (named == QLatin1String("mission")) kind = Kind::mission;
    else if (named == QLatin1String("company")) kind = Kind::company;
    else if (named == QLatin1String("brand")) kind = Kind::brand;
    else if (named == QLatin1String("product")) kind = Kind::product;
    else return std::nullopt;
    value = value.mid(slash + 1);
  }
  // The value goes into a request body and, through references, into paths: only plain
  // identifier characters, and never a bare "." or "..".
  if (value.isEmpty() || value.size() > 64 || value == QLatin1String(".") ||
      value == QLatin1String(".."))
    return std::nullopt;
  for (const QChar c : value) {
    // Code units are compared with ASCII ranges, which refuses accented and non-Latin letters that
    // a general letter test would accept.
    const char16_t u = c.unicode();
    const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                         (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.';
    if (!allowed) return std::nullopt;
  }
  if (kind == Kind::brand || kind == Kind::product) return ProjectLink{kind, value};
  // Missions and companies need a positive number: "42" gives 42, while "0", "-3", "4.2" and
  // numbers too large for qint64 give nothing.
  bool ok = false;
  const qint64 id = value.toLongLong(&ok, 10);
  if (!ok || id < 1) return std::nullopt;
  return ProjectLink{kind, id};
}

std::pair<QString, QJsonValue> ProjectLink::field() const {
  QString key;
  switch (kind) {
    case Kind::mission: key = QStringLiteral("hub_mission_id"); break;
    case Kind::company: key = QStringLiteral("client_company_id"); break;
    case Kind::brand: key = QStringLiteral("brand_slug"); break;
    case Kind::product: key = QStringLiteral("hub_product"); break;
  }
  // The type held by the variant decides the JSON form, while kind decides only the key. The two
  // must therefore agree, as they do in links made by parse or the named constructors.
  if (const auto* id = std::get_if<qint64>(&value)) return {key, QJsonValue(*id)};
  return {key, QJsonValue(std::get<QString>(value))};
}

// --- Product tree --------------------------------------------------------------------------

bool ProductNode::anyLinked() const {
  // One linked descendant is enough, so a master without links of its own stays out of the sandbox
  // when a sub-project has one.
  if (project.isLinked()) return true;
  if (!children) return false;
  return std::any_of(children->begin(), children->end(),
                     [](const ProductNode& child) { return child.anyLinked(); });
}

QStringList ProductNode::allIDs() const {
  QStringList ids{project.id};
  if (children)
    for (const auto& child : *children) ids += child.allIDs();
  return ids;
}

size_t qHash(const ProductNode& node, size_t seed) {
  seed = qHash(node.project, seed);
  // The flag mixed in last separates absent children from an empty list, which operator== also
  // treats as different.
  if (!node.children) return ::qHash(false, seed);
  for (const auto& child : *node.children) seed = qHash(child, seed);
  return ::qHash(true, seed);
}

namespace Products {

QList<Project> sorted(QList<Project> projects) {
  // Each rule decides only when the two sides differ, which gives stable_sort the consistent
  // ordering it needs. The dates are compared as text, so "2026-03-02" comes before "2026-02-28";
  // a missing date compares as empty and comes after the dated ones of its group.
  std::stable_sort(projects.begin(), projects.end(), [](const Project& a, const Project& b) {
    if (a.isSuite() != b.isSuite()) return a.isSuite();
    const bool aDone = a.status == QStringLiteral("completed");
    const bool bDone = b.status == QStringLiteral("completed");
    if (aDone != bDone) return !aDone;
    return a.updatedAt.value_or(QString()) > b.updatedAt.value_or(QString());
  });
  return projects;
}

namespace {

struct Forest {
  QList<Project> roots;
  QHash<QString, QList<Project>> children;
};

Forest split(const QList<Project>& projects) {
  QList<Project> kept;
  QSet<QString> keptIDs;
  // All kept identifiers are gathered before any parent is looked up, so a child listed ahead of
  // its parent still finds it.
  for (const auto& p : projects) {
    if (p.isCreative()) continue;
    kept.append(p);
    keptIDs.insert(p.id);
  }
  Forest forest;
  for (const auto& p : kept) {
    // A child whose parent is absent or creative becomes a root. Two projects naming each other as
    // parent both go into children, so no root leads to them.
    if (p.parentID && keptIDs.contains(*p.parentID)) forest.children[*p.parentID].append(p);
    else forest.roots.append(p);
  }
  return forest;
}

// `path` holds the identifiers from the root down: a repeated identifier in Orvo's list cannot
// make a node its own descendant.
ProductNode build(const Project& project, const Forest& forest, QSet<QString>& path) {
  ProductNode node{project, std::nullopt};
  const auto it = forest.children.constFind(project.id);
  if (it == forest.children.constEnd()) return node;
  path.insert(project.id);
  QList<ProductNode> children;
  for (const auto& child : sorted(*it)) {
    if (path.contains(child.id)) continue;
    children.append(build(child, forest, path));
  }
  // Once the branch is done the identifier leaves the path, so path holds ancestors only and the
  // same identifier may still appear in another branch.
  path.remove(project.id);
  // Skipped children can leave the list empty; the field then stays absent, as for any other leaf.
  if (!children.isEmpty()) node.children = std::move(children);
  return node;
}

}  // namespace

QList<ProductNode> tree(const QList<Project>& projects) {
  const Forest forest = split(projects);
  QList<ProductNode> nodes;
  QSet<QString> path;
  for (const auto& root : sorted(forest.roots)) nodes.append(build(root, forest, path));
  return nodes;
}

QList<FamilyGroup> grouped(const QList<Project>& projects, const QList<Family>& families) {
  QList<ProductNode> unlinked;
  QMap<QString, QList<ProductNode>> linked;
  for (const auto& node : tree(projects)) {
    if (!node.anyLinked()) unlinked.append(node);
    else linked[node.project.family.value_or(Family::other)].append(node);
  }

  QHash<QString, QString> names;
  QStringList order;
  for (const auto& f : families) {
    // When a slug is repeated, its first name wins.
    if (!names.contains(f.slug)) names.insert(f.slug, f.name);
    if (!order.contains(f.slug)) order.append(f.slug);  // one group per slug
  }
  for (auto it = linked.constBegin(); it != linked.constEnd(); ++it)  // sorted keys
    if (!order.contains(it.key())) order.append(it.key());
  // Moves "autres" to the end wherever it stood. It is added even when unused, since the loop
  // below skips slugs without linked products.
  order.removeAll(Family::other);
  order.append(Family::other);

  QList<FamilyGroup> groups;
  if (!unlinked.isEmpty())
    groups.append({Family::sandbox, QStringLiteral("Bac à sable"), unlinked});
  for (const auto& slug : order) {
    if (slug == Family::creation) continue;
    const auto it = linked.constFind(slug);
    if (it == linked.constEnd()) continue;
    QString title;
    // The title comes from Orvo's family list, then the first root's own family name, then a fixed
    // text or the slug. Calling first() is valid because each list in linked was created by
    // appending to it.
    if (names.contains(slug)) title = names.value(slug);
    else if (const auto& fn = it->first().project.familyName) title = *fn;
    else if (slug == Family::other) title = QStringLiteral("Autres");
    else title = slug;
    groups.append({slug, title, *it});
  }
  return groups;
}

QSet<QString> sandboxIDs(const QList<Project>& projects) {
  QSet<QString> ids;
  for (const auto& node : tree(projects))
    if (!node.anyLinked())
      for (const auto& id : node.allIDs()) ids.insert(id);
  return ids;
}

QString month(const QDateTime& instant, const Calendar& calendar) {
  // The day is taken in the calendar's zone before the month is read: 23:30 UTC on 31 January 2026
  // gives "2026-02" one hour further east.
  const QDate day = calendar.date(instant);
  return QString::asprintf("%04d-%02d", day.year(), day.month());
}

}  // namespace Products

// --- Missions ------------------------------------------------------------------------------

Subtask Subtask::decode(const JsonValue& v) {
  Subtask s;
  s.id = v.get<QString>("id");
  s.title = v.get<QString>("title");
  s.role = v.opt<QString>("role");
  s.status = v.get<QString>("status");
  s.lastRunID = v.opt<QString>("last_run_id");
  s.completedAt = v.opt<QString>("completed_at");
  return s;
}

Mission Mission::decode(const JsonValue& v) {
  Mission m;
  m.id = v.get<QString>("id");
  m.title = v.get<QString>("title");
  m.status = v.get<QString>("status", QString());
  m.sortOrder = v.get<qint64>("sort_order", 0);
  m.subtasks = v.get<QList<Subtask>>("subtasks", {});
  m.description = v.get<QString>("description", QString());
  return m;
}

ProjectDetail ProjectDetail::decode(const JsonValue& v) {
  ProjectDetail d;
  d.project = v.get<Project>("project");
  d.missions = v.get<QList<Mission>>("missions", {});
  // Missions with equal sort orders, such as those left at the default 0, keep the order in which
  // they were received.
  std::stable_sort(d.missions.begin(), d.missions.end(),
                   [](const Mission& a, const Mission& b) { return a.sortOrder < b.sortOrder; });
  return d;
}

}  // namespace veldin
