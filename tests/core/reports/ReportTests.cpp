/*
 * Checks how hub bugs and forum topics turn into one common Report value, and what that value then
 * answers about identity, statuses, labels, sort order and project. Small builders in the
 * anonymous namespace make the inputs, and each test changes just the fields its rule depends on.
 * The reference tests come first, since the site held in the reference later decides which
 * statuses and version rule apply. Everything runs on local values with no requests, so the tests
 * share no state and need no order.
 */
#include "core/reports/Report.h"

#include "core/hub/Bugs.h"
#include "core/hub/Community.h"

#include "support/Collect.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace veldin;

namespace {

using Source = ReportRef::Source;

// The result counts as severe and open, which the field test below relies on. hasScreenshot is
// true while that test expects no screenshot in the report, so the flag alone must not produce
// one.
Bug hubBug(const QString& id, bool idea = false) {
  Bug bug;
  bug.id = id;
  bug.title = QStringLiteral("Export PDF vide");
  bug.status = QStringLiteral("in_progress");
  bug.gravity = QStringLiteral("high");
  bug.reporter = QStringLiteral("Didozov");
  bug.created = QDateTime(QDate(2026, 3, 2), QTime(8, 30), Qt::UTC);
  bug.hasScreenshot = true;
  bug.isIdea = idea;
  bug.url = QUrl(QStringLiteral("https://agenda.example/export"));
  bug.project = QStringLiteral("agenda");
  bug.description = QStringLiteral("Le PDF sort vide.");
  bug.updated = QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC);
  return bug;
}

// The date stays text here because parsing it is the Report constructor's work. Space, address,
// votes and replies keep their defaults until a test sets them.
CommunityTopic topic(qint64 id, const QString& type, std::optional<QString> created = std::nullopt) {
  CommunityTopic t;
  t.id = id;
  t.title = QStringLiteral("Question sur l’export");
  t.type = type;
  t.status = QStringLiteral("new");
  t.created = std::move(created);
  return t;
}

// Starting from a placeholder leaves gravity, date and reporter absent. The identifier is 5 for
// each call, so two such reports share one reference and differ only in what the test sets.
Report forum(const QString& type, const QString& status = QStringLiteral("new")) {
  Report r = Report::placeholder({Source::community, QStringLiteral("5")});
  r.type = type;
  r.status = status;
  return r;
}

// Any project record with an identifier, a name and a hub product will do.
struct Project {
  QString id;
  QString name;
  // Absent means the project can be found by its name only.
  std::optional<QString> hubProduct;
};

}  // namespace

TEST(ReportRef, SourcesReadOnlyTheirRawValues) {
  EXPECT_EQ(ReportRef::rawValue(Source::tracker), "tracker");
  EXPECT_EQ(ReportRef::rawValue(Source::community), "community");
  EXPECT_EQ(ReportRef::fromRaw("tracker"), Source::tracker);
  EXPECT_EQ(ReportRef::fromRaw("community"), Source::community);
  // Matching is exact and case counts. "bug" is refused too, although tags and slugs use that
  // word: it is not the raw value of a source.
  for (const char* other : {"", "Tracker", "forum", "bug"}) EXPECT_EQ(ReportRef::fromRaw(other), std::nullopt);
}

TEST(ReportRef, TagsAndSlugsNameTheSiteAndTheIdentifier) {
  const ReportRef bug{Source::tracker, QStringLiteral("17")};
  const ReportRef forumTopic{Source::community, QStringLiteral("17")};
  // The words in tags and slugs, bug and topic, differ from the raw values tracker and community.
  // Slugs also go into the idempotency keys of writes, so changing their form would change those
  // keys.
  EXPECT_EQ(bug.tag(), "qim:bug/17");
  EXPECT_EQ(bug.slug(), "bug-17");
  EXPECT_EQ(forumTopic.tag(), "qim:topic/17");
  EXPECT_EQ(forumTopic.slug(), "topic-17");
  EXPECT_NE(bug, forumTopic);
  // Unequal values may share a hash in general. For this pair the check shows that the source
  // enters the hash, not just the number.
  EXPECT_NE(qHash(bug), qHash(forumTopic));
  // Equal references must hash alike, or the set in the next test would keep the repeated one as a
  // third row.
  EXPECT_EQ(qHash(bug), qHash(ReportRef{Source::tracker, QStringLiteral("17")}));
}

