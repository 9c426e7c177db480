#pragma once
// What the products tests share: the Orvo harness serving the sample studio, the sample's
// projects as JSON to script variants of them, and a model over both.
#include "app/products/ProductsModel.h"
#include "../orvo/OrvoTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace veldin::test {

struct ProductsHarness : OrvoHarness {
  QDateTime now = QDateTime(QDate(2026, 3, 12), QTime(9, 30), Qt::UTC);

  ProductsHarness() { orvo.serveSample(SampleStudio::make(now)); }

  std::unique_ptr<ProductsModel> model() {
    OrvoServices s = services();
    const QDateTime at = now;
    s.clock = [at] { return at; };
    return std::make_unique<ProductsModel>(s, Calendar::paris());
  }

  // The sample's projects, each changed by `edit` (which may drop it by returning an empty one).
  QByteArray projects(const std::function<QJsonObject(QJsonObject)>& edit = {}) const {
    QJsonArray out;
    for (const auto& v : orvo.sample().projects) {
      const QJsonObject o = edit ? edit(v.toObject()) : v.toObject();
      if (!o.isEmpty()) out.append(o);
    }
    return QJsonDocument(QJsonObject{{"projects", out}}).toJson(QJsonDocument::Compact);
  }
};

}  // namespace veldin::test
