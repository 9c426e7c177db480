/*
 * Checks how a link's text is split into scheme, host and query items. Case is kept, a missing
 * part is nullopt rather than an empty string, and query items stay in the order written.
 */
#include "platform/ReceivedLink.h"

#include <gtest/gtest.h>

using namespace veldin;

TEST(ReceivedLink, SchemeAndHostAreReadAsWritten) {
  const struct {
    const char* text;
    std::optional<QString> scheme;
    std::optional<QString> host;
  } cases[] = {
      {"veldin://open?ref=qim:bug/1", QStringLiteral("veldin"), QStringLiteral("open")},
      {"Veldin://OPEN", QStringLiteral("Veldin"), QStringLiteral("OPEN")},
      {"qim:bug/12", QStringLiteral("qim"), std::nullopt},
      {"a+b.c-d://user@h:80/x", QStringLiteral("a+b.c-d"), QStringLiteral("h")},
      {"1abc://h", std::nullopt, std::nullopt},
      {":x", std::nullopt, std::nullopt},
      {"no scheme", std::nullopt, std::nullopt},
      {"veldin:///path", QStringLiteral("veldin"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(ReceivedLink::scheme(text), c.scheme);
    // A missing scheme and a missing host both leave the pair unset, so either one compares as a
    // nullopt host.
    const auto both = ReceivedLink::schemeAndHost(text);
    EXPECT_EQ(both ? std::optional(both->second) : std::nullopt, c.host);
  }
  EXPECT_FALSE(ReceivedLink::matches(QStringLiteral("Veldin://open"), QStringLiteral("veldin"),
                                     QStringLiteral("open")));
}

TEST(ReceivedLink, QueryItemsKeepOrderAndMissingValues) {
  const auto items = ReceivedLink::queryItems(QStringLiteral("x://h?a=1&ref&ref=qim%3Ab%2F1"));
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[1].second, std::nullopt);
  EXPECT_EQ(items[2].second, QStringLiteral("qim:b/1"));
  // The first "ref" decides even though it has no value: the lookup does not go on to the later
  // "ref=qim%3Ab%2F1".
  EXPECT_EQ(ReceivedLink::firstValue(items, QStringLiteral("ref")), std::nullopt);
  EXPECT_EQ(ReceivedLink::firstValue(items, QStringLiteral("a")), QStringLiteral("1"));
}
