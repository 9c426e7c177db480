// The triage queue as a value: merging edits, duplicate marks, the overlay and the stored form.
#include "core/hub/Triage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace veldin;

namespace {

using Change = TriageChange;
// An empty optional leaves that field as it is; it does not clear it.
const std::optional<QString> none;

// The title is derived from the id, so an expected bug built here equals an overlaid one unless
// status or gravity differs. Those two are what the overlay replaces.
Bug bug(const QString& id, const QString& status = "new", const QString& gravity = "medium") {
  Bug b;
  b.id = id;
  b.title = "Bug " + id;
  b.status = status;
  b.gravity = gravity;
  return b;
}

}  // namespace

TEST(TriageQueue, SetMergesIntoTheBugsPendingUpdateUnderAFreshKey) {
  TriageQueue q;
  // An edit with no bug, or with no field to set, must leave no trace. Even the key map stays
  // absent instead of becoming an empty one, because the two compare as different.
  q.set({}, QStringLiteral("closed"), none);
  q.set({"12"}, none, none);
  EXPECT_EQ(q, TriageQueue{});
  EXPECT_EQ(q.keys, std::nullopt);

  q.set({"12"}, QStringLiteral("in_progress"), none);
  const auto first = q.key("12");
  ASSERT_TRUE(first);
  // Keys are random from one edit to the next, so only their shape can be checked: 36 characters
  // with no lowercase letter.
  EXPECT_EQ(first->size(), 36);
  EXPECT_EQ(*first, first->toUpper());

  q.set({"30", "31", "32"}, none, QStringLiteral("low"));
  // The second edit of 12 joins its first one at the head of the queue, ahead of 30 to 32, and
  // keeps in_progress while adding high.
  q.set({"12"}, none, QStringLiteral("high"));
  EXPECT_EQ(q.changes, (QList<Change>{Change::update("12", "in_progress", "high"),
                                      Change::update("30", none, "low"), Change::update("31", none, "low"),
                                      Change::update("32", none, "low")}));
  // The merged update has new content, so it must not go out under the key given to the old
  // content.
  EXPECT_NE(q.key("12"), first);
  // One edit over several bugs still gives each bug its own key.
  const QSet<QString> keys{*q.key("12"), *q.key("30"), *q.key("31"), *q.key("32")};
  EXPECT_EQ(keys.size(), 4);
  EXPECT_EQ(q.key("99"), std::nullopt);
}

TEST(TriageQueue, DuplicatesQueueTheirNoteAndTheirClosing) {
  TriageQueue q;
  q.set({"5"}, none, QStringLiteral("high"));
  // 7 is in its own selection and is skipped: a bug cannot duplicate itself. 12 has nothing
  // pending, so its note and then its closing are appended. 5 already has an update, which takes
  // the closed status in place and keeps its gravity, and only its note is appended.
  q.markDuplicate({"12", "7", "5"}, "7");
  EXPECT_EQ(q.duplicates, (QMap<QString, QString>{{"12", "7"}, {"5", "7"}}));
  // A bug with a pending update closes at that update's place, before its note.
  EXPECT_EQ(q.changes, (QList<Change>{Change::update("5", "closed", "high"), Change::duplicate("12", "7"),
                                      Change::update("12", "closed", none), Change::duplicate("5", "7")}));

  // Marking 12 again replaces its target. The old note to 7 leaves, the closing keeps its place,
  // and the new note goes to the end, so the queue still holds four changes.
  q.markDuplicate({"12"}, "9");
  EXPECT_EQ(q.duplicates.value("12"), QStringLiteral("9"));
  EXPECT_EQ(q.changes, (QList<Change>{Change::update("5", "closed", "high"),
                                      Change::update("12", "closed", none), Change::duplicate("5", "7"),
                                      Change::duplicate("12", "9")}));
}

TEST(TriageQueue, OverlayPendingAndEmpty) {
  TriageQueue q;
  q.set({"1"}, none, QStringLiteral("critical"));
  q.set({"2"}, QStringLiteral("resolved"), none);
  // Appended directly, because markDuplicate would also queue a closing. A note alone makes bug 4
  // pending but changes nothing in how it is shown.
  q.changes.append(Change::duplicate("4", "1"));
  const QList<Bug> bugs{bug("1"), bug("2", "new", "low"), bug("3"), bug("4")};
  const QList<Bug> shown = q.applied(bugs);
  EXPECT_EQ(shown, (QList<Bug>{bug("1", "new", "critical"), bug("2", "resolved", "low"), bug("3"), bug("4")}));

  EXPECT_TRUE(q.isPending("1"));
  EXPECT_TRUE(q.isPending("4"));
  EXPECT_FALSE(q.isPending("3"));

  // Marks outlive the changes that carried them, so they alone do not make a queue count as having
  // something to send.
  TriageQueue marks;
  marks.duplicates.insert("4", "1");
  EXPECT_TRUE(marks.isEmpty());
  EXPECT_FALSE(q.isEmpty());
}

