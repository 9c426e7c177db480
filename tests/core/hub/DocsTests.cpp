#include "core/hub/Docs.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {

// The content is empty, the version is 1 and the modification details are absent, so a note built
// here equals the second row decoded in the first test.
DocNote note(qint64 id, qint64 scope, const QString& title) {
  return DocNote{id, scope, title, QString(), 1, std::nullopt, std::nullopt};
}

CommunitySpace space(qint64 id, const QString& title, std::optional<qint64> parent = std::nullopt) {
  CommunitySpace s;
  s.id = id;
  s.alias = title.toLower();
  s.title = title;
  s.parentID = parent;
  return s;
}

QList<qint64> noteIDs(const DocFolder& folder) {
  QList<qint64> out;
  for (const auto& n : folder.notes) out << n.id;
  return out;
}

// The default style is an empty std::function. Calling it would throw, hence the test before the
// call.
DocSpan span(const QString& text, std::function<void(DocSpan&)> style = {}) {
  DocSpan s;
  s.text = text;
  if (style) style(s);
  return s;
}
const auto strong = [](DocSpan& s) { s.strong = true; };
const auto em = [](DocSpan& s) { s.emphasis = true; };
const auto code = [](DocSpan& s) { s.code = true; };
const auto strike = [](DocSpan& s) { s.strikethrough = true; };
// The lambda keeps the pointer, not a copy of the text, so the address must outlive it. String
// literals do.
const auto linkTo = [](const char* url) {
  return [url](DocSpan& s) { s.link = QUrl(QString::fromUtf8(url)); };
};

}  // namespace

TEST(DocNote, DecodesStrictlyAndGivesItsReference) {
  const auto list = JsonValue::decode<DocNoteList>(R"({"data":[
    {"id":5,"scope_id":3,"title":"Aide","content":"# Titre","version":2,
     "modified":"2026-03-01 10:00:00","modified_by_name":"Zoé","alias":"aide"},
    {"id":6,"scope_id":0,"title":"Guide","content":"","version":1,"modified":null}
  ]})");
  ASSERT_EQ(list.data.size(), 2);
  // The "alias" key in the reply has no counterpart in the note and is ignored.
  EXPECT_EQ(list.data[0], (DocNote{5, 3, "Aide", "# Titre", 2, "2026-03-01 10:00:00", "Zoé"}));
  EXPECT_EQ(list.data[1], note(6, 0, "Guide"));
  EXPECT_EQ(list.data[0].ref(), QStringLiteral("qim:note/5"));
  // The faults are a list under another key, a version given as text, a missing scope_id, and an
  // optional date given as a number. Any of them rejects the whole list.
  for (const char* body : {R"({"notes":[]})",
                           R"({"data":[{"id":5,"scope_id":3,"title":"A","content":"","version":"2"}]})",
                           R"({"data":[{"id":5,"title":"A","content":"","version":2}]})",
                           R"({"data":[{"id":5,"scope_id":3,"title":"A","content":"","version":2,"modified":4}]})"}) {
    SCOPED_TRACE(body);
    EXPECT_THROW(JsonValue::decode<DocNoteList>(body), DecodingError);
  }
}

TEST(DocFolder, GroupsNotesUnderGeneralSpacesThenOtherScopes) {
  // The general folder exists even with no notes and no spaces.
  EXPECT_EQ(DocFolder::group({}, {}), (QList<DocFolder>{DocFolder{0, "Général", {}}}));

  // Lumen Pro has a parent, so it gets no folder from the list of spaces.
  const QList<CommunitySpace> spaces{space(3, "Lumen"), space(4, "Lumen Pro", 3), space(5, "Orbe")};
  const QList<DocNote> notes{note(1, 4, "Sous-espace"), note(2, 0, "Guide 10"), note(3, 3, "Lumen"),
                             note(4, 9, "Inconnu"), note(5, 0, "guide 2"), note(6, 0, "aide"),
                             note(7, 4, "Autre")};
  const auto folders = DocFolder::group(notes, spaces);
  ASSERT_EQ(folders.size(), 5);
  // Scope 0 comes first, then the spaces without a parent, then scopes that have notes but no such
  // space, titled by number. Within a folder, titles sort without regard to case and with numbers
  // by value: "guide 2" comes before "Guide 10", which plain text order would reverse. In folder
  // 4, "Autre" puts note 7 ahead of note 1.
  const struct {
    qint64 id;
    const char* title;
    QList<qint64> notes;
  } expected[] = {
      {0, "Général", {6, 5, 2}},  // aide, guide 2, Guide 10
      {3, "Lumen", {3}},
      {5, "Orbe", {}},  // empty folders stay
      {4, "Produit 4", {7, 1}},  // a space with a parent has no folder of its own
      {9, "Produit 9", {4}},
  };
  // The count asserted above keeps this index inside the expected table.
  for (qsizetype i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(folders[i].id, expected[i].id);
    EXPECT_EQ(folders[i].title, QString::fromUtf8(expected[i].title));
    EXPECT_EQ(noteIDs(folders[i]), expected[i].notes);
  }
}

