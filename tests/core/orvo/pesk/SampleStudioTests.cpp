// Every read against the fake Orvo's sample studio: the endpoints and the fake speak alike.
#include "EndpointCases.h"

using namespace veldin;
using namespace veldin::test;

// The instant the sample is built around is also passed to the dated reads, so the last fourteen
// days, the attention list and the current month all fall where the sample has its data.
TEST_F(EndpointTest, TheSampleStudioReadsThroughEveryEndpoint) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  orvo.serveSample(SampleStudio::make(now));

  const QList<Project> projects = await(Pesk::projects(client));
  // Stops here on an empty list, because projects[0] is read below.
  ASSERT_FALSE(projects.isEmpty());
  EXPECT_FALSE(await(Pesk::families(client)).isEmpty());
  EXPECT_EQ(await(Pesk::project(client, projects[0].id)).project.id, projects[0].id);
  EXPECT_NO_THROW(await(Pesk::runs(client, now.addDays(-14))));
  EXPECT_NO_THROW(await(Pesk::attention(client, now)));
  EXPECT_NO_THROW(await(Pesk::scheduledTasks(client)));
  EXPECT_NO_THROW(await(Pesk::takenRefs(client)));
  const ReleasesState releases = await(Pesk::releases(client));
  EXPECT_EQ(releases.kind, ReleasesState::Kind::products);
  // The kind is checked first: the items only count as products when the answer was read in that
  // form.
  EXPECT_GE(releases.items.size(), 8);
  EXPECT_NO_THROW(await(Pesk::costs(client, Products::month(now, Calendar::paris()), std::nullopt)));
  EXPECT_NO_THROW(await(Pesk::timings(client, 5000)));
  EXPECT_TRUE(await(Pesk::runningRenders(client)).has_value());
  EXPECT_NO_THROW(await(Pesk::notifySettings(client)));
}
