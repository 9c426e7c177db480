/*
 * Checks how request bodies become DebugMessages, how these change a log kept newest first, and
 * how the log is filtered, turned into Markdown, saved and loaded. DebugWire::messages reads a
 * body by the rules of its path, and DebugLog::apply then takes the resulting batch together with
 * the current list. The file tests work in a temporary folder. Those that need a time zone or a
 * file-size limit run a lambda through a helper and read its result as a number, with 0 for
 * success.
 */
#include "core/local/Debug.h"

#include "support/Child.h"
#include "support/Collect.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

// Passed in as the time of receipt, so whole messages can be compared. It has no fraction of a
// second, as the saved form has none and a round trip would otherwise not compare equal.
const QDateTime now(QDate(2025, 3, 2), QTime(14, 5, 9), Qt::UTC);

QList<DebugMessage> batch(const QByteArray& body) { return DebugWire::messages(QStringLiteral("/"), body, now); }
QList<DebugMessage> event(const QByteArray& body) {
  return DebugWire::messages(QStringLiteral("/api/v1/events"), body, now);
}
// One payload's message from its JSON text.
DebugMessage payload(const QByteArray& json) {
  // Wraps the payload in the smallest batch that qualifies: a text uuid and an array of payloads.
  const auto list = batch(R"({"uuid":"u1","payloads":[)" + json + "]}");
  EXPECT_EQ(list.size(), 1) << json.toStdString();
  // value(0) gives a default message when the list is empty, so a failed case shows up as a
  // mismatch and not as an access out of range.
  return list.value(0);
}

// The filter and Markdown tests count on the project "shop" and the time set here.
DebugMessage msg(const QString& id, const QString& kind, const QString& text = {}) {
  DebugMessage m;
  m.id = id;
  m.project = QStringLiteral("shop");
  m.kind = kind;
  m.text = text;
  m.receivedAt = now;
  return m;
}

QStringList texts(const QList<DebugMessage>& list) { return veldin::test::pluck(list, &DebugMessage::text); }

}  // namespace

TEST(DebugWire, BatchBodiesThatDoNotQualifyGiveNothing) {
  // The uuid must be text and payloads a non-empty array of objects. One wrong element spoils the
  // whole batch: in [{},3] the valid {} is lost as well.
  for (const char* body : {"", "[]", "not json", R"({"payloads":[{}]})", R"({"uuid":1,"payloads":[{}]})",
                           R"({"uuid":"u"})", R"({"uuid":"u","payloads":{}})", R"({"uuid":"u","payloads":[]})",
                           R"({"uuid":"u","payloads":[{},3]})"}) {
    EXPECT_TRUE(batch(body).isEmpty()) << body;
  }
}

TEST(DebugWire, BatchPayloadsBecomeMessagesInOrder) {
  const auto list = batch(R"({"uuid":"u1","meta":{"project_name":"shop"},"payloads":[
      {"type":"log","content":{"content":"one"},"origin":{"file":"/a/b/Foo.php","line_number":12}},
      {"content":{"label":"L","color":"red"}}]})");
  ASSERT_EQ(list.size(), 2);
  // The values stand in the order id, project, kind, label, text, origin, color and time. Both
  // messages take the batch's uuid as their id.
  EXPECT_EQ(list[0], (DebugMessage{"u1", "shop", "log", {}, "one", QStringLiteral("Foo.php:12"), {}, now}));
  // Without a type the kind is "log". The label and the color move to fields of their own and
  // leave the text empty.
  EXPECT_EQ(list[1], (DebugMessage{"u1", "shop", "log", QStringLiteral("L"), "", {}, QStringLiteral("red"), now}));
  // An empty project name and one that is not text both give the default name.
  EXPECT_EQ(batch(R"({"uuid":"u","meta":{"project_name":""},"payloads":[{}]})")[0].project,
            QStringLiteral("Sans projet"));
  EXPECT_EQ(batch(R"({"uuid":"u","meta":{"project_name":7},"payloads":[{}]})")[0].project,
            QStringLiteral("Sans projet"));
}

