#pragma once
// The release timeline of the studio's family apps: the apps whose update feeds are read, and
// the fetch of one feed.
#include "core/base/Calendar.h"
#include "core/base/Http.h"
#include "core/dashboard/Appcast.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

// One published version of one family app.
struct TimelineRelease {
  QString product{};
  QString app{};
  QString version{};
  std::optional<QDateTime> date{};
  std::optional<QString> notes{};  // the app's CHANGELOG.md section for this version

  friend bool operator==(const TimelineRelease&, const TimelineRelease&) = default;
  // "<product>/<version>"; not unique when a feed lists a version twice.
  QString id() const { return product + u'/' + version; }
};

namespace Timeline {

// One family app: its product slug (its feed on the update host and its folder in the sites
// folder) and its display name.
struct App {
  QString product{};
  QString name{};

  friend bool operator==(const App&, const App&) = default;
};

// The family apps, in the order of fetching, building and grouping.
const QList<App>& apps();

// User default (text) of the update-feed reader: the update host's address. Taken when it is an
// https address with a bare host (or http on this machine's loopback); the built-in address
// otherwise.
inline const QString updateHostSetting = QStringLiteral("timeline.updateHost");

// The update host's base address, ending in "/": the "timeline.updateHost" user default when it
// is taken, the built-in address otherwise. Read afresh at each call.
QUrl updateHost();

// The text of a product's update feed ("<update host>/<product>/appcast.xml"), read with a
// 5-second time-out; nothing when no address can be formed, the transport fails or the status
// is anything but 200, or the body passes `maxFeedBytes`. The request carries no key. Invalid
// UTF-8 is replaced, never refused. A cancelled `cancel` aborts the read, which then gives
// nothing. Never throws.
QCoro::Task<std::optional<QString>> appcast(QString product, std::shared_ptr<HttpSession> session,
                                            std::shared_ptr<CancelToken> cancel = {});

// The largest feed read: 8 MiB.
inline constexpr qint64 maxFeedBytes = 8 * 1024 * 1024;

// Product slug → the versions its feed lists, in feed order; only feeds that gave a version.
using Feeds = QMap<QString, QList<AppcastVersion>>;
// Product slug → the text of its CHANGELOG.md.
using Changelogs = QMap<QString, QString>;
using ChangelogReader = std::function<std::optional<QString>(const QString& product)>;

// Every app's feed, all eight fetched at once. A feed that fails, times out or lists nothing
// gives no entry; the others are unaffected. Never throws.
QCoro::Task<Feeds> feeds(std::shared_ptr<HttpSession> session);

// The product's CHANGELOG.md in the sites folder, as strict UTF-8; nothing when it is missing,
// unreadable, too large or not valid UTF-8.
std::optional<QString> readChangelog(const QString& product);
// Each app's changelog through `read` (an empty text counts). Blocks with the default reader.
Changelogs changelogs(const ChangelogReader& read = readChangelog);

// One release per feed version, each with its changelog section; dated releases first, newest
// first, then the undated ones, in table and feed order.
QList<TimelineRelease> build(const Feeds& feeds, const Changelogs& changelogs);

// "5 janv. 2026", in the calendar's time zone.
QString day(const QDateTime& date, const Calendar& calendar);

// The Markdown of the ISO week holding `now`: each app's releases of the week (from its Monday
// 00:00 up to, not including, the next Monday 00:00) with their notes.
QString weekNotes(const QList<TimelineRelease>& releases, const QDateTime& now,
                  const Calendar& calendar);

}  // namespace Timeline

}  // namespace veldin
