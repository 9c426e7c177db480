#pragma once
// The release timeline of the studio's family apps: the apps whose update feeds are read, and
// the fetch of one feed.
#include "core/base/Http.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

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

}  // namespace Timeline

}  // namespace veldin