TEST(DocMarkdown, BlocksLineByLine) {
  using B = DocBlock;
  // A list item's level is its leading spaces divided by two, rounded down: four spaces give 2,
  // three give 1, and a tab adds nothing. Markers need a space after them, or the line stays a
  // paragraph. CRLF ends a line like LF, but a lone CR does not. An item interrupts a paragraph
  // without a blank line, and the text after it starts a new paragraph.
  const struct {
    const char* what;
    QString text;
    QList<DocBlock> blocks;
  } cases[] = {
      {"empty text", "", {}},
      {"CRLF joins into one paragraph", "un\r\ndeux", {B::paragraph("un\ndeux")}},
      {"a lone CR stays in the line", "un\rdeux", {B::paragraph("un\rdeux")}},
      {"blank line splits paragraphs", "un\n\ndeux", {B::paragraph("un"), B::paragraph("deux")}},
      {"a line of spaces splits too", "un\n   \ndeux", {B::paragraph("un"), B::paragraph("deux")}},
      {"paragraph lines are trimmed", "  un \n\u00A0deux\t", {B::paragraph("un\ndeux")}},
      {"heading", "## Mot", {B::heading(2, "Mot")}},
      {"heading with several spaces", "###   Deux mots ", {B::heading(3, "Deux mots")}},
      {"heading with a final CR", "# Titre\r", {B::heading(1, "Titre")}},
      {"seven hashes", "####### Mot", {B::paragraph("####### Mot")}},
      {"hash stuck to the word", "#Mot", {B::paragraph("#Mot")}},
      {"dash stuck to the word", "-Mot", {B::paragraph("-Mot")}},
      {"bullet at four spaces", "    - Mot", {B::item(2, "•", "Mot")}},
      {"asterisk at three spaces", "   * Mot", {B::item(1, "•", "Mot")}},
      {"a tab does not count", "\t- Mot", {B::item(0, "•", "Mot")}},
      {"numbered", "12. Mot", {B::item(0, "12.", "Mot")}},
      {"number without space", "12.Mot", {B::paragraph("12.Mot")}},
      {"paragraph then item", "Texte\n- Mot\nSuite",
       {B::paragraph("Texte"), B::item(0, "•", "Mot"), B::paragraph("Suite")}},
      {"quotes and fences stay text", "> cité\n```", {B::paragraph("> cité\n```")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DocMarkdown::blocks(c.text), c.blocks);
  }
}

TEST(DocMarkdown, InlineSpans) {
  // In "*un**deux*" the inner run can both open and close. Pairing it with a single asterisk gives
  // 1 + 2 = 3, which the rule of three forbids, so the outer asterisks pair and the inner two stay
  // as text. In "**un*" one asterisk pairs and the other is left in front. Double backticks allow
  // a backtick inside, and one space at each end is removed.
  const struct {
    const char* what;
    // References are decoded in text and in link destinations. &#0; and values beyond Unicode's
    // last code point, 10FFFF, give U+FFFD. A decimal reference with eight digits is too long to
    // be one and stays as written, as do unknown names and those without a semicolon.
    QString line;
    QList<DocSpan> spans;
  } cases[] = {
      {"bold and underline tags dropped", "**gras** et <u>souligné</u>",
       {span("gras", strong), span(" et souligné")}},
      {"emphasis both ways", "*un* _deux_", {span("un", em), span(" "), span("deux", em)}},
      {"strong emphasis", "***fort***", {span("fort", [](DocSpan& s) { s.strong = s.emphasis = true; })}},
      {"nested", "**gras *et penché***",
       {span("gras ", strong), span("et penché", [](DocSpan& s) { s.strong = s.emphasis = true; })}},
      {"strong inside emphasis", "*un **deux** trois*",
       {span("un ", em), span("deux", [](DocSpan& s) { s.strong = s.emphasis = true; }),
        span(" trois", em)}},
      {"one left over", "**un*", {span("*"), span("un", em)}},
      {"rule of three", "*un**deux*", {span("un**deux", em)}},
      {"double underscore", "__init__ ok", {span("init", strong), span(" ok")}},
      {"intraword underscore stays", "snake_case_name", {span("snake_case_name")}},
      {"intraword asterisk emphasises", "un*deux*trois", {span("un"), span("deux", em), span("trois")}},
      {"unmatched delimiters stay", "2 * 3 = 6 **", {span("2 * 3 = 6 **")}},
      {"code span keeps its content", "lance `make **all**` vite",
       {span("lance "), span("make **all**", code), span(" vite")}},
      {"double backticks", "`` a`b ``", {span("a`b", code)}},
      {"unclosed backtick", "un `deux", {span("un `deux")}},
      {"strikethrough", "~~barré~~ ok", {span("barré", strike), span(" ok")}},
      {"link", "voir [la doc](https://doc.example/a_b \"Titre\") ici",
       {span("voir "), span("la doc", linkTo("https://doc.example/a_b")), span(" ici")}},
      {"link with emphasis inside", "[**gras**](https://x.example)",
       {span("gras", [](DocSpan& s) {
          // Styles add up on one span: the text inside the link is both bold and linked.
          s.strong = true;
          s.link = QUrl("https://x.example");
        })}},
      {"brackets without a destination", "[pas un lien] et [ref][1]", {span("[pas un lien] et [ref][1]")}},
      {"autolink", "<https://x.example/p>", {span("https://x.example/p", linkTo("https://x.example/p"))}},
      {"mail autolink", "<zoe@x.example>", {span("zoe@x.example", linkTo("mailto:zoe@x.example"))}},
      {"image shows its description", "![capture](https://x.example/i.png)", {span("capture")}},
      {"escapes", R"(\*pas penché\* \[x\])", {span("*pas penché* [x]")}},
      {"entities", "&laquo;&nbsp;oui&nbsp;&raquo; &amp; &#233; &inconnu;",
       {span("«\u00A0oui\u00A0» & é &inconnu;")}},
      {"every named reference of HTML", "&eacute;t&eacute; &agrave; &ccedil;a, &Eacute;cole",
       {span("été à ça, École")}},
      {"references beyond the basic plane and of two characters", "&Afr; &NotEqualTilde; &#x1F600;",
       {span("\U0001D504 \u2242\u0338 \U0001F600")}},
      {"a reference needs its semicolon", "&eacute &amp", {span("&eacute &amp")}},
      {"names are case-sensitive and known", "&EACUTE; &Eacute &eacutex; &;", {span("&EACUTE; &Eacute &eacutex; &;")}},
      {"numeric references", "&#0; &#x110000; &#12345678; &#x; &#65;",
       {span("\uFFFD \uFFFD &#12345678; &#x; A")}},
      {"a reference in a link destination", "[doc](https://x.example/caf&eacute;?a=1&amp;b=2)",
       {span("doc", linkTo("https://x.example/café?a=1&b=2"))}},
      {"white space kept", "  deux  espaces\nligne", {span("  deux  espaces\nligne")}},
      {"other tags stay as text", "<b>gras</b>", {span("<b>gras</b>")}},
      {"empty line", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto spans = DocMarkdown::spans(c.line);
    EXPECT_EQ(spans, c.spans);
    // The comparison of two lists says little by itself, so a mismatch also reports the text,
    // flags and link of the spans obtained.
    if (spans != c.spans) {
      for (const auto& s : spans)
        ADD_FAILURE() << "got «" << s.text.toStdString() << "» strong=" << s.strong
                      << " em=" << s.emphasis << " code=" << s.code
                      << " link=" << (s.link ? s.link->toString().toStdString() : "-");
    }
  }
}

TEST(DocMarkdown, LongAndOddLinesKeepEveryCharacter) {
  // Emphasis nested far deeper than any call stack could follow.
  const int depth = 20000;
  // With a depth of 2 the text would be "*a *a b*b*" and show "a a bb". Each opener finds its
  // closer, so no asterisk may remain.
  QString nested;
  for (int i = 0; i < depth; ++i) nested += QStringLiteral("*a ");
  for (int i = 0; i < depth; ++i) nested += QStringLiteral("b*");
  QString shown;
  for (const auto& s : DocMarkdown::spans(nested)) shown += s.text;
  EXPECT_EQ(shown, QString(nested).remove(u'*'));

  // Lone surrogates next to what starts a look-ahead: read as text, nothing lost.
  const QChar high(0xD800), low(0xDC00);
  // The pieces resemble an autolink, a named reference, a link destination and a code span, each
  // broken by a lone surrogate or never closed.
  const QString odd = QStringLiteral("<") + high + QStringLiteral("a:b> &") + low +
                      QStringLiteral("eacute; [x](") + high + QStringLiteral(" y `") + low;
  QString kept;
  for (const auto& s : DocMarkdown::spans(odd)) kept += s.text;
  // The strings are compared as UTF-16, since a conversion to UTF-8 would replace the lone
  // surrogates and hide a loss.
  EXPECT_EQ(kept, odd);

  // Many openers that never close, and many closers without openers.
  const QString open = QString(3000, u'[') + QString(3000, u'(') + QStringLiteral("[a](b") +
                       QString(3000, u'`') + QStringLiteral(" x ") + QString(2999, u'`');
  // A code span needs closing backticks in a run of the same length. The runs here have 3000 and
  // 2999, so none forms and the text must come back whole.
  QString same;
  for (const auto& s : DocMarkdown::spans(open)) same += s.text;
  EXPECT_EQ(same, open);
}

TEST(DocsLink, ProductOfADocumentationLink) {
  // This is the longest product accepted. The cases below try it as it is and with one more
  // letter.
  const QString long64(64, u'a');
  // Percent escapes are decoded before the characters are checked: lum%65n becomes "lumen", while
  // an escaped space, slash or é is refused. A plus sign is refused too. Scheme and host must be
  // in lower case, and when the product is given twice the first one counts.
  const struct {
    QString url;
    std::optional<QString> product;
  } cases[] = {
      {"veldin://docs?product=lumen", QStringLiteral("lumen")},
      {"veldin://docs?product=Lumen-2_x.y", QStringLiteral("Lumen-2_x.y")},
      {"veldin://docs?product=lum%65n", QStringLiteral("lumen")},
      {"veldin://docs?product=" + long64, long64},
      {"veldin://docs?product=" + long64 + "a", std::nullopt},
      {"veldin://docs?product=", std::nullopt},
      {"veldin://docs?product", std::nullopt},
      {"veldin://docs", std::nullopt},
      {"veldin://docs?other=lumen", std::nullopt},
      {"veldin://docs?product=lu%20men", std::nullopt},
      {"veldin://docs?product=lu%2Fmen", std::nullopt},
      {"veldin://docs?product=lum%C3%A9n", std::nullopt},
      {"veldin://docs?product=lu+men", std::nullopt},
      {"veldin://open?product=lumen", std::nullopt},
      {"https://docs?product=lumen", std::nullopt},
      {"veldin://docs?product=orbe&product=lumen", QStringLiteral("orbe")},
      {"veldin:docs?product=lumen", std::nullopt},
      {"VELDIN://docs?product=lumen", std::nullopt},
      {"veldin://Docs?product=lumen", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    EXPECT_EQ(DocsLink::product(c.url), c.product);
  }
}

TEST(DocsLink, ProjectByHubProductBeforeName) {
  // "lumen" is the name of project a and, apart from case, the hub product of project b. It must
  // give b although a is listed first, so hub products are tried across the list before names.
  const QList<ProjectKeys> projects{
      {"a", "lumen", QStringLiteral("autre")},
      {"b", "Lumen App", QStringLiteral("Lumen")},
      {"c", "Orbé", std::nullopt},
  };
  // "orbe" reaches c through its name with the accent set aside, and an empty slug matches no
  // project.
  const struct {
    const char* slug;
    std::optional<QString> id;
  } cases[] = {{"lumen", "b"}, {"LUMEN", "b"}, {"orbe", "c"}, {"autre", "a"}, {"rien", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slug);
    const auto found = DocsLink::project(QString::fromUtf8(c.slug), projects);
    // Reducing the result to its id lets a missing project and a found one be compared in one
    // expression.
    EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.id);
  }
}
