/*
 * Turns phone reports into hub writes and checks what the hub receives, then checks the roadmap's
 * product list and progress figures. The report tests look at the JSON body and the title rule on
 * their own first, then send reports through a FakeHub and compare the recorded requests with a
 * key and body worked out from the same report. The roadmap tests need no server.
 */
#include "core/hub/Phone.h"
#include "core/hub/TessaretEndpoints.h"
#include "core/reports/Roadmap.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using TessaretAPI::WriteAnswer;

TEST(PhoneReport, BodyTrimsCutsAndFallsBackToTheTitle) {
  // The blank description falls back to the title. Of the 250 letters the subject keeps 200, while
  // the fallback description keeps them all.
  const PhoneReport long_{QString(250, 'a'), " \n", "ulmara", false};
  const QJsonObject body = long_.body();
  EXPECT_EQ(body["subject"].toString(), QString(200, 'a'));
  EXPECT_EQ(body["description"].toString(), QString(250, 'a'));
  EXPECT_EQ(body["url"].toString(), "https://" + Roadmap::trackerKey("ulmara") + "/");
  EXPECT_EQ(body["category"].toString(), "bug");
  EXPECT_EQ(body["severity"].toString(), "medium");
  EXPECT_EQ(body["device"].toString(), "iPhone");
  EXPECT_EQ(body.size(), 6);
  EXPECT_EQ(PhoneReport({"t", " détail \n", "Ulmara", true}).body()["description"].toString(), QString::fromUtf8("détail"));
  EXPECT_EQ(PhoneReport({"t", "", "Ulmara", true}).body()["category"].toString(), "idee");
  // The product's case must not change its address.
  EXPECT_EQ(PhoneReport({"t", "", "Ulmara", true}).body()["url"], PhoneReport({"t", "", "ulmara", true}).body()["url"]);
  EXPECT_EQ(PhoneReport({"t", "", "tessaret", true}).body()["url"].toString(),
            "https://" + TessaretAPI::base().host() + "/");
}

TEST(PhoneReport, OnlyATitleWithSomethingInItCanBeSent) {
  EXPECT_TRUE(PhoneReport({" a ", "", "wesk", false}).canSend());
  EXPECT_FALSE(PhoneReport({" \t ", "x", "wesk", false}).canSend());
  // A title of line breaks would send an empty subject.
  EXPECT_FALSE(PhoneReport({"\n\r\n", "x", "wesk", false}).canSend());
}

TEST(PhoneReport, CreationCarriesAKeyOfItsBody) {
  FakeHub fake;
  ASSERT_TRUE(fake.listening());
  fake.on("POST", TessaretAPI::Endpoints::bugs(), FakeHub::jsonApi(201, "{}"));
  const PhoneReport report{"Plantage", "Au lancement", "wesk", false};
  PhoneReport sameBody = report;
  // Only the case changes here, so body and key stay the same; the idea flag below changes the
  // category, and with it the key.
  sameBody.product = "Wesk";
  PhoneReport other = report;
  other.isIdea = true;
  for (const auto& r : {report, sameBody, other})
    EXPECT_EQ(await(TessaretAPI::create(r, "hub-token", fake.sender())), WriteAnswer::done());
  const auto seen = fake.requestsTo(TessaretAPI::Endpoints::bugs());
  ASSERT_EQ(seen.size(), 3);
  const QJsonObject body = report.body();
  // Parts are joined in order, so these stay sorted by field name.
  const QString key = TessaretAPI::actionKey(
      "phone-report", "category=bug", "description=Au lancement", "device=iPhone", "severity=medium",
      "subject=Plantage", "url=" + body["url"].toString());
  EXPECT_EQ(seen[0].header("Idempotency-Key"), key.toLatin1());
  EXPECT_EQ(seen[1].header("Idempotency-Key"), key.toLatin1());
  EXPECT_NE(seen[2].header("Idempotency-Key"), key.toLatin1());
  EXPECT_EQ(seen[0].body, json::sortedCompact(body));
}

TEST(PhoneRoadmap, ProductsAndProgress) {
  EXPECT_EQ(Roadmap::phoneProducts(),
            (QStringList{"brommel", "dorvik", "dunmere", "reskel", "pesk", "pellory", "quenor", "tessaret", "tobrin",
                         "tolvane", "ulmara", "veldin", "wesk", "zarni"}));
  // Without cards the share is 0, not a division by zero.
  EXPECT_EQ(Roadmap::progress({}), (Roadmap::Progress{0, 0, 0}));
  // A card without a lane still counts in the total: one done out of three.
  RoadmapCard done, now, none;
  done.lane = "done";
  now.lane = "now";
  const auto p = Roadmap::progress({done, now, none});
  EXPECT_EQ(p.done, 1);
  EXPECT_EQ(p.total, 3);
  EXPECT_DOUBLE_EQ(p.share, 1.0 / 3);
}
