#pragma once
// "Dans Tessaret" on a product's page: the version the forum publishes, its download and
// documentation pages, and the open bugs, ideas and questions, each opening as a report sheet.
// Without a signed-in hub session it invites the user to connect.
#include "app/hub/ReportView.h"
#include "core/hub/Community.h"
#include "core/orvo/models/Projects.h"

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace veldin {

namespace HubSection {
// The version and "du " with the date's first ten characters, or "aucune".
QString published(const CommunitySpace& space);
// The link when the text makes a web address.
std::optional<QUrl> link(const std::optional<QString>& text);
inline constexpr int maxTopics = 15;
}  // namespace HubSection

class TessaretSection final : public QGroupBox {
  Q_OBJECT
 public:
  TessaretSection(Project project, ReportView::Services services, QWidget* parent = nullptr);

  void setProject(const Project& project);
  const std::optional<CommunitySpace>& space() const { return space_; }
  const QList<CommunityTopic>& topics() const { return topics_; }
  const std::optional<QString>& note() const { return note_; }
  // Why the last read of the topics failed; none once one succeeds.
  const std::optional<QString>& topicsError() const { return topicsError_; }
  const std::optional<Report>& opened() const { return opened_; }
  QDialog* sheet() const { return sheet_; }
  int loads() const { return started_; }

  // Reads the product's forum space and its open topics; of overlapping loads, only the last
  // one started writes.
  QCoro::Task<void> load();

 signals:
  void changed();
  void loadEnded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fill();
  void open(const CommunityTopic& topic);
  void restart();

  Project project_;
  ReportView::Services services_;
  std::optional<CommunitySpace> space_;
  QList<CommunityTopic> topics_;
  std::optional<QString> note_;
  std::optional<QString> topicsError_;
  std::optional<Report> opened_;
  QPointer<QDialog> sheet_;
  QVBoxLayout* rows_ = nullptr;
  QString key_;
  int started_ = 0;
};

}  // namespace veldin