TEST(DebugWire, PayloadTextsFollowThePreviewRules) {
  // A message or text field counts only if it is text; with a class and no usable message, the
  // class and " : " remain. Values that are text stay as they are, true becomes 1 and an array
  // becomes JSON. Content that fits none of these is shown as compact JSON with sorted keys and
  // without its label: b, a and label give {"a":[1.5],"b":"/x"}.
  const struct {
    const char* payload;
    const char* text;
  } cases[] = {
      {R"({"type":"log"})", ""},
      {R"({"content":{"message":"m","class":"E"}})", "m"},
      {R"({"content":{"text":"t","message":3}})", "t"},
      {R"({"content":{"class":"E","message":{"x":1}}})", "E : "},
      {R"({"content":{"class":"E"}})", "E : "},
      {R"({"content":{"values":["a",1]}})", R"(["a",1])"},
      {R"({"content":{"values":"plain"}})", "plain"},
      {R"({"content":{"values":true}})", "1"},
      {R"({"content":{"content":42}})", R"({"content":42})"},
      {R"({"content":{"b":"/x","a":[1.5],"label":"l"}})", R"({"a":[1.5],"b":"/x"})"},
      {R"({"content":"not an object"})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(payload(c.payload).text, QString::fromUtf8(c.text)) << c.payload;
}

TEST(DebugWire, OriginsNameTheFileAndLine) {
  // Only the last part of the path is kept, even with a slash at the end, and a missing line
  // number becomes "?". Without a file, or when the origin is not an object, there is no origin at
  // all.
  const struct {
    const char* origin;
    std::optional<QString> text;
  } cases[] = {
      {R"({"file":"/a/b/Foo.php","line_number":12})", QStringLiteral("Foo.php:12")},
      {R"({"file":"/a/b/Foo.php","line":"7","line_number":8})", QStringLiteral("Foo.php:8")},
      {R"({"file":"Foo.php","line":7})", QStringLiteral("Foo.php:7")},
      {R"({"file":"/a/dir/"})", QStringLiteral("dir:?")},
      {R"({"line":7})", std::nullopt},
      {R"("Foo.php:3")", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(payload(QByteArray(R"({"origin":)") + c.origin + "}").origin, c.text) << c.origin;
}

TEST(DebugWire, EventsAlwaysGiveOneMessage) {
  const auto empty = event("{}");
  ASSERT_EQ(empty.size(), 1);
  EXPECT_EQ(empty[0].kind, QStringLiteral("info"));
  EXPECT_EQ(empty[0].project, QStringLiteral("Sans projet"));
  EXPECT_EQ(empty[0].text, QString());
  EXPECT_EQ(empty[0].label, std::nullopt);
  // 36 characters is a UUID with its hyphens and without braces.
  EXPECT_EQ(empty[0].id.size(), 36);
  EXPECT_EQ(empty[0].id, empty[0].id.toUpper());
  // The same body sent twice must give two different ids.
  EXPECT_NE(event("{}")[0].id, empty[0].id);

  // An error object replaces the message, even when it is empty: "hi" is then lost. A context goes
  // on a new line after the message. The project comes from tags.project, then meta.source, then
  // meta.project_name; but a tags.project of 3 gives the default name and does not fall through to
  // "src". The label lists the tags sorted by key, with true written as 1.
  const struct {
    const char* body;
    const char* text;
    const char* project;
    std::optional<QString> label;
  } cases[] = {
      {R"({"message":"hi","error":{"name":"TypeError","message":"","stack":"at x"}})", "TypeError\nat x",
       "Sans projet", {}},
      {R"({"message":"hi","error":{}})", "", "Sans projet", {}},
      {R"({"message":"hi","context":{"b":1,"a":"/p"}})", "hi\n{\"a\":\"/p\",\"b\":1}", "Sans projet", {}},
      {R"({"context":"c"})", "c", "Sans projet", {}},
      {R"({"tags":{"project":"shop","env":"dev"}})", "", "shop", QStringLiteral("env=dev project=shop")},
      {R"({"tags":{"project":3},"meta":{"source":"src"}})", "", "Sans projet", QStringLiteral("project=3")},
      {R"({"meta":{"source":"src","project_name":"p"}})", "", "src", {}},
      {R"({"meta":{"project_name":"p"}})", "", "p", {}},
      {R"({"tags":{"ok":true,"n":null}})", "", "Sans projet", QStringLiteral("n=null ok=1")},
  };
  for (const auto& c : cases) {
    const auto m = event(c.body);
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].text, QString::fromUtf8(c.text)) << c.body;
    EXPECT_EQ(m[0].project, QString::fromUtf8(c.project)) << c.body;
    EXPECT_EQ(m[0].label, c.label) << c.body;
  }
  // The sender's id is kept as it is, and the level becomes the kind.
  const auto full = event(R"({"id":"e/1","level":"warning"})")[0];
  EXPECT_EQ(full.id, QStringLiteral("e/1"));
  EXPECT_EQ(full.kind, QStringLiteral("warning"));
  // A body that is not a JSON object gives no message, unlike "{}".
  EXPECT_TRUE(event("[]").isEmpty());
  EXPECT_TRUE(event("").isEmpty());
}

TEST(DebugWire, TextsAreCutAtFourThousandCharactersAsPeopleSeeThem) {
  const QString accented = QStringLiteral("e\u0301");  // two code units, one character
  auto withText = [](const QString& text) {
    return event(QJsonDocument(QJsonObject{{"message", text}}).toJson())[0].text;
  };
  EXPECT_EQ(withText(QString(4000, 'a')), QString(4000, 'a'));
  // One character over the limit loses its end and gains an ellipsis, so the result is 4001 long.
  EXPECT_EQ(withText(QString(4001, 'a')), QString(4000, 'a') + QStringLiteral("\u2026"));
  // 4000 accented letters are 8000 code units and still fit. A cut by code units would lose half
  // of them, or part a letter from its accent.
  EXPECT_EQ(withText(accented.repeated(4000)), accented.repeated(4000));
  EXPECT_EQ(withText(accented.repeated(4001)), accented.repeated(4000) + QStringLiteral("\u2026"));

  // The other fields are bounded too, so the kept list stays small whatever is sent.
  const QString longText(300, 'x');
  const auto m = event(QJsonDocument(QJsonObject{{"id", longText}, {"level", longText},
                                                 {"tags", QJsonObject{{"project", longText}}}})
                           .toJson())[0];
  // These fields keep 256 characters plus the ellipsis, 257 in all. For the label the limit counts
  // "project=" too.
  EXPECT_EQ(m.id, QString(256, 'x') + QStringLiteral("\u2026"));
  EXPECT_EQ(m.kind.size(), 257);
  EXPECT_EQ(m.project.size(), 257);
  EXPECT_EQ(m.label->size(), 257);
}

TEST(DebugMessage, IsErrorComparesExactly) {
  DebugMessage red = msg("1", "log");
  // The color alone makes it an error, although the kind is "log".
  red.color = QStringLiteral("red");
  EXPECT_TRUE(red.isError());
  EXPECT_TRUE(msg("1", "error").isError());
  EXPECT_TRUE(msg("1", "exception").isError());
  // The capital matters: only the lower-case kind counts.
  EXPECT_FALSE(msg("1", "Error").isError());
  EXPECT_FALSE(msg("1", "log").isError());
}

TEST(DebugLog, ApplyAddsUpdatesAndClears) {
  // Takes the message by value and returns the changed copy, so an update can be built inside a
  // list.
  auto with = [](DebugMessage m, auto change) {
    change(m);
    return m;
  };
  // Newest first, with the id "b" used twice, to show which of the two an update reaches.
  const QList<DebugMessage> two{msg("b", "log", "new b"), msg("a", "log", "a"), msg("b", "log", "old b")};
  // The incoming batch runs from oldest to newest and the log the other way round, so c1, c2 end
  // up as c2, c1. Kinds such as remove, hide, size and clear_all act on the log and are not added
  // to it. An unknown id changes nothing, and a clear drops what came before it, in its own batch
  // as well.
  const struct {
    const char* name;
    QList<DebugMessage> incoming;
    QStringList texts;
  } cases[] = {
      {"clear alone", {msg("x", "clear_all")}, {}},
      {"log, clear, log", {msg("x", "log", "1"), msg("x", "clear_all"), msg("y", "log", "2")}, {"2"}},
      {"remove takes the newer only", {msg("b", "remove")}, {"a", "old b"}},
      {"hide", {msg("a", "hide")}, {"new b", "old b"}},
      {"unknown id", {msg("zz", "remove")}, {"new b", "a", "old b"}},
      {"size and show", {msg("a", "size"), msg("a", "show")}, {"new b", "a", "old b"}},
      {"new first", {msg("c", "log", "c1"), msg("c", "log", "c2")}, {"c2", "c1", "new b", "a", "old b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(DebugLog::apply(c.incoming, two)), c.texts) << c.name;

  const auto coloured = DebugLog::apply({with(msg("a", "color"), [](auto& m) { m.color = "red"; }),
                                         with(msg("a", "label"), [](auto& m) { m.label = "L"; })},
                                        two);
  // An update changes the message where it stands; "a" is still the second.
  EXPECT_EQ(coloured[1].color, QStringLiteral("red"));
  EXPECT_EQ(coloured[1].label, QStringLiteral("L"));
  // A color update that brings no color removes the one already set.
  EXPECT_EQ(DebugLog::apply({msg("a", "color")}, coloured)[1].color, std::nullopt);
  EXPECT_TRUE(DebugLog::apply({msg("a", "remove")}, {}).isEmpty());

  // In one batch, an update after a log acts on that log.
  const auto sameBatch = DebugLog::apply({msg("n", "log", "t"), with(msg("n", "label"), [](auto& m) { m.label = "x"; })}, {});
  ASSERT_EQ(sameBatch.size(), 1);
  EXPECT_EQ(sameBatch[0].label, QStringLiteral("x"));

  // The list holds 0 to 999 and is full. The new message goes in front and pushes out the oldest,
  // 999, which leaves 998 at the end.
  QList<DebugMessage> full;
  for (int i = 0; i < 1000; ++i) full.append(msg(QString::number(i), "log", QString::number(i)));
  const auto capped = DebugLog::apply({msg("new", "log", "new")}, full);
  ASSERT_EQ(capped.size(), 1000);
  EXPECT_EQ(capped.first().text, QStringLiteral("new"));
  EXPECT_EQ(capped.last().text, QStringLiteral("998"));
}

TEST(DebugFilter, KeepsByLevelProjectAndSearchedText) {
  DebugMessage m = msg("1", "Error", QStringLiteral("Le café est froid"));
  m.label = QStringLiteral("étiquette");
  m.origin = QStringLiteral("Foo.php:3");
  // The fields are level, project and searched text; an empty one lets everything through, and the
  // ones that are set must all match. Level compares exactly, while the search ignores case and
  // accents and looks in the text, the label and the origin. Spaces and tabs around the searched
  // text are dropped but a line break is not, so "\ncafe" finds nothing.
  const struct {
    DebugFilter filter;
    bool keep;
  } cases[] = {
      {{}, true},
      {{QStringLiteral("error"), {}, {}}, false},
      {{QStringLiteral("Error"), {}, {}}, true},
      {{{}, QStringLiteral("other"), {}}, false},
      {{{}, QStringLiteral("shop"), QStringLiteral("  CAFE\t")}, true},
      {{{}, {}, QStringLiteral("etiquette")}, true},
      {{{}, {}, QStringLiteral("foo.PHP")}, true},
      {{{}, {}, QStringLiteral("café froid!")}, false},
      {{{}, {}, QStringLiteral("\ncafe")}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.filter.keep(m), c.keep) << c.filter.text.toStdString();
}

TEST(DebugLog, MarkdownHeadersAndFences) {
  DebugMessage bare = msg("1", "log", "plain");
  DebugMessage full = msg("2", "error", "x");
  full.label = QStringLiteral("L");
  full.origin = QStringLiteral("Foo.php:3");
  // A missing label or origin leaves no gap between the dots. One blank line separates two
  // entries, and nothing follows the last fence.
  EXPECT_EQ(DebugLog::markdown({bare, full}),
            QStringLiteral("**log** \u00B7 shop \u00B7 2025-03-02T14:05:09Z\n\n```\nplain\n```\n\n"
                           "**error** \u00B7 shop \u00B7 L \u00B7 `Foo.php:3` \u00B7 2025-03-02T14:05:09Z\n\n```\nx\n```"));
  EXPECT_EQ(DebugLog::markdown({}), QString());

  // The text must not be able to close its own block. Three backticks are used unless the text
  // holds them; then come tildes, at least four and longer than any run in the text: a run of 4
  // gives 5, a run of 6 gives 7.
  const struct {
    const char* text;
    const char* fence;
  } cases[] = {
      {"a ``` b", "~~~~"},
      {"~~~~ only", "```"},
      {"``` and ~~~~", "~~~~~"},
      {"``` and ~~~~~~", "~~~~~~~"},
  };
  for (const auto& c : cases) {
    const QString md = DebugLog::markdown({msg("1", "log", QString::fromUtf8(c.text))});
    const QString fence = QString::fromUtf8(c.fence);
    EXPECT_TRUE(md.endsWith(QStringLiteral("\n\n") + fence + '\n' + c.text + '\n' + fence)) << md.toStdString();
  }
}

class DebugLogFile : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // The Veldin folder does not exist at the start of a test; saving or writing has to make it.
  QString path() const { return dir.filePath(QStringLiteral("Veldin/debug.json")); }
  void write(const QByteArray& data) { ASSERT_TRUE(veldin::test::writeFile(path(), data)); }
};

TEST_F(DebugLogFile, SavesAndLoadsTheFirstThousand) {
  QList<DebugMessage> list;
  // One message more than is kept. The list is newest first, so the dropped 1000 is the oldest.
  for (int i = 0; i < 1001; ++i) list.append(msg(QString::number(i), "log", QString::number(i)));
  // The first record has all the optional fields and the others have none, so both forms make the
  // round trip.
  list[0].label = QStringLiteral("L");
  list[0].origin = QStringLiteral("/o");
  list[0].color = QStringLiteral("red");
  DebugLog::save(list, path());  // the folder does not exist yet

  const auto back = DebugLog::load(path());
  ASSERT_EQ(back.size(), 1000);
  EXPECT_EQ(back, list.mid(0, 1000));

  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray data = f.readAll();
  // Keys are sorted and unset fields are left out: the second record begins with its id, where a
  // color would otherwise stand first.
  EXPECT_TRUE(data.startsWith(R"([{"color":"red","id":"0","kind":"log","label":"L","origin":"/o","project":"shop",)"
                              R"("receivedAt":"2025-03-02T14:05:09Z","text":"0"},{"id":"1")"))
      << data.left(200).toStdString();
  // Owner only: group and others get nothing (the low byte holds their bits).
  EXPECT_EQ(QFile::permissions(path()) & 0x00FF, 0);
  // 0x7000 covers the owner's bits. Qt reports the current user's rights separately in 0x0700,
  // which the masks here leave out.
  EXPECT_EQ(QFile::permissions(path()) & 0x7000, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The folder made by save is closed to others as well; its owner also needs the execute bit to
  // enter it.
  EXPECT_EQ(QFile::permissions(QFileInfo(path()).absolutePath()) & 0x70FF,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(DebugLogFile, KeepsTheRecordsThatDecode) {
  // A record is dropped on its own, without its neighbours: 2 lacks a kind, 3 has a fraction of a
  // second and 4 an offset in place of Z.
  write(R"([{"id":"1","project":"p","kind":"log","text":"ok","receivedAt":"2025-03-02T14:05:09Z"},
            {"id":"2","project":"p","text":"no kind","receivedAt":"2025-03-02T14:05:09Z"},
            {"id":"3","project":"p","kind":"log","text":"fraction","receivedAt":"2025-03-02T14:05:09.5Z"},
            {"id":"4","project":"p","kind":"log","text":"zone","receivedAt":"2025-03-02T14:05:09+01:00"},
            {"id":"5","project":"p","kind":"log","text":"ok too","receivedAt":"2025-03-02T14:05:10Z"}])");
  EXPECT_EQ(texts(DebugLog::load(path())), (QStringList{"ok", "ok too"}));
  // Records that do not decode are no reason to move the file aside.
  EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(DebugLogFile, MovesAFileThatIsNotAnArrayAside) {
  // A missing file is an empty log, not an error.
  EXPECT_TRUE(DebugLog::load(path()).isEmpty());
  write("{\"not\":\"a list\"}");
  EXPECT_TRUE(DebugLog::load(path()).isEmpty());
  EXPECT_FALSE(QFile::exists(path()));
  // The content is kept under a new name, so the next save cannot overwrite it.
  QFile bad(path() + QStringLiteral(".bad"));
  ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
  EXPECT_EQ(bad.readAll(), QByteArray("{\"not\":\"a list\"}"));
}

TEST_F(DebugLogFile, SaveFailsWhenTheFolderCannotBeMade) {
  write("[]");
  // Goes through debug.json, which is a plain file, so no folder can be made there.
  const QString underAFile = path() + QStringLiteral("/inner/debug.json");
  EXPECT_THROW(DebugLog::save({msg("1", "log")}, underAFile), DebugLogError);
}

TEST_F(DebugLogFile, TimesInTheLocalDaylightSavingChangesComeBackAsSaved) {
  // Paris springs from 02:00 to 03:00 on 2025-03-30 and falls back over 02:00–03:00 on
  // 2025-10-26: these UTC digits, read as a Paris wall time, name no time or two.
  const QList<QDateTime> times{QDateTime(QDate(2025, 3, 30), QTime(2, 30), Qt::UTC),
                               QDateTime(QDate(2025, 10, 26), QTime(2, 30), Qt::UTC),
                               QDateTime(QDate(2025, 7, 14), QTime(23, 59, 59), Qt::UTC)};
  // Holds times[0], so reading is checked before anything is saved.
  write(R"([{"id":"1","project":"p","kind":"log","text":"gap","receivedAt":"2025-03-30T02:30:00Z"}])");
  const QString file = path();
  // The time zone is set inside the child only, which keeps it away from the other tests. A result
  // of 1 means that the time in the gap was read wrongly, 2 that the saved list came back changed.
  EXPECT_EQ(veldin::test::inChild([&] {
              veldin::test::useTimeZone("Europe/Paris");
              const auto read = DebugLog::load(file);
              if (read.size() != 1 || read[0].receivedAt != times[0]) return 1;
              QList<DebugMessage> list;
              for (const QDateTime& at : times) {
                list.append(msg(QString::number(list.size()), "log", at.toString(Qt::ISODate)));
                list.last().receivedAt = at;
              }
              DebugLog::save(list, file);
              return DebugLog::load(file) == list ? 0 : 2;
            }),
            0);
  // The child's file is read once more in the test's own time zone, and no record may be dropped
  // there either.
  EXPECT_EQ(DebugLog::load(path()).size(), 3);
}

TEST_F(DebugLogFile, AWriteCutShortFailsAndLeavesTheKeptFileWhole) {
  // A small file, saved before the limit applies, is what must survive the failed save.
  DebugLog::save({msg("1", "log", "kept")}, path());
  const QByteArray before = veldin::test::readFile(path());
  ASSERT_FALSE(before.isEmpty());
  QList<DebugMessage> many;
  // 1000 texts of 200 characters make at least 200,000 bytes, well over the 64 KiB limit.
  for (int i = 0; i < 1000; ++i) many.append(msg(QString::number(i), "log", QString(200, u'x')));

  // A file-size limit cuts the write the way a nearly full disk does.
  const QString file = path();
  EXPECT_EQ(veldin::test::withFilesCutAt64KiB([&] {
              try {
                DebugLog::save(many, file);
              } catch (const DebugLogError&) {
                // The error is caught inside the lambda and becomes its result; a save that
                // returns normally counts as the failure.
                return 0;
              }
              return 1;
            }),
            0);
  EXPECT_EQ(veldin::test::readFile(path()), before);
  // The listing includes hidden files, so a partly written temporary file would show up here.
  EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"debug.json"});
}

TEST_F(DebugLogFile, SaveLeavesTheModeOfAnExistingFolderAlone) {
  const QString folder = QFileInfo(path()).absolutePath();
  ASSERT_TRUE(QDir().mkpath(folder));
  // Readable by everyone, unlike the owner-only folder that save makes itself.
  const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                    QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(folder, open));
  DebugLog::save({msg("1", "log")}, path());
  // Only a folder that save creates gets the narrow mode; one that was already there keeps the
  // mode it had.
  EXPECT_EQ(QFile::permissions(folder) & 0x70FF, open);
  EXPECT_EQ(DebugLog::load(path()).size(), 1);
}
