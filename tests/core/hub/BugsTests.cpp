/*
 * Feeds raw JSON replies to Bug::list and checks the resulting bugs, then checks how bugs are
 * labelled, sorted into product groups and filtered. Reading is tolerant at two levels: an
 * unreadable attribute leaves its default, and a row without a usable identifier is dropped, while
 * a reply of another shape throws DecodingError. Decoding cases compare a whole Bug with a
 * baseline, so a field changed by accident shows up too. Grouping and filter tests build their
 * bugs directly and don't pass through the reader.
 */
#include "core/hub/Bugs.h"
#include "core/base/Json.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "support/Collect.h"

using veldin::test::ids;

#include <functional>

using namespace veldin;

namespace {

// Fixing the zone to UTC keeps the expected instants independent of the time zone of the machine
// that runs the tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// A bug as the reader makes it from a row with no attributes.
Bug plain(const QString& id) {
  Bug b;
  b.id = id;
  // The same placeholder is expected for a title that is missing and for one made of blanks.
  b.title = QStringLiteral("(sans titre)");
  b.status = QStringLiteral("new");
  b.gravity = QStringLiteral("medium");
  return b;
}

// Both arguments are spliced in as raw JSON, not as quoted text. A case can therefore pass null or
// an array as the attributes, and the default id is the number 1.
Bug readRow(const QByteArray& attributes, const QByteArray& id = "1") {
  const QByteArray body = R"({"data":[{"id":)" + id + R"(,"type":"bugs","attributes":)" + attributes + "}]}";
  const auto bugs = Bug::list(body);
  // Bug::list may drop a row instead of failing, and first() must not be called on an empty list.
  // Throwing makes the test fail with a clear message.
  if (bugs.size() != 1) throw std::runtime_error("expected one bug");
  return bugs.first();
}

// Passing std::nullopt gives a bug without a date, and leaving out the project gives one that
// belongs to no product.
Bug dated(const QString& id, std::optional<QDateTime> created, const QString& project = {}) {
  Bug b = plain(id);
  b.created = std::move(created);
  b.project = project;
  return b;
}

}  // namespace