TEST(ReportRef, HubBugAndForumTopicOfOneNumberAreTwoRows) {
  // Lists key reports by the whole reference, never by the identifier alone.
  QSet<ReportRef> rows{{Source::tracker, "17"}, {Source::community, "17"}, {Source::tracker, "17"}};
  // Three references go in and the third repeats the first, so two remain.
  EXPECT_EQ(rows.size(), 2);
  const Report a = Report::placeholder({Source::tracker, "17"});
  const Report b = Report::placeholder({Source::community, "17"});
  EXPECT_NE(a.id(), b.id());
}

TEST(ReportRef, OnlyAPlainNumberIsAValidIdentifier) {
  struct Case {
    const char* id;
    bool valid;
  };
  // The identifier becomes part of a request path, so slashes, dots and query marks must fail.
  // Nineteen digits pass and twenty do not. The case with a trailing line break catches a pattern
  // that ends in $, which also matches just before a final newline.
  for (const Case& c : {
           Case{"12", true},
           Case{"0", true},
           Case{"1234567890123456789", true},
           Case{"12345678901234567890", false},  // too long for any site's number
           Case{"", false},
           Case{"..", false},
           Case{"../12", false},
           Case{"12/comments", false},
           Case{"12?x=1", false},
           Case{"-3", false},
           Case{" 12", false},
           Case{"12\n", false},
           Case{"１２", false},  // full-width digits are not ASCII
           Case{"1e3", false},
       }) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ((ReportRef{Source::tracker, QString::fromUtf8(c.id)}.isValid()), c.valid);
    EXPECT_EQ((ReportRef{Source::community, QString::fromUtf8(c.id)}.isValid()), c.valid);
  }
}

TEST(Report, FromAHubBugCarriesItsListedFields) {
  const Bug bug = hubBug("812");
  const Report r(bug);
  EXPECT_EQ(r.ref, (ReportRef{Source::tracker, "812"}));
  EXPECT_EQ(r.title, bug.title);
  EXPECT_EQ(r.status, "in_progress");
  EXPECT_EQ(r.gravity, "high");
  EXPECT_EQ(r.type, "bug");
  EXPECT_EQ(r.reporter, "Didozov");
  EXPECT_EQ(r.created, bug.created);
  EXPECT_EQ(r.url, bug.url);
  EXPECT_EQ(r.project, "agenda");
  EXPECT_EQ(r.description, bug.description);
  EXPECT_EQ(r.tessaretURL, bug.tessaretURL());
  EXPECT_FALSE(r.steps || r.browser || r.screenshot || r.screenshotLink || r.assignee);
  EXPECT_TRUE(r.console.isEmpty() && r.trail.isEmpty() && r.comments.isEmpty() && r.attachments.isEmpty());
  // A filled description does not make a report detailed. That flag turns true once a detail
  // answer has been merged in.
  EXPECT_FALSE(r.detailed);
  EXPECT_TRUE(r.isSevere());
  EXPECT_TRUE(r.isOpen());
}

TEST(Report, AHubIdeaIsAnIdeaWithTheHubStatuses) {
  const Report r(hubBug("9", true));
  EXPECT_EQ(r.type, "idee");
  EXPECT_TRUE(r.isIdea());
  EXPECT_EQ(r.kindLabel(), "Idée");
  // On the hub an idea has the same four statuses as a bug. A forum idea has a longer list, so the
  // site is looked at before the type.
  EXPECT_EQ(r.statuses(), (QStringList{"new", "in_progress", "resolved", "closed"}));
  EXPECT_EQ(r.pickableStatuses(), r.statuses());
}

TEST(Report, FromAForumTopic) {
  CommunityTopic t = topic(42, "question", "2026-03-04T10:00:00.250Z");
  t.space = QStringLiteral("lumen");
  t.url = QStringLiteral("https://forvale.example/t/42");
  t.votes = 3;
  t.replies = 2;
  const Report r(t);
  EXPECT_EQ(r.ref, (ReportRef{Source::community, "42"}));
  EXPECT_EQ(r.type, "question");
  EXPECT_EQ(r.status, "new");
  EXPECT_EQ(r.project, "lumen");
  // The topic's own address goes to tessaretURL, while url stays absent for a forum report.
  EXPECT_EQ(r.tessaretURL, QUrl("https://forvale.example/t/42"));
  EXPECT_EQ(r.created, QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0, 250), Qt::UTC));
  EXPECT_FALSE(r.gravity || r.reporter || r.url || r.description);
  // Without a gravity there is no label and the report is not severe, yet the attention order
  // still ranks it as medium.
  EXPECT_EQ(r.gravityLabel(), std::nullopt);
  EXPECT_FALSE(r.isSevere());
  EXPECT_FALSE(r.detailed);
}

