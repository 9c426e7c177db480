/*
 * Checks how versions and publication dates are read from an update feed's text. appcastVersions
 * gives one entry per item that names a version, up to a limit, with a date when a valid one is
 * present. appcastDates gathers the valid dates of the items alone, whether or not they name a
 * version. Element text is trimmed but otherwise kept raw, with entities and CDATA not decoded.
 */
#include "core/dashboard/Dashboard.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

// Expected dates are written in UTC; QDateTime equality compares instants, so the offset used in
// the feed does not matter.
QDateTime utc(int y, int mo, int d, int h, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// A feed as the studio's update host writes it, with a channel-level date.
const QString feed = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="https://updates.qimco.app/xml-namespaces/update">
  <channel>
    <title>Wesk 9.9</title>
    <pubDate>Tue, 04 Jun 2024 09:00:00 +0000</pubDate>
    <item>
      <title>Version 1.3</title>
      <sparkle:shortVersionString> 1.3 </sparkle:shortVersionString>
      <sparkle:version>130</sparkle:version>
      <pubDate>Mon, 03 Jun 2024 10:00:00 +0200</pubDate>
    </item>
    <item>
      <title>Version 1.2</title>
      <sparkle:version>120</sparkle:version>
      <pubDate>
Sun, 02 Jun 2024 10:00:00 -0130</pubDate>
    </item>
    <item>
      <title>  Version 1.1 &amp; co  </title>
    </item>
    <item>
      <sparkle:shortVersionString></sparkle:shortVersionString>
      <sparkle:version>100</sparkle:version>
      <title>skipped</title>
      <pubDate>Sat, 01 Jun 2024 10:00:00 +0000</pubDate>
    </item>
    <item>
      <sparkle:shortVersionString><![CDATA[0.9]]></sparkle:shortVersionString>
      <pubDate>Fri, 31 May 2024 10:00:00</pubDate>
    </item>
  </channel>
</rss>)");

}  // namespace

TEST(AppcastFeed, VersionsFollowTheElementOrderAndKeepRawText) {
  // The short version wins over the version, and the version over the title, wherever they stand
  // in the item: the first gives 1.3 though its title comes first. An empty short version does not
  // fall through to the 100 beside it. For the second date, 10:00 at -0130 is 11:30 UTC.
  const QList<AppcastVersion> expected = {
      {QStringLiteral("1.3"), utc(2024, 6, 3, 8)},
      {QStringLiteral("120"), utc(2024, 6, 2, 11, 30)},  // a line break before the date trims
      {QStringLiteral("Version 1.1 &amp; co"), std::nullopt},
      // the empty short version skips its item, and CDATA stays as written; no zone: no date
      {QStringLiteral("<![CDATA[0.9]]>"), std::nullopt},
  };
  EXPECT_EQ(Dashboard::appcastVersions(feed, 100), expected);
  // The limit keeps the first entries in feed order; zero or a negative limit gives none.
  EXPECT_EQ(Dashboard::appcastVersions(feed, 1), expected.mid(0, 1));
  EXPECT_TRUE(Dashboard::appcastVersions(feed, 0).isEmpty());
  EXPECT_TRUE(Dashboard::appcastVersions(feed, -1).isEmpty());
}

TEST(AppcastFeed, DatesTakeOneDatePerItemAndNotTheChannelDate) {
  // The item skipped for its empty short version still gives its date, 1 June. The channel's 4
  // June is left out, and so are the item without a date and the one whose date has no zone.
  const QList<QDateTime> expected = {utc(2024, 6, 3, 8), utc(2024, 6, 2, 11, 30),
                                     utc(2024, 6, 1, 10)};
  EXPECT_EQ(Dashboard::appcastDates(feed), expected);
}

