#pragma once
// The weekly report's model: one load gathers what the report of this week or of the previous
// one needs (Orvo's projects, runs, timings, costs and families, the products' published
// versions, the hub's bugs and their roadmap cards); the report is computed on every read; three
// exports (Markdown, a one-page PDF of the printable page, a note in the notes app, or the
// clipboard without it). "weekly.lastSeen" holds the week of the last report opened.
#include "app/services/HubServices.h"
#include "core/base/Calendar.h"
#include "core/base/Defaults.h"
#include "core/base/Http.h"
#include "core/insights/Weekly.h"
#include "core/orvo/PeskClient.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QPaintDevice;
class QWidget;

namespace veldin {

class TessaretSession;

class WeeklyModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(WeeklyModel)
 public:
  static constexpr auto lastSeenKey = "weekly.lastSeen";

  struct Services {
    Defaults defaults = Defaults::standard();
    std::function<PeskClient()> client{};  // PeskClient::local by default
    std::function<QDateTime()> clock{};
    std::function<Calendar()> calendar{};
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
    // The save panel: a proposed name and a file-type filter; the chosen path, none when
    // cancelled. A file dialog by default.
    std::function<std::optional<QString>(const QString& name, const QString& filter)> ask{};
    std::function<bool(const QUrl&)> open{};     // required: the window's opener
    std::function<void(const QString&)> copy{};  // the clipboard by default
    QString syncFile{};                          // the notes app's sync file by default
  };

  explicit WeeklyModel(Services services, QObject* parent = nullptr);
  ~WeeklyModel() override;

  bool previous() const { return previous_; }
  void setPrevious(bool previous);
  const std::optional<WeeklyInput>& input() const { return input_; }
  const std::optional<QString>& error() const { return error_; }
  const std::optional<QString>& notice() const { return notice_; }
  const std::optional<QString>& lastSeen() const { return lastSeen_; }
  void setLastSeen(const QString& week);
  // The report of the chosen week from the last complete load; none before one.
  std::optional<WeeklyReport> report() const;
  QTimeZone zone() const;

  // The whole refresh. Of overlapping loads the one started last wins; a load left behind, or
  // whose model went, stores nothing.
  QCoro::Task<void> load();
  // The hub's bugs of every status and product; none when signed out or when the hub fails.
  static QCoro::Task<std::optional<QList<Bug>>> bugs(TessaretSession* session, std::shared_ptr<SecretStore> secrets,
                                                     SendFunction send);

  void saveMarkdown(const WeeklyReport& report);
  void savePDF(const WeeklyReport& report);
  void sendToTessaret(const WeeklyReport& report);

 signals:
  void previousChanged();
  void inputChanged();
  void errorChanged();
  void noticeChanged();
  void lastSeenChanged();

 private:
  void setError(std::optional<QString> error);
  void setNotice(std::optional<QString> notice);

  Services services_;
  bool previous_ = true;
  std::optional<WeeklyInput> input_;
  std::optional<QString> error_;
  std::optional<QString> notice_;
  std::optional<QString> lastSeen_;
  quint64 generation_ = 0;
};

// Files the weekly report writes: whole or not at all, readable by the user alone.
namespace WeeklyFiles {
// Fills a temporary file beside `path` and puts it in place only when `fill` succeeds; the file
// there before stays otherwise. The error text, none on success.
std::optional<QString> replace(const QString& path, const std::function<bool(QIODevice*)>& fill);
// Paints the printable page of the report on the device `target` gives for the page's size in
// points (612 wide, as tall as the page); false when painting could not start or end. The PDF
// is drawn so, and so is a picture of it.
bool paintPage(const WeeklyReport& report, const QTimeZone& zone,
               const std::function<QPaintDevice*(QSize points)>& target);
// The printable page of the report as one PDF page 612 points wide and as tall as the page.
bool writePDF(const WeeklyReport& report, const QTimeZone& zone, QIODevice* device);
// The note's path inside the folder, or none when the name would leave it.
std::optional<QString> inside(const QString& folder, const QString& name);
}  // namespace WeeklyFiles

}  // namespace veldin