TEST(Report, ReadsATopicDateWithOrWithoutFractionAndLeavesOthersAbsent) {
  struct Case {
    std::optional<QString> created;
    std::optional<QDateTime> expected;
  };
  const QDateTime ten(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
  // A value that is not a full date and time gives an absent date: "2026-03-04" is not read as
  // midnight. The fraction is kept, so .250 adds 250 ms to ten o'clock.
  for (const Case& c : {
           Case{"2026-03-04T10:00:00.250Z", ten.addMSecs(250)},
           Case{"2026-03-04T10:00:00Z", ten},
           Case{"4 mars", std::nullopt},
           Case{"2026-03-04", std::nullopt},
           Case{std::nullopt, std::nullopt},
       }) {
    SCOPED_TRACE(c.created.value_or("(absent)").toStdString());
    EXPECT_EQ(Report(topic(1, "bug", c.created)).created, c.expected);
  }
  EXPECT_EQ(Report(topic(1, "bug")).project, "");
  CommunityTopic badURL = topic(1, "bug");
  // The bracket of the IPv6 host is never closed, so QUrl cannot parse it. The report must then
  // hold no address at all, not an invalid QUrl.
  badURL.url = QStringLiteral("http://[::1");
  EXPECT_EQ(Report(badURL).tessaretURL, std::nullopt);
}

TEST(Report, APlaceholderIsAnEmptyNewBug) {
  const ReportRef ref{Source::community, "7"};
  const Report r = Report::placeholder(ref);
  Report expected;
  expected.ref = ref;
  expected.status = "new";
  expected.type = "bug";
  // Comparing whole values means a placeholder may differ from a default Report in these three
  // fields only. The type is "bug" even for a forum reference.
  EXPECT_EQ(r, expected);
  EXPECT_FALSE(r.detailed);
}

TEST(Report, StatusesAndPickerPerSiteAndType) {
  struct Case {
    Report report;
    QStringList statuses;
    QStringList pickable;
  };
  const QStringList hub{"new", "in_progress", "resolved", "closed"};
  // The picker leaves out "duplicate" unless the report already has that status: a new question
  // offers four choices, a duplicate one five, so its current status stays selectable. The unknown
  // type "suggestion" falls back to the lists of a bug.
  for (const Case& c : {
           Case{Report(hubBug("1")), hub, hub},
           Case{forum("idee"),
                {"new", "confirmed", "in_progress", "fixed", "closed", "duplicate", "declined"},
                {"new", "confirmed", "in_progress", "fixed", "closed", "declined"}},
           Case{forum("question"),
                {"new", "needs_info", "fixed", "closed", "duplicate"},
                {"new", "needs_info", "fixed", "closed"}},
           Case{forum("question", "duplicate"),
                {"new", "needs_info", "fixed", "closed", "duplicate"},
                {"new", "needs_info", "fixed", "closed", "duplicate"}},
           Case{forum("bug"),
                {"new", "needs_info", "confirmed", "in_progress", "fixed", "closed", "duplicate", "declined"},
                {"new", "needs_info", "confirmed", "in_progress", "fixed", "closed", "declined"}},
           Case{forum("suggestion"),
                {"new", "needs_info", "confirmed", "in_progress", "fixed", "closed", "duplicate", "declined"},
                {"new", "needs_info", "confirmed", "in_progress", "fixed", "closed", "declined"}},
       }) {
    SCOPED_TRACE((c.report.ref.tag() + " " + c.report.type + " " + c.report.status).toStdString());
    EXPECT_EQ(c.report.statuses(), c.statuses);
    EXPECT_EQ(c.report.pickableStatuses(), c.pickable);
  }
}

TEST(Report, OnlyAForumBugOrIdeaMovedToFixedNeedsAVersion) {
  EXPECT_TRUE(forum("bug").needsVersion("fixed"));
  EXPECT_TRUE(forum("idee").needsVersion("fixed"));
  EXPECT_FALSE(forum("question").needsVersion("fixed"));
  EXPECT_FALSE(forum("bug").needsVersion("closed"));
  // The hub never asks for a version, whatever the target, even for "fixed", which is not among
  // its statuses.
  for (const char* target : {"fixed", "resolved", "closed", "new"})
    EXPECT_FALSE(Report(hubBug("1")).needsVersion(target)) << target;
}

TEST(Report, LabelsOfStatusesKindsAndGravities) {
  struct Case {
    const char* status;
    const char* label;
    bool open;
  };
  // An unknown status such as "waiting" is shown as it stands and counts as not open, so a new
  // status has to be added to the open ones explicitly. "needs_info" is still open.
  for (const Case& c : {
           Case{"new", "Nouveau", true},
           Case{"in_progress", "En cours", true},
           Case{"resolved", "Résolu", false},
           Case{"closed", "Fermé", false},
           Case{"needs_info", "Infos demandées", true},
           Case{"confirmed", "Confirmé", true},
           Case{"fixed", "Corrigé", false},
           Case{"duplicate", "Doublon", false},
           Case{"declined", "Refusé", false},
           Case{"waiting", "waiting", false},
       }) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(Report::statusLabel(c.status), QString::fromUtf8(c.label));
    EXPECT_EQ(forum("bug", c.status).statusLabel(), QString::fromUtf8(c.label));
    EXPECT_EQ(forum("bug", c.status).isOpen(), c.open);
  }
  EXPECT_EQ(forum("bug").kindLabel(), "Bug");
  EXPECT_EQ(forum("question").kindLabel(), "Question");
  // An unknown type is labelled as a bug, in line with the fallback used for its statuses.
  EXPECT_EQ(forum("annonce").kindLabel(), "Bug");
  Report severe(hubBug("1"));
  severe.gravity = "critical";
  EXPECT_EQ(severe.gravityLabel(), "critique");
  EXPECT_TRUE(severe.isSevere());
  severe.gravity = "medium";
  EXPECT_EQ(severe.gravityLabel(), "moyenne");
  EXPECT_FALSE(severe.isSevere());
}