// Text attributes accept scalars: 12.5 becomes "12.5" and true becomes "1", while null or an
// object counts as missing. A title of blanks is missing too, but any other title keeps its outer
// spaces. The screenshot flag takes true or the number 1, not the text "1". An address needs a
// lower-case http or https scheme.
TEST(BugList, ReadsEveryAttributeLeniently) {
  // Dates are compared as instants: 09:15:30+01:00 is 08:15:30 UTC. The updated date comes from
  // the first non-blank value among updated_at, updated and modified. A blank updated_at therefore
  // passes on to the next key, but "hier" is not blank: it ends the search and leaves the date
  // absent.
  const struct {
    const char* what;
    QByteArray attributes;
    std::function<void(Bug&)> expect;  // changes from the plain bug
  } cases[] = {
      {"no attributes at all", "null", [](Bug&) {}},
      {"attributes not an object", "[1,2]", [](Bug&) {}},
      {"title of blanks", R"({"title":" \n\t "})", [](Bug&) {}},
      {"title keeps its surrounding spaces", R"({"title":"  Plantage  "})",
       [](Bug& b) { b.title = "  Plantage  "; }},
      {"title as a number", R"({"title":12.5})", [](Bug& b) { b.title = "12.5"; }},
      {"status and gravity as sent", R"({"status":"needs_info","gravity":"blocker"})",
       [](Bug& b) {
         // Unknown codes are stored as sent. The fallbacks for them belong to the label methods,
         // tested further down.
         b.status = "needs_info";
         b.gravity = "blocker";
       }},
      {"null status", R"({"status":null,"gravity":{}})", [](Bug&) {}},
      {"project as a number", R"({"project":7})", [](Bug& b) { b.project = "7"; }},
      {"boolean as text", R"({"reporter":true})", [](Bug& b) { b.reporter = "1"; }},
      {"reporter and description",
       R"({"reporter":"Zoé","description":"Ligne 1\nLigne 2"})",
       [](Bug& b) {
         b.reporter = "Zoé";
         b.description = "Ligne 1\nLigne 2";
       }},
      {"screenshot true", R"({"has_screenshot":true})", [](Bug& b) { b.hasScreenshot = true; }},
      {"screenshot 1", R"({"has_screenshot":1})", [](Bug& b) { b.hasScreenshot = true; }},
      {"screenshot as text", R"({"has_screenshot":"1"})", [](Bug&) {}},
      {"screenshot 0, 2 or null", R"({"has_screenshot":2})", [](Bug&) {}},
      {"idea", R"({"type":"idee"})", [](Bug& b) { b.isIdea = true; }},
      {"idea with a capital", R"({"type":"Idee"})", [](Bug&) {}},
      {"https address", R"({"url":"https://client.example/page?x=1"})",
       [](Bug& b) { b.url = QUrl("https://client.example/page?x=1"); }},
      {"http address", R"({"url":"http://client.example/"})",
       [](Bug& b) { b.url = QUrl("http://client.example/"); }},
      {"ftp address", R"({"url":"ftp://client.example/"})", [](Bug&) {}},
      {"scheme in capitals", R"({"url":"HTTPS://client.example/"})", [](Bug&) {}},
      {"not an address", R"({"url":"page d’accueil"})", [](Bug&) {}},
      {"internet date with fraction", R"({"created":"2026-03-01T08:15:30.250Z"})",
       [](Bug& b) { b.created = utc(2026, 3, 1, 8, 15, 30, 250); }},
      {"internet date with offset", R"({"created":"2026-03-01T09:15:30+01:00"})",
       [](Bug& b) { b.created = utc(2026, 3, 1, 8, 15, 30); }},
      {"database date, read as UTC", R"({"created":"2026-03-01 08:15:30"})",
       [](Bug& b) { b.created = utc(2026, 3, 1, 8, 15, 30); }},
      {"day-first date", R"({"created":"01/03/2026 08:15"})", [](Bug&) {}},
      {"database date with a final line feed", R"({"created":"2026-03-01 08:15:30\n"})", [](Bug&) {}},
      {"empty database date", R"({"created":"0000-00-00 00:00:00"})", [](Bug&) {}},
      {"updated_at unreadable wins over updated",
       R"({"updated_at":"hier","updated":"2026-03-01 08:15:30"})", [](Bug&) {}},
      {"updated without updated_at",
       R"({"updated":"2026-03-02 08:00:00","modified":"2026-03-03 08:00:00"})",
       [](Bug& b) { b.updated = utc(2026, 3, 2, 8, 0, 0); }},
      {"blank updated_at passes to modified", R"({"updated_at":" ","modified":"2026-03-03 08:00:00"})",
       [](Bug& b) { b.updated = utc(2026, 3, 3, 8, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh baseline for each case keeps one case's changes out of the next. Its identifier "1"
    // matches the default id of readRow.
    Bug expected = plain("1");
    c.expect(expected);
    EXPECT_EQ(readRow(c.attributes), expected);
  }
}

TEST(BugList, SkipsRowsWithoutUsableIdentifier) {
  // Zero counts as no identifier both as a number and as text, as do empty text, null, an array,
  // false and a missing key.
  const auto bugs = Bug::list(R"({"data":[
    {"id":0},{"id":"0"},{"id":""},{"id":null},{"id":[1]},{"id":false},{"attributes":{}},
    {"id":12},{"id":"abc","attributes":{"title":"Texte"}},{"id":true}
  ],"meta":{}})");
  // The kept rows stay in the order of the reply, and true reads as "1", as it does for text
  // attributes.
  EXPECT_EQ(ids(bugs), (QStringList{"12", "abc", "1"}));
  EXPECT_EQ(bugs[0], plain("12"));
  // An empty list is a valid reply, unlike a missing or null "data", which throws.
  EXPECT_TRUE(Bug::list(R"({"data":[]})").isEmpty());
}

TEST(BugList, WholeNumbersKeepEveryDigit) {
  // Beyond 2^53 a double cannot tell neighbours apart: two bugs must not share an identifier.
  const auto bugs = Bug::list(R"({"data":[
    {"id":9007199254740993},{"id":9007199254740992},{"id":9223372036854775807},
    {"id":-9223372036854775808},{"id":1e3},{"id":12.5},
    {"id":1,"attributes":{"project":90071992547409931,"title":0.1,"reporter":-0}}
  ]})");
  // 9007199254740993 is 2^53 + 1. Read through a double it would become 9007199254740992, the
  // identifier of the next row. The two 19-digit values are the limits of a signed 64-bit integer.
  // A number with an exponent is written out, so 1e3 gives "1000", and a fraction is kept.
  EXPECT_EQ(ids(bugs), (QStringList{"9007199254740993", "9007199254740992", "9223372036854775807",
                                    "-9223372036854775808", "1000", "12.5", "1"}));
  // The lines below index the seventh bug, so a wrong count has to stop the test here.
  ASSERT_EQ(bugs.size(), 7);
  // Attributes follow the same rule as identifiers: this value is also beyond 2^53 and odd, so a
  // double could not hold it.
  EXPECT_EQ(bugs[6].project, QStringLiteral("90071992547409931"));
  EXPECT_EQ(bugs[6].title, QStringLiteral("0.1"));
  EXPECT_EQ(bugs[6].reporter, QStringLiteral("0"));
}

TEST(BugList, FailsAsAWholeOnAnotherShape) {
  // The third body holds one good row beside the number 3. A row that isn't an object fails the
  // whole reply, whereas an object without a usable identifier is merely skipped.
  for (const char* body : {R"({"data":{}})", R"([{"id":1}])", R"({"data":[{"id":1},3]})",
                           R"({"items":[]})", R"({"data":null})", "<html>", ""}) {
    SCOPED_TRACE(body);
    EXPECT_THROW(Bug::list(body), DecodingError);
  }
}

TEST(Bug, LabelsAndDerivedValues) {
  // An unknown status such as needs_info is shown as sent and does not count as open.
  const struct {
    const char* status;
    const char* label;
    bool open;
  } statuses[] = {{"new", "Nouveau", true},        {"in_progress", "En cours", true},
                  {"resolved", "Résolu", false},   {"closed", "Fermé", false},
                  {"needs_info", "needs_info", false}};
  for (const auto& s : statuses) {
    Bug b = plain("1");
    b.status = QString::fromUtf8(s.status);
    EXPECT_EQ(b.statusLabel(), QString::fromUtf8(s.label)) << s.status;
    EXPECT_EQ(b.isOpen(), s.open) << s.status;
  }
  // Unlike a status, an unknown or empty gravity is not shown as sent: "blocker" gets the label of
  // medium and is not severe.
  const struct {
    const char* gravity;
    const char* label;
    bool severe;
  } gravities[] = {{"low", "faible", false},     {"medium", "moyenne", false},
                   {"high", "haute", true},      {"critical", "critique", true},
                   {"blocker", "moyenne", false}, {"", "moyenne", false}};
  for (const auto& g : gravities) {
    Bug b = plain("1");
    b.gravity = QString::fromUtf8(g.gravity);
    EXPECT_EQ(b.gravityLabel(), QString::fromUtf8(g.label)) << g.gravity;
    // The static form takes the bare code and has to agree with the member, including on unknown
    // codes.
    EXPECT_EQ(Bug::gravityLabel(b.gravity), QString::fromUtf8(g.label)) << g.gravity;
    EXPECT_EQ(b.isSevere(), g.severe) << g.gravity;
  }
  // The order matters here: the list runs from the most to the least severe.
  EXPECT_EQ(Bug::gravities(), (QStringList{"critical", "high", "medium", "low"}));
}

TEST(BugGroup, SortsNewestFirstWithLargerIdentifiersFirstOnTies) {
  // One shared date forces the order to be settled by identifier for all bugs but "3" and
  // "undated".
  const auto same = utc(2026, 3, 1, 8, 0, 0);
  const QList<Bug> bugs{dated("9", same),       dated("x", same),  dated("undated", std::nullopt),
                        dated("10", same),      dated("3", utc(2026, 3, 2, 0, 0, 0)),
                        dated("+11", same),     dated("-1", same), dated("y", same),
                        dated("12\n", same)};
  // None of these bugs has a product, so they all fall into a single group even with no project
  // known.
  const auto groups = BugGroup::group(bugs, QList<ProjectKeys>{});
  // Identifiers compare as numbers, so "10" comes before "9" and "+11" counts as 11. "3" still
  // leads because its date is a day later, and "-1" ranks below those counted as 0.
  ASSERT_EQ(groups.size(), 1);
  // "x", "y" and "12" followed by a line feed rank as 0 and keep their order; a bug without date
  // comes last.
  EXPECT_EQ(ids(groups[0].bugs), (QStringList{"3", "+11", "10", "9", "x", "y", "12\n", "-1", "undated"}));
}

TEST(BugGroup, GroupsPerProductAndOrdersProjectsClientSitesThenNoProject) {
  // p1 and p3 have the same product apart from case, and the one listed first supplies the title
  // and projectID. p0 has no product and must not capture the bug without one.
  const QList<ProjectKeys> projects{
      {"p0", "Sans produit", std::nullopt},
      {"p1", "zèbre", QStringLiteral("Lumen")},
      {"p2", "Atelier", QStringLiteral("ATELIER")},
      {"p3", "Doublon", QStringLiteral("lumen")},
  };
  const auto t = utc(2026, 3, 1, 8, 0, 0);
  const QList<Bug> bugs{dated("1", t, ""), dated("2", t, "lumen"), dated("3", t, "site-b"),
                        dated("4", t, "atélier"), dated("5", t, "Site-A")};
  const auto groups = BugGroup::group(bugs, projects);
  ASSERT_EQ(groups.size(), 5);
  // A group's id keeps the spelling found in the bug, as in "atélier", while its title comes from
  // the matching project, here "Atelier" through the product "ATELIER". A product without a
  // project is titled as a client site, and bugs without a product come last.
  const struct {
    const char* id;
    const char* title;
    std::optional<QString> projectID;
    QStringList bugs;
  } expected[] = {
      {"atélier", "Atelier", "p2", {"4"}},
      {"lumen", "zèbre", "p1", {"2"}},
      {"Site-A", "Sites clients · Site-A", std::nullopt, {"5"}},
      {"site-b", "Sites clients · site-b", std::nullopt, {"3"}},
      {"", "Sans projet", std::nullopt, {"1"}},
  };
  // The rows of expected are in the order the groups must have. The count checked above keeps this
  // index within the table.
  for (qsizetype i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(groups[i].id, QString::fromUtf8(expected[i].id));
    EXPECT_EQ(groups[i].title, QString::fromUtf8(expected[i].title));
    EXPECT_EQ(groups[i].projectID, expected[i].projectID);
    EXPECT_EQ(ids(groups[i].bugs), expected[i].bugs);
  }
}

TEST(BugGroup, ProductsDifferingInCaseAreTwoGroupsOfTheSameProject) {
  const auto t = utc(2026, 3, 1, 8, 0, 0);
  // Finding the project ignores case, but forming groups does not: "lumen" and "LUMEN" stay apart,
  // yet both lead to p1.
  const auto groups = BugGroup::group(QList<Bug>{dated("1", t, "lumen"), dated("2", t, "LUMEN")},
                                      QList<ProjectKeys>{{"p1", "Lumen", QStringLiteral("Lumen")}});
  ASSERT_EQ(groups.size(), 2);
  // The same checks apply to both groups, so the test requires no order between them.
  for (const auto& g : groups) {
    EXPECT_EQ(g.projectID, QStringLiteral("p1"));
    EXPECT_EQ(g.bugs.size(), 1);
  }
  EXPECT_NE(groups[0].id, groups[1].id);
}

TEST(BugGroup, CanonicallyEquivalentProductsShareOneGroup) {
  const auto t = utc(2026, 3, 1, 8, 0, 0);
  // The first product ends in a single é, the second in e followed by a combining accent. They are
  // different strings for the same text. The second bug is a minute newer and so must come first
  // in the group.
  const QList<Bug> bugs{dated("1", t, QStringLiteral("caf\u00E9")),
                        dated("2", t.addSecs(60), QStringLiteral("cafe\u0301"))};
  const auto groups = BugGroup::group(bugs, QList<ProjectKeys>{});
  ASSERT_EQ(groups.size(), 1);
  // The id is the composed spelling, although the newest bug carries the decomposed one.
  EXPECT_EQ(groups[0].id, QStringLiteral("caf\u00E9"));
  EXPECT_EQ(ids(groups[0].bugs), (QStringList{"2", "1"}));

  // The filter on that group's product keeps both.
  BugFilter filter;
  // A group's id serves as the filter's product. If keep compared the raw strings, bug 2 would
  // vanish from its own group.
  filter.project = groups[0].id;
  for (const auto& b : bugs) EXPECT_TRUE(filter.keep(b)) << b.id.toStdString();
}

TEST(BugFilter, KeepsByStateGravityProductAndSearch) {
  // This bug passes a new filter. Each case below alters the filter or a copy of the bug, so a
  // changed result has one cause.
  Bug bug = plain("1");
  // The capitals without accent let the search "café" prove that case and accents are both
  // ignored.
  bug.title = QStringLiteral("Le CAFE ne s’ouvre plus");
  bug.reporter = QStringLiteral("Zoé");
  bug.project = QStringLiteral("lumen");
  bug.gravity = QStringLiteral("high");
  bug.url = QUrl(QStringLiteral("https://client.example/th%C3%A9/page"));
  // The word "caché" appears in no other field, so a search for it would succeed only if
  // descriptions were searched.
  bug.description = QStringLiteral("caché dans la description");

  const auto with = [](std::function<void(BugFilter&)> change) {
    BugFilter f;
    change(f);
    return f;
  };
  // Search and product follow different rules: the search "LUM" finds the product "lumen", but the
  // product filter "Lumen" drops it because case counts there. Spaces and tabs around the search
  // are trimmed, whereas a line feed stays part of the word and then matches nothing.
  const struct {
    const char* what;
    BugFilter filter;
    std::function<void(Bug&)> change;
    bool kept;
  } cases[] = {
      {"a new filter", BugFilter{}, [](Bug&) {}, true},
      {"accents and spaces around the word", with([](BugFilter& f) { f.search = "  \tcafé "; }),
       [](Bug&) {}, true},
      {"reporter", with([](BugFilter& f) { f.search = "zoe"; }), [](Bug&) {}, true},
      {"product", with([](BugFilter& f) { f.search = "LUM"; }), [](Bug&) {}, true},
      {"address", with([](BugFilter& f) { f.search = "client.example"; }), [](Bug&) {}, true},
      {"description is not searched", with([](BugFilter& f) { f.search = "caché"; }), [](Bug&) {},
       false},
      {"resolved dropped when open only", BugFilter{},
       [](Bug& b) { b.status = "resolved"; }, false},
      {"resolved kept otherwise", with([](BugFilter& f) { f.openOnly = false; }),
       [](Bug& b) { b.status = "resolved"; }, true},
      {"other gravity", with([](BugFilter& f) { f.gravity = "low"; }), [](Bug&) {}, false},
      {"same gravity", with([](BugFilter& f) { f.gravity = "high"; }), [](Bug&) {}, true},
      {"other product", with([](BugFilter& f) { f.project = "Lumen"; }), [](Bug&) {}, false},
      {"line break is not trimmed", with([](BugFilter& f) { f.search = "cafe\n"; }), [](Bug&) {},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Working on a copy keeps a status set to "resolved" from leaking into the next case.
    Bug b = bug;
    c.change(b);
    EXPECT_EQ(c.filter.keep(b), c.kept);
  }
  // By default a filter keeps open bugs only, with neither product nor gravity chosen and an empty
  // search.
  EXPECT_EQ(BugFilter{}, (BugFilter{true, std::nullopt, std::nullopt, ""}));
}
