/*
 * Checks how approvals and escalations are decoded from JSON, and how they are merged with failed
 * runs into one attention list. An escalation's title and brief are worked out from its document
 * text, and Attention::items uses them to fill its entries. Each entry's identifier has a prefix
 * for its kind, and Attention::next uses these identifiers to find what to select after an entry.
 * The decoding tests also pin the error kind and the path reported for broken input.
 */
#include "DecodeCases.h"

#include <gtest/gtest.h>

#include "support/Collect.h"

using namespace veldin;
using namespace veldin::test;

namespace {

Escalation escalation(const char* id, QDateTime created, QString document = {},
                      std::optional<QString> projectName = std::nullopt) {
  return Escalation{id, "p", projectName, document, created};
}

// The task name and the error text are built from `id`, so a run "fail" must show up later as
// "task-fail" with "erreur fail".
Run run(const char* id, const char* status, QDateTime started) {
  return Run{.runID = id, .taskID = QStringLiteral("task-") + id, .status = status,
             .startedAt = started, .error = QStringLiteral("erreur ") + id};
}

}  // namespace

// The date stays a plain string, so "hier" decodes here although it is no date; only a value that
// isn't a string is refused. Turning it into a date is left to Attention::items.
TEST(Approval, DecodesAndKeepsItsDateAsText) {
  const auto list = PeskDate::decode<QList<Approval>>(R"([
    {"id":"42","run_id":"r","title":"Pousser ?","description":"git push","created_at":"hier"},
    {"id":"43","run_id":"r","project_id":"p","title":"t","description":"","created_at":"2026-03-01T08:00:00Z"}])");
  EXPECT_EQ(list, (QList<Approval>{{"42", "r", std::nullopt, "Pousser ?", "git push", "hier"},
                                   {"43", "r", "p", "t", "", "2026-03-01T08:00:00Z"}}));
  // A missing key is reported at the object that lacks it ("Index 0"), while a null or wrongly
  // typed value is reported at the field itself ("Index 0.description").
  expectFailures<QList<Approval>>({
      {R"([{"id":"1","title":"t","description":"d","created_at":"x"}])", Kind::keyNotFound,
       "Index 0"},
      {R"([{"id":"1","run_id":"r","title":"t","description":null,"created_at":"x"}])",
       Kind::valueNotFound, "Index 0.description"},
      {R"([{"id":1,"run_id":"r","title":"t","description":"d","created_at":"x"}])",
       Kind::typeMismatch, "Index 0.id"},
      {R"([{"id":"1","run_id":"r","title":"t","description":"d","created_at":1}])",
       Kind::typeMismatch, "Index 0.created_at"},
      {R"([{"id":"1","run_id":"r","project_id":2,"title":"t","description":"d","created_at":"x"}])",
       Kind::typeMismatch, "Index 0.project_id"},
  });
}