TEST(Report, AttentionOrderPutsGraverThenNewerFirstAndUndatedLast) {
  const QDateTime today(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
  const auto dated = [](const char* title, const char* gravity, std::optional<QDateTime> created) {
    Report r(hubBug(title));
    r.title = title;
    r.gravity = QString::fromLatin1(gravity);
    r.created = created;
    return r;
  };
  Report undatedForum = forum("bug");
  undatedForum.title = "undated medium";
  // The critical report is a year old and still leads, because gravity is compared before date.
  // The forum report has no gravity, ranks as medium, and so comes before the low one dated today.
  QList<Report> reports{dated("low", "low", today), dated("critical", "critical", today.addYears(-1)),
                        undatedForum, dated("high", "high", today.addDays(-1))};
  std::stable_sort(reports.begin(), reports.end(), Report::attentionOrder);
  EXPECT_EQ(veldin::test::pluck(reports, &Report::title), (QStringList{"critical", "high", "undated medium", "low"}));

  // Same rank: newest first, undated last; an unknown gravity ranks as medium.
  EXPECT_TRUE(Report::attentionOrder(dated("a", "medium", today), dated("b", "odd", today.addDays(-1))));
  // With equal rank, having a date wins however old it is: five years ago still goes before
  // undated.
  EXPECT_TRUE(Report::attentionOrder(dated("a", "odd", today.addYears(-5)), dated("b", "medium", std::nullopt)));
  EXPECT_FALSE(Report::attentionOrder(dated("a", "medium", std::nullopt), dated("b", "medium", today)));
}

TEST(Report, UndatedForumReportsCompareEqualAndKeepTheirOrder) {
  Report first = forum("bug");
  first.title = "first";
  Report second = forum("idee");
  second.title = "second";
  // False both ways is how a strict weak ordering says "equivalent". Returning true for ties would
  // break the contract of std::stable_sort, and the original order would no longer be kept.
  EXPECT_FALSE(Report::attentionOrder(first, second));
  EXPECT_FALSE(Report::attentionOrder(second, first));
  QList<Report> reports{first, second};
  std::stable_sort(reports.begin(), reports.end(), Report::attentionOrder);
  EXPECT_EQ(reports[0].title, "first");
  EXPECT_EQ(reports[1].title, "second");
}

TEST(Report, FindsItsProjectByHubProductBeforeName) {
  const QList<Project> projects{{"a", "Réglages", std::nullopt}, {"b", "Notes", "reglages"},
                                {"c", "", std::nullopt}};
  Report r = forum("bug");
  r.project = "REGLAGES";
  ASSERT_TRUE(r.projectIn(projects).has_value());
  // "REGLAGES" meets the hub product "reglages" of project b, as case is ignored.
  EXPECT_EQ(r.projectIn(projects)->id, "b");
  r.project = "réglages";
  // This is also the name of project a, but b wins: accents are ignored, and hub products are
  // tried across the whole list before any name.
  EXPECT_EQ(r.projectIn(projects)->id, "b");
  r.project = "Notes";
  // No hub product matches here, so the search falls back to names.
  EXPECT_EQ(r.projectIn(projects)->id, "b");
  r.project = "";
  EXPECT_EQ(r.projectIn(projects), std::nullopt);
  r.project = "inconnu";
  EXPECT_EQ(r.projectIn(projects), std::nullopt);
  r.project = "notes";
  EXPECT_EQ(r.projectIn(QList<Project>{}), std::nullopt);
}
