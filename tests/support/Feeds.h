#pragma once
// Update feeds as the update host serves them, for the fakes that stand in for it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace veldin::test {

// An update feed as the update host serves it: one item per version, newest first, each
// published on the date given.
inline QByteArray appcastFeed(const QList<QPair<QString, QString>>& versionsAndDates) {
  QString items;
  for (const auto& [version, date] : versionsAndDates)
    items += QStringLiteral(R"(<item><title>%1</title><pubDate>%2</pubDate><enclosure url="https://x/y.zip" sparkle:version="%1" sparkle:shortVersionString="%1"/></item>
)").arg(version, date);
  return (QStringLiteral(R"(<?xml version="1.0"?><rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
)") + items + QStringLiteral("</channel></rss>")).toUtf8();
}

}  // namespace veldin::test
