/*
 * Fetches the update feeds of a fixed table of apps, joins each listed version with its changelog
 * section, and renders one ISO week of the result as French Markdown. The data passes through two
 * maps keyed by product slug, one from feeds and one from changelogs, into build, whose list
 * weekNotes then filters and groups by app. The table in apps drives each of these stages, so a
 * slug missing from it is neither fetched, built nor printed. A feed or changelog that cannot be
 * read becomes a missing map entry, and the remaining apps go through unchanged.
 */
#include "core/insights/Timeline.h"

#include "core/base/Async.h"
#include "core/base/Files.h"
#include "core/base/Fr.h"
#include "core/dashboard/Dashboard.h"
#include "core/hub/Tessaret.h"
#include "core/insights/Weekly.h"
#include "core/orvo/Paths.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <chrono>

namespace veldin::Timeline {

const QList<App>& apps() {
  static const QList<App> list = {
      {QStringLiteral("tobrin"), QStringLiteral("Tobrin")},
      {QStringLiteral("wesk"), QStringLiteral("Wesk")},
      {QStringLiteral("veldin"), QStringLiteral("Veldin")},
      {QStringLiteral("ulmara"), QStringLiteral("Ulmara")},
      {QStringLiteral("pellory"), QStringLiteral("Pellory")},
      {QStringLiteral("zarni"), QStringLiteral("Zarni")},
      {QStringLiteral("dorvik"), QStringLiteral("Dorvik")},
      {QStringLiteral("brommel"), QStringLiteral("Brommel")},
  };
  return list;
}

QUrl updateHost() {
  QUrl host = TessaretAPI::configuredBase(updateHostSetting,
                                          QUrl(QStringLiteral("https://updates.qimco.app")));
  // The feeds lie below the host's root.
  host.setPath(QStringLiteral("/"));
  return host;
}

// The parameters are taken by value because the coroutine outlives the call: a reference could
// dangle once the first co_await suspends.
QCoro::Task<std::optional<QString>> appcast(QString product, std::shared_ptr<HttpSession> session,
                                            std::shared_ptr<CancelToken> cancel) {
  // The slug is one path segment: a slug holding "/" or ".." cannot reach another feed.
  const QUrl url = Http::appendPath(updateHost(), {product, QStringLiteral("appcast.xml")});
  // An invalid address or a null session ends here, before any request is built.
  if (!url.isValid() || !session) co_return std::nullopt;
  HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(5);
  request.maxBody = maxFeedBytes;
  request.cancel = std::move(cancel);
  // The send reports a transport failure or a cancellation by throwing; both become the same empty
  // result as a bad status, so the caller has one case to test.
  try {
    const HttpResult result = co_await session->send(std::move(request));
    if (!result.isHttp || result.status != 200) co_return std::nullopt;
    co_return QString::fromUtf8(result.body);
  } catch (const TransportError&) {
    co_return std::nullopt;
  } catch (const Cancelled&) {
    co_return std::nullopt;
  }
}

namespace {

using Fetched = std::pair<QString, QList<AppcastVersion>>;

// The slug travels with its versions because the results arrive in the order the fetches end, not
// in table order. A feed that gave no text yields an empty list, which feeds then leaves out.
QCoro::Task<Fetched> fetchVersions(QString product, std::shared_ptr<HttpSession> session) {
  const std::optional<QString> text = co_await appcast(product, std::move(session));
  co_return Fetched{product, text ? Dashboard::appcastVersions(*text, std::numeric_limits<qsizetype>::max()) : QList<AppcastVersion>{}};
}

}  // namespace

QCoro::Task<Feeds> feeds(std::shared_ptr<HttpSession> session) {
  Async::Group group;
  std::vector<QCoro::Task<Fetched>> tasks;
  for (const App& app : apps()) tasks.push_back(fetchVersions(app.product, session));
  Feeds out;
  try {
    // The co_await finishes before the first pass of the loop, so a gathering that throws leaves
    // the map empty, not half filled.
    for (auto& [product, versions] : co_await group.inOrderOfEnding(std::move(tasks)))
      if (!versions.isEmpty()) out.insert(product, versions);
  } catch (...) {
    // The fetches never throw; a cancelled gathering simply has no feeds.
  }
  co_return out;
}

std::optional<QString> readChangelog(const QString& product) {
  return Files::readUtf8(Changelog::path(product));
}

Changelogs changelogs(const ChangelogReader& read) {
  Changelogs out;
  for (const App& app : apps())
    if (auto text = read(app.product)) out.insert(app.product, *text);
  return out;
}

QList<TimelineRelease> build(const Feeds& feeds, const Changelogs& changelogs) {
  QList<TimelineRelease> out;
  for (const App& app : apps()) {
    // Looked up once per app, since the changelog is the same for each of its versions. Without
    // one, the notes stay unset.
    const auto changelog = changelogs.constFind(app.product);
    for (const AppcastVersion& v : feeds.value(app.product)) {
      TimelineRelease release{app.product, app.name, v.version, v.date, std::nullopt};
      if (changelog != changelogs.constEnd())
        release.notes = Changelog::entry(*changelog, v.version);
      out.append(std::move(release));
    }
  }
  // Two undated releases compare as equal, and a dated one precedes an undated one, which keeps
  // the ordering strict. With 3 May, no date and 7 May, the result is 7 May, 3 May, no date. The
  // stable sort leaves ties in table and feed order.
  std::stable_sort(out.begin(), out.end(), [](const TimelineRelease& a, const TimelineRelease& b) {
    if (!a.date || !b.date) return a.date.has_value() && !b.date.has_value();
    return *a.date > *b.date;
  });
  return out;
}

QString day(const QDateTime& date, const Calendar& calendar) {
  return Fr::day(date, calendar.timeZone);
}

QString weekNotes(const QList<TimelineRelease>& releases, const QDateTime& now,
                  const Calendar& calendar) {
  // The weekly report's ISO week, [start, end): a release at the next Monday 00:00 belongs to
  // the next week, not to both.
  const WeeklyReport::Week bounds = WeeklyReport::weekOf(now, false, calendar);
  const QDateTime& start = bounds.start;
  const QDateTime& end = bounds.end;
  QList<TimelineRelease> week;
  for (const TimelineRelease& r : releases)
    if (bounds.contains(r.date)) week.append(r);

  QStringList lines = {QStringLiteral("# Notes de version de la semaine"), QString(),
                       QStringLiteral("Du ") + day(start, calendar) + QStringLiteral(" au ") +
                           day(end.addSecs(-1), calendar) + u'.',
                       QString()};
  if (week.isEmpty()) {
    lines.append(QStringLiteral("Aucune version publiée cette semaine."));
    return lines.join(u'\n') + u'\n';
  }
  // Walking the app table groups the releases by app, while each group keeps the order of the list
  // passed in. The heading waits for the first match, so an app with no release this week gets
  // none.
  for (const App& app : apps()) {
    bool headed = false;
    for (const TimelineRelease& r : week) {
      if (r.product != app.product) continue;
      if (!headed) {
        lines << QStringLiteral("## ") + app.name << QString();
        headed = true;
      }
      // Reading the date without a test relies on the week filter above having let through dated
      // releases only.
      lines << QStringLiteral("### ") + r.version + QStringLiteral(" · ") + day(*r.date, calendar)
            << r.notes.value_or(QStringLiteral("Pas de notes dans le CHANGELOG.")) << QString();
    }
  }
  // Each entry ends with a blank line; trimming drops the last one so that the text ends in
  // exactly one line break.
  return lines.join(u'\n').trimmed() + u'\n';
}

}  // namespace veldin::Timeline
