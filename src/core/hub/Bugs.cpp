/*
 * Fetches the hub's bugs, turns their loosely typed JSON rows into `Bug` values, and groups and
 * filters those for display. `TessaretAPI::bugs` decodes the answer through `BugRows`, which hands
 * the document to `Bug::list`; that checks the shape of the whole document before `Bug::row` reads
 * each row. `Bug::row` relies on the `HubJson` readers, which also accept numbers and booleans
 * where text is expected. `BugGroup::group` and `BugFilter::keep` work on finished values and send
 * nothing.
 */
#include "core/hub/Bugs.h"

#include "core/orvo/Automations.h"
#include "core/base/Json.h"
#include "core/orvo/Models.h"
#include "core/hub/TessaretEndpoints.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace veldin {

namespace {

// 3.0 gives "3" and 2.5 gives "2.5". The bound stays just below 2^63, about 9.22e18, because
// converting a larger double to qint64 is undefined; 1e19 therefore takes the second path.
QString numberText(double number) {
  if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18)
    return QString::number(qint64(number));
  return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// The decimal text of a JSON number, or of a boolean as 1 or 0; nothing for any other value.
// A whole number written as such is held exactly when it fits 64 bits, and read so: through a
// double, 2^53 + 1 would come out as 2^53 and two bugs would share an identifier.
std::optional<QString> numberOrFlagText(const QJsonValue& value) {
  // Two different defaults are needed to tell a real 0 from a refusal: 0 gives 0 both times,
  // whereas 2.5 gives 0, then 1.
  if (value.isDouble()) {
    // toInteger gives its argument back when the value is not a whole 64-bit number.
    if (const qint64 whole = value.toInteger(0); whole == value.toInteger(1))
      return QString::number(whole);
    return numberText(value.toDouble());
  }
  if (value.isBool()) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  return std::nullopt;
}

// JSON:API puts everything but the identifier under "attributes".
QJsonObject attributesOf(const QJsonObject& row) {
  // A row without such an object gives an empty one, so its fields take their defaults instead of
  // failing.
  const QJsonValue attributes = row.value(QStringLiteral("attributes"));
  return attributes.isObject() ? attributes.toObject() : QJsonObject();
}

std::optional<QUrl> webAddress(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // The scheme is compared as written: QUrl lower-cases it.
  if (!text->startsWith(QLatin1String("http:")) && !text->startsWith(QLatin1String("https:")))
    return std::nullopt;
  // Strict mode refuses a malformed address where the default mode would try to repair it; the bug
  // then simply has no link.
  const QUrl url(*text, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

// The identifier read as a signed 64-bit decimal number, 0 when it does not read so.
qint64 numericID(const QString& id) { return CronText::wholeNumber(id).value_or(0); }

// Newest first; a bug without a date counts as the oldest; the larger identifier first.
bool newer(const Bug& a, const Bug& b) {
  if (a.created != b.created) return b.created < a.created;  // nullopt < any date
  // Compared as numbers, so 10 comes before 9; as text, "9" would come first.
  return numericID(a.id) > numericID(b.id);
}

// Groups tied to a project come first, then products that match no project, then the bugs that
// name no product.
int rank(const BugGroup& group) {
  if (group.projectID) return 0;
  return group.id.isEmpty() ? 2 : 1;
}

// Lower-cased, in code point order.
bool titleBefore(const QString& a, const QString& b) {
  // Compared in UTF-32, because in UTF-16 the surrogates of characters above U+FFFF would sort
  // before U+E000 to U+FFFF.
  const auto ua = Text::nfc(a).toLower().toUcs4(), ub = Text::nfc(b).toLower().toUcs4();
  return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

}  // namespace

namespace HubJson {

std::optional<QString> text(const QJsonObject& object, const QString& key) {
  return text(object.value(key));
}

// Blank text counts as absent, so the defaults chosen by the caller apply to it. Other text is
// returned as it stands, outer spaces included.
std::optional<QString> text(const QJsonValue& value) {
  if (!value.isString()) return numberOrFlagText(value);
  const QString s = value.toString();
  if (Text::isBlank(s)) return std::nullopt;
  return s;
}

// Unlike `text`, keeps a blank string as it is. A value that is no string, number or boolean gives
// an empty identifier.
QString identifier(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  return numberOrFlagText(value).value_or(QString());
}

// Only true and the number 1 count; the text "1" does not.
bool flag(const QJsonValue& value) {
  if (value.isBool()) return value.toBool();
  return value.isDouble() && value.toDouble() == 1.0;
}

// The two formats are tried in turn; the second carries no zone and is taken as UTC.
std::optional<QDateTime> date(const QString& text) {
  if (auto internet = PeskDate::parse(text)) return internet;
  return Bug::sqlDate(text);
}

}  // namespace HubJson

bool Bug::isOpen() const {
  return status == QLatin1String("new") || status == QLatin1String("in_progress");
}

bool Bug::isSevere() const {
  return gravity == QLatin1String("high") || gravity == QLatin1String("critical");
}

QString Bug::statusLabel() const {
  if (status == QLatin1String("new")) return QStringLiteral("Nouveau");
  if (status == QLatin1String("in_progress")) return QStringLiteral("En cours");
  if (status == QLatin1String("resolved")) return QStringLiteral("Résolu");
  if (status == QLatin1String("closed")) return QStringLiteral("Fermé");
  return status;
}

QString Bug::gravityLabel(const QString& gravity) {
  if (gravity == QLatin1String("low")) return QStringLiteral("faible");
  if (gravity == QLatin1String("high")) return QStringLiteral("haute");
  if (gravity == QLatin1String("critical")) return QStringLiteral("critique");
  // "medium" and any value not known here share this label.
  return QStringLiteral("moyenne");
}

// From the most to the least severe.
const QStringList& Bug::gravities() {
  static const QStringList order{QStringLiteral("critical"), QStringLiteral("high"),
                                 QStringLiteral("medium"), QStringLiteral("low")};
  return order;
}

std::optional<QDateTime> Bug::sqlDate(const QString& text) {
  // Anchored at both ends: "2024-05-01 10:00:00Z" does not match, because of the final letter.
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(
      QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})")));
  const auto m = shape.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  // The pattern only checks digits: "2024-02-30 10:00:00" passes it and is refused here.
  if (!day.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(day, time, QTimeZone::utc());
}

std::optional<Bug> Bug::row(const QJsonValue& value) {
  const QJsonObject row = value.toObject();
  const QString id = HubJson::identifier(row.value(QStringLiteral("id")));
  // No bug comes from a row whose identifier is missing, empty or zero. A value that is not an
  // object ends here too, since it reads as an empty row.
  if (id.isEmpty() || id == QLatin1String("0")) return std::nullopt;
  const QJsonObject a = attributesOf(row);
  const auto text = [&](const char* key) { return HubJson::text(a, QString::fromLatin1(key)); };
  const auto dateOf = [](const std::optional<QString>& t) -> std::optional<QDateTime> {
    return t ? HubJson::date(*t) : std::nullopt;
  };

  // Only the first of the three update stamps present is read.
  std::optional<QString> updated = text("updated_at");
  // Blank stamps count as absent and let the next one be tried. A stamp that has text but is no
  // date does not: the bug then has no update date.
  if (!updated) updated = text("updated");
  if (!updated) updated = text("modified");

  // The values are matched to the fields of `Bug` by position, so they must follow its declaration
  // order; two swapped values of the same type would still compile.
  return Bug{
      id,
      text("title").value_or(QStringLiteral("(sans titre)")),
      text("status").value_or(QStringLiteral("new")),
      text("gravity").value_or(QStringLiteral("medium")),
      text("reporter"),
      dateOf(text("created")),
      HubJson::flag(a.value(QStringLiteral("has_screenshot"))),
      a.value(QStringLiteral("type")) == QJsonValue(QStringLiteral("idee")),
      webAddress(text("url")),
      text("project").value_or(QString()),
      text("description"),
      dateOf(updated),
  };
}

QUrl Bug::tessaretURL() const {
  const QUrl page = Http::appendPath(TessaretAPI::base(),
                                     {QStringLiteral("administrator"), QStringLiteral("index.php")});
  return Http::withQuery(page, {{QStringLiteral("option"), QStringLiteral("com_interactions")},
                                {QStringLiteral("view"), QStringLiteral("bugs")},
                                {QStringLiteral("layout"), QStringLiteral("details")},
                                {QStringLiteral("id"), id}});
}

QList<Bug> Bug::list(const QByteArray& body) { return list(JsonValue::parse(body)); }

QList<Bug> Bug::list(const JsonValue& document) {
  // The code below counts on `fail` throwing: it goes on to use `data` without another test.
  if (!document.isObject()) document.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("not an object"));
  const auto data = document.optionalMember(QStringLiteral("data"));
  if (!data || !data->isArray())
    document.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("no \"data\" list"));
  const QJsonArray rows = data->raw().toArray();
  // All rows are checked before any is read. One row that is not an object fails the whole list,
  // while an object without a usable identifier is merely skipped below.
  for (const auto& row : rows) {
    if (!row.isObject())
      data->fail(DecodingError::Kind::dataCorrupted, QStringLiteral("a row is not an object"));
  }
  QList<Bug> bugs;
  bugs.reserve(rows.size());
  for (const auto& row : rows) {
    if (auto bug = Bug::row(row)) bugs.append(std::move(*bug));
  }
  return bugs;
}

QList<BugGroup> BugGroup::group(const QList<Bug>& bugs, const QList<ProjectKeys>& projects) {
  // Sorting before the split leaves the bugs of every group newest first, with no further sort.
  QList<Bug> sorted = bugs;
  std::stable_sort(sorted.begin(), sorted.end(), newer);

  // Product names typed on several sites may come in either Unicode form: one group per text.
  QList<BugGroup> groups;
  // Holds positions rather than pointers, since appending to `groups` may move its elements.
  QHash<QString, qsizetype> index;
  for (const auto& bug : sorted) {
    const QString key = Text::nfc(bug.project);
    auto found = index.constFind(key);
    if (found == index.cend()) {
      found = index.insert(key, groups.size());
      groups.append(BugGroup{key, {}, std::nullopt, {}});
    }
    groups[*found].bugs.append(bug);
  }

  // Folded once here rather than again for each group. A project without a product gives an empty
  // text.
  QList<QString> foldedProducts;
  foldedProducts.reserve(projects.size());
  for (const auto& p : projects) foldedProducts.append(Text::fold(p.hubProduct.value_or(QString())));

  for (auto& group : groups) {
    const QString key = Text::fold(group.id);
    const ProjectKeys* project = nullptr;
    // An empty key is never looked up; it would match the first project without a product. When
    // several projects name the product, the first in the list gets the group.
    for (qsizetype i = 0; !key.isEmpty() && i < projects.size() && !project; ++i)
      if (foldedProducts[i] == key) project = &projects[i];
    if (project) {
      group.title = project->name;
      group.projectID = project->id;
    } else {
      group.title = group.id.isEmpty() ? QStringLiteral("Sans projet")
                                       : QStringLiteral("Sites clients · ") + group.id;
    }
  }

  // Equal ranks are ordered by title. A project "Zeta" thus precedes "Sites clients · Alpha", and
  // "Sans projet" closes the list.
  std::stable_sort(groups.begin(), groups.end(), [](const BugGroup& a, const BugGroup& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return titleBefore(a.title, b.title);
  });
  return groups;
}

// The state, gravity and project conditions must all hold; the search word then needs to appear in
// just one of title, reporter, product or address.
bool BugFilter::keep(const Bug& bug) const {
  if (openOnly && !bug.isOpen()) return false;
  if (gravity && bug.gravity != *gravity) return false;
  if (project && !Text::same(bug.project, *project)) return false;
  const QString word = Text::trimHorizontal(search);
  if (word.isEmpty()) return true;
  // The address is searched in its encoded form, where an accent in the path stands as percent
  // codes, so typing the accented letter does not find it there.
  const QString address = bug.url ? bug.url->toString(QUrl::FullyEncoded) : QString();
  return Text::searchContains(bug.title, word) ||
         Text::searchContains(bug.reporter.value_or(QString()), word) ||
         Text::searchContains(bug.project, word) || Text::searchContains(address, word);
}

namespace TessaretAPI {

namespace {
// Gives `get` a type with a static `decode`, which a plain QList does not have.
struct BugRows {
  QList<Bug> bugs;
  static BugRows decode(const JsonValue& v) { return {Bug::list(v)}; }
};
}  // namespace

QCoro::Task<Answer<QList<Bug>>> bugs(bool all, std::optional<QString> project, QString token,
                                     SendFunction send) {
  // Asks for at most 100 bugs in a single request; no further page is fetched here.
  QMap<QString, QString> query{{QStringLiteral("status"), all ? QStringLiteral("all") : QStringLiteral("open")},
                               {QStringLiteral("limit"), QStringLiteral("100")}};
  if (project) query.insert(QStringLiteral("project"), *project);
  const auto answer = co_await get<BugRows>(request(Endpoints::bugs(), query, token), std::move(send));
  // Unwraps the rows inside the answer, so callers never see `BugRows`.
  co_return answer.map([](const BugRows& rows) { return rows.bugs; });
}

}  // namespace TessaretAPI

}  // namespace veldin
