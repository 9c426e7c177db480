#pragma once
// Orvo's monthly cost reports and the lookups of one project's, one family's or one project
// tree's costs. Row totals and model costs are in euros; only the per-tool split is in dollars.
#include "core/base/Json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace veldin {

// One cost row: a project, a family or the month's total.
struct ProjectCost {
  struct Tokens {
    qint64 total = 0;

    friend bool operator==(const Tokens&, const Tokens&) = default;
    static Tokens decode(const JsonValue& v);
  };

  struct Source {
    double estUSD = 0;

    friend bool operator==(const Source&, const Source&) = default;
    static Source decode(const JsonValue& v);
  };

  QString projectID{};
  QString name{};
  Tokens tokens{};
  double estEUR = 0;
  double hours = 0;
  std::optional<QString> family{};
  std::optional<QString> familyName{};
  std::optional<QMap<QString, Source>> sources{};  // tool name → dollars

  friend bool operator==(const ProjectCost&, const ProjectCost&) = default;
  static ProjectCost decode(const JsonValue& v);
};

// One month of costs.
struct CostReport {
  struct ModelCost {
    QString model{};
    double estEUR = 0;

    friend bool operator==(const ModelCost&, const ModelCost&) = default;
    static ModelCost decode(const JsonValue& v);
  };

  QString month{};
  ProjectCost total{};
  QList<ProjectCost> projects{};
  std::optional<QList<ProjectCost>> families{};  // the family's slug is the row's `family`
  std::optional<double> usdEUR{};  // euros per dollar
  std::optional<QList<ModelCost>> byModel{};

  friend bool operator==(const CostReport&, const CostReport&) = default;
  static CostReport decode(const JsonValue& v);

  // The project's own row: the first whose identifier matches.
  std::optional<ProjectCost> cost(const QString& projectID) const;
  // The family's row: the first whose `family` is the slug.
  std::optional<ProjectCost> familyCost(const QString& slug) const;
  // The project's row summed with the rows of the projects below it (`tree`: a project's
  // identifier → every identifier below it). The result always carries `projectID`; each row
  // counts once, however often the tree names it.
  std::optional<ProjectCost> cost(const QString& projectID,
                                  const QMap<QString, QStringList>& tree) const;
};

}  // namespace veldin
