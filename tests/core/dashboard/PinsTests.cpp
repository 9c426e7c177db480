/*
 * Checks the list of pinned items and the lines the dashboard shows for them. Pins keeps its list
 * as JSON under one Defaults key, as an array of ref and title, and toggle() adds or removes a
 * ref. PinnedLine::of() then resolves each ref against the DashboardInput: live data gives the
 * title and note, and the title saved in the pin is the fallback when the item isn't found.
 */
#include "core/dashboard/Pins.h"

#include "core/reports/Report.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

class PinsTest : public ::testing::Test {
 protected:
  // Declaration order matters: defaults needs the path from dir, and pins is built on defaults.
  // They are destroyed in reverse, so the directory goes last.
  QTemporaryDir dir;
  Defaults defaults = Defaults::iniFile(dir.filePath(QStringLiteral("defaults.ini")));
  Pins pins{defaults};
  QStringList refs() const {
    QStringList out;
    for (const auto& p : pins.all()) out.append(p.ref);
    return out;
  }
};

Project project(const QString& id, const QString& name, std::optional<QString> status) {
  Project p;
  p.id = id;
  p.name = name;
  p.status = std::move(status);
  return p;
}
Bug bug(const QString& id, const QString& title, bool idea = false) {
  Bug b;
  b.id = id;
  b.title = title;
  b.isIdea = idea;
  b.gravity = QStringLiteral("high");
  b.status = QStringLiteral("new");
  return b;
}

}  // namespace

TEST_F(PinsTest, TogglePinsFirstAndUnpinsEveryCopy) {
  EXPECT_TRUE(pins.all().isEmpty());
  EXPECT_FALSE(pins.isPinned(Pin::project("p1")));
  pins.toggle(Pin::project("p1"), "Boutique");
  EXPECT_EQ(pins.all(), (QList<Pin>{{"qim:pesk-project/p1", "Boutique"}}));
  pins.toggle(Pin::bug("12"), "Crash");
  EXPECT_EQ(refs(), (QStringList{"qim:bug/12", "qim:pesk-project/p1"}));
  // The ref alone decides whether this adds or removes, so the empty title plays no part.
  pins.toggle(Pin::project("p1"), "");
  EXPECT_EQ(refs(), (QStringList{"qim:bug/12"}));

  // Writing straight to defaults reaches the existing pins object, which therefore can't rely on a
  // list loaded at construction. Here "a" is stored twice, and one toggle removes both copies,
  // leaving "b".
  defaults.setData(Pins::defaultsKey, R"([{"ref":"a","title":"1"},{"ref":"b","title":"2"},{"ref":"a","title":"3"}])");
  EXPECT_TRUE(pins.isPinned("a"));
  pins.toggle("a", "x");
  EXPECT_EQ(refs(), (QStringList{"b"}));
}

TEST_F(PinsTest, UnreadableEntriesAreSkippedAndNotWrittenBack) {
  // Three ways to hold no usable entry: text that isn't JSON, an object where an array is
  // expected, and an array of numbers. Each reads as an empty list.
  for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"ref":"a","title":"t"})"), QByteArray("[1,2]")}) {
    defaults.setData(Pins::defaultsKey, bad);
    EXPECT_TRUE(pins.all().isEmpty()) << bad.toStdString();
  }
  // One bad entry costs only itself: the others stay through the next toggle.
  defaults.setData(Pins::defaultsKey, R"([{"ref":"a","title":"1"},{"ref":"b"},{"ref":"c","title":"3"}])");
  // "b" has no title, which is enough to drop it; "a" and "c" keep their order.
  EXPECT_EQ(refs(), (QStringList{"a", "c"}));
  pins.toggle("d", "4");
  EXPECT_EQ(refs(), (QStringList{"d", "a", "c"}));
}

TEST(PinnedLine, ResolvesAgainstTheDashboardInput) {
  DashboardInput input;
  input.projects = {project("p1", "Boutique", "active"), project("p2", "Blog", "paused"),
                    project("p3", "Labo", std::nullopt), project("a/b", "Slash", "active")};
  Escalation e;
  // p4 is added below with the status active, but an escalation names it, so its note becomes
  // "bloqué" instead of "actif".
  e.projectID = "p4";
  input.escalations = {e};
  input.projects.append(project("p4", "Bloqué", "active"));

  // Ten pins give seven lines in pin order. A bug ref with an empty id, a ref without a known
  // prefix and the topic kind give no line. The id is whatever follows the prefix, so "a/b" keeps
  // its slash.
  const QList<Pin> pins{{"qim:pesk-project/p1", "x"}, {"qim:pesk-project/p2", "x"}, {"qim:pesk-project/p3", "x"},
                        {"qim:pesk-project/p4", "x"}, {"qim:pesk-project/gone", "Ancien"},
                        {"qim:pesk-project/a/b", "x"}, {"qim:bug/", "x"}, {"nothing", "x"},
                        {"qim:topic/3", "x"}, {"qim:bug/12", "Crash"}};
  const auto lines = PinnedLine::of(pins, input);
  // Only active is translated; paused is shown as it is and a missing status gives an empty note.
  // input.bugs is still unset here, so bug 12 can't be looked up: it keeps the pinned title and
  // says the bugs weren't read.
  const QList<PinnedLine> expected{
      {"qim:pesk-project/p1", "Projet", "Boutique", "actif", Blocker::Project{"p1"}},
      {"qim:pesk-project/p2", "Projet", "Blog", "paused", Blocker::Project{"p2"}},
      {"qim:pesk-project/p3", "Projet", "Labo", "", Blocker::Project{"p3"}},
      {"qim:pesk-project/p4", "Projet", QString::fromUtf8("Bloqué"), QString::fromUtf8("bloqué"), Blocker::Project{"p4"}},
      {"qim:pesk-project/gone", "Projet", "Ancien", "plus dans Orvo", Blocker::Project{"gone"}},
      {"qim:pesk-project/a/b", "Projet", "Slash", "actif", Blocker::Project{"a/b"}},
      {"qim:bug/12", "Bug", "Crash", "Tessaret pas lu", Blocker::Bugs{}},
  };
  EXPECT_EQ(lines, expected);

  // Once the list is set, a found bug takes its live title and targets its own report. Bug 99
  // isn't in it, which now reads as no longer open rather than not read, and it still leads to the
  // general bug list.
  input.bugs = QList<Bug>{bug("12", "Crash au démarrage"), bug("13", "Mode sombre", true)};
  const auto bugLines = PinnedLine::of({{"qim:bug/13", "x"}, {"qim:bug/12", "x"}, {"qim:bug/99", "Vieux"}}, input);
  ASSERT_EQ(bugLines.size(), 3);
  EXPECT_EQ(bugLines[0].kind, QString::fromUtf8("Idée"));
  EXPECT_EQ(bugLines[1].kind, "Bug");
  EXPECT_EQ(bugLines[1].title, QString::fromUtf8("Crash au démarrage"));
  EXPECT_EQ(bugLines[1].note, QString::fromUtf8("gravité ") + Bug::gravityLabel("high") + QString::fromUtf8(" · ") +
                                  input.bugs->at(0).statusLabel());
  EXPECT_EQ(bugLines[1].target, Blocker::Target(Report(input.bugs->at(0))));
  EXPECT_EQ(bugLines[2], (PinnedLine{"qim:bug/99", "Bug", "Vieux", "plus ouvert", Blocker::Bugs{}}));
}