TEST(AppcastFeed, OnlyPlainElementsAreFound) {
  const QString text = QStringLiteral(
      "<item><enclosure sparkle:shortVersionString=\"2.0\" url=\"x\"/>"
      "<title lang=\"fr\">2.0</title><pubDate>Mon, 03 Jun 2024 10:00:00 +0200</pubDate></item>"
      "<item><sparkle:version>3.0</sparkle:version></item>");
  // An element written with attributes is not matched, so the first item has no version and gives
  // no entry, while its plain pubDate still counts below.
  EXPECT_EQ(Dashboard::appcastVersions(text, 10),
            (QList<AppcastVersion>{{QStringLiteral("3.0"), std::nullopt}}));
  EXPECT_EQ(Dashboard::appcastDates(text), QList<QDateTime>{utc(2024, 6, 3, 8)});
}

TEST(AppcastFeed, TextsWithoutItemsGiveNothing) {
  // The second text has a title and a valid date, but outside any item, so neither is picked up.
  for (const QString& text : {QString(), QStringLiteral("<rss><channel><title>1.0</title>"
                                                        "<pubDate>Mon, 03 Jun 2024 10:00:00 "
                                                        "+0200</pubDate></channel></rss>"),
                              QStringLiteral("not a feed at all")}) {
    EXPECT_TRUE(Dashboard::appcastVersions(text, 10).isEmpty());
    EXPECT_TRUE(Dashboard::appcastDates(text).isEmpty());
  }
}

TEST(AppcastFeed, PublicationDatesHaveExactlyTheFeedShape) {
  // The offset is subtracted to get UTC and may cross a year: 23:30 at -0100 on 31 December is
  // 00:30 on 1 January.
  const struct {
    QString text;
    std::optional<QDateTime> date;
  } cases[] = {
      {QStringLiteral("Mon, 03 Jun 2024 10:00:00 +0200"), utc(2024, 6, 3, 8)},
      {QStringLiteral("Wed, 31 Dec 2025 23:30:00 -0100"), utc(2026, 1, 1, 0, 30)},
      {QStringLiteral("03 Jun 2024 10:00:00 +0200"), std::nullopt},   // no weekday
      {QStringLiteral("Mon, 03 Jun 2024 10:00:00"), std::nullopt},     // no zone
      {QStringLiteral("Mon, 03 Jun 2024 10:00:00 GMT"), std::nullopt},  // a zone name
      {QStringLiteral("Mon, 3 Jun 2024 10:00:00 +0200"), std::nullopt},  // one-digit day
      {QStringLiteral("lun., 03 juin 2024 10:00:00 +0200"), std::nullopt},
      {QStringLiteral("Mon, 31 Jun 2024 10:00:00 +0200"), std::nullopt},  // no such day
      {QStringLiteral("Mon, 03 Jun 2024 25:00:00 +0200"), std::nullopt},
      {QStringLiteral("Mon, 03 Jun 2024 10:00 +0200"), std::nullopt},
      {QStringLiteral("Mon, 03 Jun 2024 10:00:00 +02:00"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const QString item = QStringLiteral("<item><title>1</title><pubDate>") + c.text +
                         QStringLiteral("</pubDate></item>");
    const auto versions = Dashboard::appcastVersions(item, 1);
    // A bad date does not cost the item its entry. The check is fatal because the next line reads
    // the first element.
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions[0].date, c.date);
    // Here a refused date leaves no entry at all, whereas the version list keeps the item with an
    // empty date.
    EXPECT_EQ(Dashboard::appcastDates(item).size(), c.date ? 1 : 0);
  }
}

TEST(AppcastFeed, VersionsCompareAndHashOverBothFields) {
  const AppcastVersion a{QStringLiteral("1.0"), std::nullopt};
  const AppcastVersion b{QStringLiteral("1.0"), utc(2024, 1, 1, 0)};
  EXPECT_NE(a, b);
  EXPECT_EQ(b, (AppcastVersion{QStringLiteral("1.0"), utc(2024, 1, 1, 0)}));
  // The second b is dropped as a duplicate, which needs equal values to hash alike; a stays
  // because it differs in its date.
  QSet<AppcastVersion> set{a, b, b};
  EXPECT_EQ(set.size(), 2);
}