TEST(Escalation, DecodesItsDate) {
  // The offset is applied: 09:00 at +01:00 is the same instant as 08:00 UTC.
  const auto e = PeskDate::decode<Escalation>(
      R"({"id":"e1","project_id":"p","document":"# Q","created_at":"2026-03-01T09:00:00+01:00"})");
  EXPECT_EQ(e, escalation("e1", utc(2026, 3, 1, 8), "# Q"));
  // Unlike an approval, an escalation with the date "hier" is refused as corrupted data.
  expectFailures<QList<Escalation>>({
      {R"([{"id":"e","project_id":"p","document":"d","created_at":"hier"}])", Kind::dataCorrupted,
       "Index 0.created_at"},
      {R"([{"id":"e","document":"d","created_at":"2026-03-01T08:00:00Z"}])", Kind::keyNotFound,
       "Index 0"},
      {R"([{"id":"e","project_id":"p","document":null,"created_at":"2026-03-01T08:00:00Z"}])",
       Kind::valueNotFound, "Index 0.document"},
      {R"([{"id":"e","project_id":"p","project_name":1,"document":"d","created_at":"2026-03-01T08:00:00Z"}])",
       Kind::typeMismatch, "Index 0.project_name"},
  });
}

TEST(Escalation, TitleAndBriefFromTheDocument) {
  // The title is the first line that begins with "# ", trimmed, wherever it stands; "#collé" and
  // an indented "# " don't count. Without such a line it is "Escalade", but a heading with no text
  // gives an empty title. The brief skips leading blank lines, headings of that form and lines
  // that open a comment, then keeps all the rest. So "## Contexte" stops the skipping and the
  // later "# Question" stays in the brief, and a comment over two lines loses only its first.
  const struct {
    const char* document;
    const char* title;
    const char* brief;
  } cases[] = {
      {"<!-- agent: codex -->\n# Choisir la base\n\nPremière ligne\nDeuxième\nTroisième\n",
       "Choisir la base", "Première ligne\nDeuxième\nTroisième\n"},
      {"Pas de titre ici\n", "Escalade", "Pas de titre ici\n"},
      {"#    \nTexte", "", "Texte"},
      {"# \u00a0Titre\u202f\t\n", "Titre", ""},
      {"## Contexte\ntexte\n# Question\nsuite", "Question", "## Contexte\ntexte\n# Question\nsuite"},
      {" # indenté\n#collé\n", "Escalade", " # indenté\n#collé\n"},
      {"# A\n<!-- note -->\n  \t\n# B\n", "A", ""},
      {"", "Escalade", ""},
      {"<!-- commentaire\n   sur deux lignes -->\nfin", "Escalade",
       "   sur deux lignes -->\nfin"},
      // Lines ending with CR LF read line by line; the brief keeps the document as written.
      {"<!-- x -->\r\n# Titre \r\n\r\nCorps\r\nSuite\r\n", "Titre", "Corps\r\nSuite\r\n"},
      {"# Seul titre\r\n", "Seul titre", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const auto e = escalation("e", utc(2026, 3, 1), QString::fromUtf8(c.document));
    EXPECT_EQ(e.title(), QString::fromUtf8(c.title));
    EXPECT_EQ(e.brief(), QString::fromUtf8(c.brief));
  }
}

TEST(Attention, ItemsInKindOrderWithEscalationsNewestFirst) {
  const QList<Approval> approvals{
      {"42", "r", std::nullopt, "Pousser ?", "git push", "2026-03-01T08:00:00.250Z"},
      {"43", "r", "p", "Publier ?", "", "demain"},
      {"44", "r", "p", "Lancer ?", "", "2026-03-01T08:00:00Z"},
  };
  // Given out of order to show the sorting: 11, 10, 10, 9 o'clock. The two at ten keep their input
  // order.
  const QList<Escalation> escalations{
      escalation("nine", utc(2026, 3, 1, 9), "# Neuf\ncorps", "Tobrin"),
      escalation("eleven", utc(2026, 3, 1, 11)),
      escalation("ten", utc(2026, 3, 1, 10)),
      escalation("tenAgain", utc(2026, 3, 1, 10)),
  };
  const QDateTime since = utc(2026, 3, 1, 8);
  // The limit is inclusive: a run at exactly `since` is kept, one a second earlier is dropped. The
  // statuses "timeout", "failure" and "failed" count, compared with case, so "Failure" is left out
  // along with "success" and "running".
  const QList<veldin::Run> runs{
      run("early", "timeout", since.addSecs(-1)),
      run("atSince", "timeout", since),
      run("ok", "success", since.addSecs(60)),
      run("fail", "failure", since.addSecs(30)),
      run("failedWord", "failed", since.addSecs(40)),
      run("capital", "Failure", since.addSecs(50)),
      run("running", "running", since.addSecs(50)),
  };
  const auto items = Attention::items(approvals, escalations, runs, since);
  EXPECT_EQ(ids(items), (QStringList{"a:42", "a:43", "a:44", "e:eleven", "e:ten", "e:tenAgain",
                                     "e:nine", "r:atSince", "r:fail", "r:failedWord"}));

  // The approval's text date is parsed here, down to the 250 milliseconds.
  EXPECT_EQ(items[0], (AttentionItem{"a:42", AttentionItem::Kind::approval, "Pousser ?",
                                     "git push", utc(2026, 3, 1, 8, 0, 0, 250), ""}));
  EXPECT_EQ(items[0].sourceID(), QStringLiteral("42"));
  EXPECT_FALSE(items[1].date);  // an unreadable approval date still gives an item
  EXPECT_EQ(items[2].date, utc(2026, 3, 1, 8));
  // For an escalation the detail is the project name and the last field is the brief, without the
  // heading line.
  EXPECT_EQ(items[6], (AttentionItem{"e:nine", AttentionItem::Kind::escalation, "Neuf", "Tobrin",
                                     utc(2026, 3, 1, 9), "corps"}));
  // This escalation has neither document nor project name, so it gets the fallback title and an
  // empty detail.
  EXPECT_EQ(items[3].title, QStringLiteral("Escalade"));
  EXPECT_EQ(items[3].detail, QString());
  EXPECT_EQ(items[8], (AttentionItem{"r:fail", AttentionItem::Kind::failedRun, "task-fail",
                                     "erreur fail", since.addSecs(30), ""}));
  EXPECT_EQ(items[8].sourceID(), QStringLiteral("fail"));

  // Nothing is merged: the same identifier twice gives two items.
  EXPECT_EQ(ids(Attention::items({approvals[0], approvals[0]}, {}, {}, since)),
            (QStringList{"a:42", "a:42"}));
  EXPECT_TRUE(Attention::items({}, {}, {}, since).isEmpty());
}

TEST(Attention, NextSelection) {
  auto item = [](const char* id) { return AttentionItem{.id = id}; };
  // The next entry is the one after the given identifier, or the one before it at the end of the
  // list. An unknown identifier gives none. With duplicates the first occurrence is the starting
  // point and entries with the same identifier are passed over: for e:2, a:1, a:1 nothing else
  // follows a:1, so the answer is e:2.
  const QList<AttentionItem> three{item("a:1"), item("e:2"), item("r:3")};
  const struct {
    QList<AttentionItem> list;
    const char* after;
    std::optional<QString> next;
  } cases[] = {
      {three, "e:2", "r:3"},
      {three, "r:3", "e:2"},
      {three, "a:1", "e:2"},
      {three, "a:9", std::nullopt},
      {{item("a:1")}, "a:1", std::nullopt},
      {{}, "a:1", std::nullopt},
      {{item("a:1"), item("e:2"), item("a:1"), item("r:3")}, "a:1", "e:2"},
      {{item("e:2"), item("a:1"), item("a:1")}, "a:1", "e:2"},
      {{item("a:1"), item("a:1")}, "a:1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    EXPECT_EQ(Attention::next(c.after, c.list), c.next);
  }
}

TEST(Attention, KindsAndTheReturnKey) {
  using K = AttentionItem::Kind;
  const struct {
    K kind;
    const char* label;
  } labels[] = {{K::approval, "À approuver"}, {K::escalation, "Escalade"}, {K::failedRun, "Échec"}};
  // The label is also the raw value, so changing the wording changes what fromRaw() accepts. The
  // match is exact, and "escalade" with a small letter finds nothing.
  for (const auto& l : labels) {
    EXPECT_EQ(rawValue(l.kind), QString::fromUtf8(l.label));
    EXPECT_EQ(fromRaw<K>(QString::fromUtf8(l.label)), l.kind);
  }
  EXPECT_FALSE(fromRaw<K>(QStringLiteral("escalade")));
  EXPECT_EQ(Attention::onReturn(K::escalation, true), K::escalation);
  EXPECT_EQ(Attention::onReturn(K::failedRun, true), K::failedRun);
  EXPECT_FALSE(Attention::onReturn(K::approval, false));
}
