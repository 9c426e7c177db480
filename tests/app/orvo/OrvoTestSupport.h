#pragma once
// What the Orvo screen tests share: services pointing at a fake Orvo with a virtual sleeper that
// records each wait and returns at once, runs opened recorded, and snapshot paths.
#include "app/Snapshots.h"
#include "app/services/OrvoServices.h"
#include "support/FakeOrvo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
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