// Covers the three states of the key map: filled, present but empty, and absent. Each must survive
// a round trip with nothing reported as dropped.
TEST(TriageQueue, StoredFormRoundTrip) {
  TriageQueue withKeys;
  withKeys.set({"12"}, QStringLiteral("in_progress"), QStringLiteral("high"));
  withKeys.markDuplicate({"14"}, "7");
  TriageQueue emptyKeys;
  emptyKeys.keys.emplace();
  TriageQueue noKeys;
  noKeys.changes = {Change::update("3", none, "low")};
  noKeys.duplicates = {{"8", "2"}};

  for (const TriageQueue& q : {withKeys, emptyKeys, noKeys, TriageQueue{}}) {
    QStringList dropped;
    EXPECT_EQ(TriageQueue::read(q.encoded(), &dropped), q) << q.encoded().constData();
    EXPECT_TRUE(dropped.isEmpty());
  }
  // An absent key map is not an empty one.
  EXPECT_NE(TriageQueue::read(emptyKeys.encoded()), TriageQueue{});
  // Fields without a value and an absent key map are left out, not written as null. Comparing
  // bytes also pins the order of the members.
  EXPECT_EQ(noKeys.encoded(),
            QByteArray(R"({"changes":[{"update":{"bug":"3","gravity":"low"}}],"duplicates":{"8":"2"}})"));
  EXPECT_EQ(TriageQueue{.changes = {Change::duplicate("14", "7")}}.encoded(),
            QByteArray(R"({"changes":[{"duplicate":{"bug":"14","of":"7"}}],"duplicates":{}})"));
}

TEST(TriageQueue, OldAndDamagedStoredFormsKeepWhatIsSound) {
  const struct {
    const char* name;
    const char* stored;
    TriageQueue queue;
    // Counts the entries that reading had to discard. The mixed case gives 6: four bad changes,
    // the duplicate mark 7 that is not a string, and the key that is false. A list or map of the
    // wrong type counts once, as does text that cannot be read at all; a missing or null member
    // counts as nothing.
    int dropped;
  } cases[] = {
      {"an older run wrote no keys",
       R"({"changes":[{"update":{"bug":"3","status":null,"gravity":"low"}}],"duplicates":{}})",
       {.changes = {Change::update("3", none, "low")}}, 0},
      {"null keys read as absent", R"({"changes":[],"duplicates":{},"keys":null})", {}, 0},
      {"other members are ignored",
       R"({"changes":[{"update":{"bug":"3","status":"new","x":1},"note":2}],"duplicates":{},"v":2})",
       {.changes = {Change::update("3", "new", none)}}, 0},
      {"one change with both members, one with neither, one without its bug",
       R"({"changes":[{"update":{"bug":"1","status":"closed"}},
                      {"update":{"bug":"2"},"duplicate":{"bug":"2","of":"1"}},
                      {},
                      {"duplicate":{"of":"1"}},
                      "closed",
                      {"duplicate":{"bug":"4","of":"1"}}],
          "duplicates":{"4":"1","5":7},"keys":{"1":"K1","2":false}})",
       {.changes = {Change::update("1", "closed", none), Change::duplicate("4", "1")},
        .duplicates = {{"4", "1"}},
        .keys = QMap<QString, QString>{{"1", "K1"}}},
       6},
      {"a mistyped list or map", R"({"changes":{"a":1},"duplicates":[],"keys":"K"})", {}, 3},
      {"no changes list", R"({"duplicates":{"4":"1"}})", {.duplicates = {{"4", "1"}}}, 0},
      {"not JSON", "{\"changes\":[", {}, 1},
      {"not an object", "[1,2]", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList dropped;
    EXPECT_EQ(TriageQueue::read(QByteArray(c.stored), &dropped), c.queue);
    EXPECT_EQ(dropped.size(), c.dropped) << dropped.join(" | ").toStdString();
  }
}

TEST(TriageQueue, LoadAndSaveThroughUserDefaults) {
  QTemporaryDir dir;
  Defaults defaults = Defaults::iniFile(dir.filePath("defaults.ini"));
  EXPECT_EQ(TriageQueue::load(defaults), TriageQueue{});

  TriageQueue q;
  q.set({"12"}, QStringLiteral("closed"), none);
  q.markDuplicate({"14"}, "7");
  q.save(defaults);
  // The storage name is part of the format: queues already saved under it would no longer be found
  // if it changed.
  EXPECT_EQ(defaults.data("bugs.triage"), q.encoded());
  // A second Defaults on the same path must see the save, so the result does not rest on the
  // object that wrote it.
  EXPECT_EQ(TriageQueue::load(Defaults::iniFile(dir.filePath("defaults.ini"))), q);

  // A damaged copy reads as far as it is sound and stays stored as it was until the next save.
  const QByteArray damaged = R"({"changes":[{"update":{"bug":"12","status":"closed"}},{"oops":1}],"duplicates":{}})";
  defaults.setData("bugs.triage", damaged);
  EXPECT_EQ(TriageQueue::load(defaults).changes, QList<Change>{Change::update("12", "closed", none)});
  EXPECT_EQ(defaults.data("bugs.triage"), damaged);
}
