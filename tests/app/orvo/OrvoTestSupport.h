#pragma once
// What the Orvo screen tests share: services pointing at a fake Orvo with a virtual sleeper that
// records each wait and returns at once, runs opened recorded, and snapshot paths.
#include "app/Snapshots.h"
#include "app/services/OrvoServices.h"
#include "core/insights/Timeline.h"
#include "support/FakeOrvo.h"
#include "support/Feeds.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace veldin::test {

struct OrvoHarness {
  FakeOrvo orvo;
  QTemporaryDir dir;
  std::shared_ptr<std::vector<qint64>> waits = std::make_shared<std::vector<qint64>>();
  std::shared_ptr<QStringList> opened = std::make_shared<QStringList>();
  std::shared_ptr<QList<QUrl>> links = std::make_shared<QList<QUrl>>();
  // Called after each recorded wait, with the number of waits so far.
  std::shared_ptr<std::function<void(int)>> onWait = std::make_shared<std::function<void(int)>>();
  bool noKey = false;

  OrvoServices services() {
    OrvoServices s;
    FakeOrvo* fake = &orvo;
    const bool* missing = &noKey;
    s.client = [fake, missing] {
      if (*missing) throw PeskError::noKey(QStringLiteral("/home/x/.config/pesk/api_key"));
      return fake->client();
    };
    auto w = waits;
    auto hook = onWait;
    s.sleep = [w, hook](std::chrono::milliseconds ms) -> QCoro::Task<void> {
      w->push_back(ms.count());
      if (*hook) (*hook)(int(w->size()));
      co_return;
    };
    s.defaults = Defaults::iniFile(dir.filePath(QStringLiteral("defaults.ini")));
    auto o = opened;
    s.openRun = [o](const QString& id) { o->append(id); };
    auto l = links;
    s.openLink = [l](const QUrl& url) { l->append(url); };
    return s;
  }
};

inline QByteArray jsonBytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The update host of the sample studio for its lifetime: Tobrin's and Pellory's feeds with their
// last versions; the setting that points the application at it is restored afterwards.
struct SampleFeeds {
  FakeHttpServer server;
  std::optional<QString> previous = Defaults::standard().string(Timeline::updateHostSetting);
  SampleFeeds() {
    server.listen();
    server.on("GET", "/tobrin/appcast.xml",
              FakeResponse::text(200,
                                 appcastFeed({{"1.3.2", "Tue, 03 Mar 2026 09:00:00 +0000"},
                                              {"1.3.1", "Thu, 12 Feb 2026 16:30:00 +0000"},
                                              {"1.3.0", "Mon, 26 Jan 2026 10:00:00 +0000"}}),
                                 "application/xml"));
    server.on("GET", "/pellory/appcast.xml",
              FakeResponse::text(200, appcastFeed({{"0.8.0", "Fri, 27 Feb 2026 11:00:00 +0000"}}), "application/xml"));
    Defaults::standard().setString(Timeline::updateHostSetting, server.baseUrl().toString() + "/");
  }
  ~SampleFeeds() {
    if (previous)
      Defaults::standard().setString(Timeline::updateHostSetting, *previous);
    else
      Defaults::standard().remove(Timeline::updateHostSetting);
  }
  SampleFeeds(const SampleFeeds&) = delete;
  SampleFeeds& operator=(const SampleFeeds&) = delete;
};

}  // namespace veldin::test

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

namespace veldin::test {

// The first visible-or-not child of `root` of type W whose accessible name is `name`.
template <typename W = QWidget>
W* byName(QWidget* root, const QString& name) {
  for (W* w : root->findChildren<W*>())
    if (w->accessibleName() == name) return w;
  return nullptr;
}

// A click on a check box's own indicator (a box stretched wide ignores clicks past its text).
inline void clickBox(QAbstractButton* box) {
  const int x = box->layoutDirection() == Qt::RightToLeft ? box->width() - 6 : 6;
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
}

}  // namespace veldin::test
