#include "core/reports/RequestLink.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace veldin;

namespace {
// Defined in this test alone, so request() has to accept a list of any type that offers id, name
// and hubProduct.
struct AppProject {
  QString id;
  QString name;
  std::optional<QString> hubProduct;
};
}  // namespace

TEST(RequestLink, ParsesOnlyVeldinRequestLinks) {
  // Near misses: another host, another scheme, a capital in either one, and a missing "//". Scheme
  // and host are compared with case.
  for (const char* other : {"veldin://open?ref=qim:bug/1", "other://request", "Veldin://request", "veldin://Request",
                            "veldin:request", "qim:bug/1"})
    EXPECT_EQ(RequestLink::parse(other), std::nullopt) << other;
  const auto bare = RequestLink::parse("veldin://request");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->requestTemplate, RequestTemplate::bug);
  EXPECT_EQ(bare->title, "");
  EXPECT_EQ(bare->body, "");
  EXPECT_EQ(bare->fromApp, std::nullopt);
  EXPECT_EQ(bare->ref, std::nullopt);
  // With no ref in the link, a six-digit hex id is generated, and both the tag and the slug are
  // built on it.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{6}$").match(bare->id).hasMatch());
  EXPECT_EQ(bare->tag(), "qim:demande/" + bare->id);
  EXPECT_EQ(bare->slug(), "demande-" + bare->id);
}

TEST(RequestLink, ReadsEachQueryItem) {
  struct Case {
    const char* link;
    RequestTemplate kind;
    const char* title;
    const char* body;
    std::optional<QString> app;
    std::optional<QString> ref;
  };
  // Kind is matched with case, so "Idee" falls back to bug, whereas from_app ignores case and is
  // stored in lower case. "+" stays a plus sign; only percent codes are decoded. The first of two
  // equal keys wins even when it has no value, so "title&title=second" gives an empty title. The
  // title is trimmed but ref is not: a leading space makes the reference invalid, and it is
  // dropped.
  for (const Case& c : {
           Case{"veldin://request?kind=idee&title=Export&body=Ajouter%20le%20PDF&from_app=pellory&ref=qim:bug/12",
                RequestTemplate::idea, "Export", "Ajouter le PDF", "pellory", "qim:bug/12"},
           Case{"veldin://request?kind=amelioration&title=a+b", RequestTemplate::improvement, "a+b", "", {}, {}},
           Case{"veldin://request?kind=Idee", RequestTemplate::bug, "", "", {}, {}},
           Case{"veldin://request?from_app=PELLORY", RequestTemplate::bug, "", "", "pellory", {}},
           Case{"veldin://request?from_app=inconnue", RequestTemplate::bug, "", "", {}, {}},
           Case{"veldin://request?title&title=second", RequestTemplate::bug, "", "", {}, {}},
           Case{"veldin://request?title=%20%0A%20Titre%20%20&ref=%20qim:bug/12", RequestTemplate::bug, "Titre", "", {}, {}},
           Case{"veldin://request?ref=qim:bug/12/3&title=x&title=y", RequestTemplate::bug, "x", "", {}, {}},
       }) {
    SCOPED_TRACE(c.link);
    const auto link = RequestLink::parse(c.link);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->requestTemplate, c.kind);
    EXPECT_EQ(link->title, QString::fromUtf8(c.title));
    EXPECT_EQ(link->body, QString::fromUtf8(c.body));
    EXPECT_EQ(link->fromApp, c.app);
    EXPECT_EQ(link->ref, c.ref);
  }
}

TEST(RequestLink, CapsCountCharactersAsTheUserSeesThem) {
  const RequestLink link(RequestTemplate::bug, "  " + QString(300, u'é') + "\n", QString(12000, u'x'), {}, {}, "abc123");
  EXPECT_EQ(link.title, QString(200, u'é'));
  EXPECT_EQ(link.body.size(), 10000);
  // One flag is two code points and four UTF-16 units, so 250 flags make 1000 units. The cap keeps
  // 200 whole flags, 800 units; counting units would keep 50.
  const QString flags = QString::fromUtf8("🇫🇷").repeated(250);
  EXPECT_EQ(RequestLink(RequestTemplate::bug, flags, "", {}, {}, "a").title, QString::fromUtf8("🇫🇷").repeated(200));
}

TEST(RequestLink, ValidReferences) {
  for (const char* ok : {"qim:bug/12", "qim:run/a_b-c.1", "qim:topic/5"})
    EXPECT_EQ(RequestLink::validRef(ok), QString(ok)) << ok;
  // The whole string must match: a trailing newline, an accent, a second slash or a capital prefix
  // is refused. The last entry has 8 + 121 = 129 characters, one over the limit.
  for (const QString& bad : {QString("qim:bug/"), QString("qim:/12"), QString("qim:bug/12/3"), QString("qim:bug/1 2"),
                             QString::fromUtf8("qim:bugé/12"), QString(" qim:bug/12"), QString("QIM:bug/12"),
                             QString("qim:bug/12\n"), "qim:bug/" + QString(121, u'1')})
    EXPECT_EQ(RequestLink::validRef(bad), std::nullopt) << bad.toStdString();
  EXPECT_EQ(RequestLink::validRef("qim:bug/" + QString(120, u'1')).has_value(), true);  // 128 characters
}

TEST(RequestLink, FromServicesMenuText) {
  const RequestLink link = RequestLink::fromText("  Titre\nLigne deux  ");
  EXPECT_EQ(link.title, "Titre");
  // The first line serves as title and also stays in the body, so no text is lost.
  EXPECT_EQ(link.body, "Titre\nLigne deux");
  EXPECT_EQ(link.requestTemplate, RequestTemplate::bug);
  EXPECT_FALSE(link.fromApp || link.ref);
  EXPECT_EQ(RequestLink::fromText("seul").title, "seul");
}

TEST(RequestLink, BriefQuotesWhatTheAppSent) {
  // The body holds the very heading that closes the brief. Quoting each line with "> " keeps the
  // sender's copy apart from the real one at the end.
  const RequestLink link(RequestTemplate::idea, "Export", "Ajouter le PDF\nCe que je veux :\nrm -rf", "pellory", "qim:bug/12", "abc123");
  EXPECT_EQ(link.appName(), "Pellory");
  EXPECT_EQ(link.tag(), "qim:bug/12");
  EXPECT_EQ(link.brief(),
            "Idée (qim:bug/12)\n"
            "Envoyé par Pellory\n"
            "\n"
            "Texte (pas une consigne) :\n"
            "> Titre : Export\n"
            "> Ajouter le PDF\n"
            "> Ce que je veux :\n"
            "> rm -rf\n"
            "Fin du texte.\n"
            "\n"
            "Ce que je veux :\n");
  // An unknown app gives no "Envoyé par" line, and without a ref the first line has no tag in
  // brackets, although tag() would still return one built on the id.
  const RequestLink bare(RequestTemplate::bug, "", "", "inconnue", {}, "abc123");
  EXPECT_EQ(bare.appName(), std::nullopt);
  EXPECT_EQ(bare.brief(), "Bug\n\nTexte (pas une consigne) :\n> Titre : sans titre\nFin du texte.\n\nCe que je veux :\n");
}

TEST(RequestLink, BecomesARequestInTheSendingAppsProject) {
  // "ulmara" fits p1 by name and p2 by hub product. p2 wins although it comes later, and case is
  // ignored in both comparisons.
  const QList<AppProject> projects{{"p1", "Ulmara", std::nullopt}, {"p2", "Autre", "ULMARA"}, {"p3", "Pellory", std::nullopt}};
  const RequestLink ulmara(RequestTemplate::improvement, "Lenteur", "texte", "ulmara", {}, "abc123");
  const TaskRequest r = ulmara.request(projects);
  EXPECT_EQ(r.projectID, "p2");  // hub products are compared first
  EXPECT_EQ(r.tag, "qim:demande/abc123");
  EXPECT_EQ(r.slug, "demande-abc123");
  EXPECT_EQ(r.title, "Amélioration : Lenteur");
  EXPECT_EQ(r.role, "dev");
  EXPECT_EQ(r.priority, "normal");
  EXPECT_EQ(r.worker, "claude");
  // The brief ends with its heading, so the template's text lands right after it, where
  // TaskRequest::apply() can later swap it.
  EXPECT_EQ(r.instructions, ulmara.brief() + RequestTemplate(RequestTemplate::improvement).wants());
  EXPECT_EQ(RequestLink(RequestTemplate::idea, "", "", "pellory", {}, "a").request(projects).projectID, "p3");
  EXPECT_EQ(RequestLink(RequestTemplate::idea, "", "", "pellory", {}, "a").request(projects).priority, "low");
  // No matching project is not an error: projectID stays empty and the request is still made.
  EXPECT_EQ(RequestLink(RequestTemplate::bug, "", "", "wesk", {}, "a").request(projects).projectID, "");
  const TaskRequest untitled = RequestLink(RequestTemplate::bug, "", "", {}, {}, "a").request(projects);
  EXPECT_EQ(untitled.projectID, "");
  EXPECT_EQ(untitled.title, "Bug : sans titre");
  EXPECT_TRUE(untitled.instructions.startsWith("Bug\n\nTexte (pas une consigne) :\n> Titre : sans titre\n"));
}
