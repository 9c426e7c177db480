#pragma once
// The security screen's model: the security watch's alerts, read off the main thread, the rerun
// of the watch in Orvo with its one-line notice, and the badge count of urgent alerts.
#include "core/insights/SecurityWatch.h"
#include "core/orvo/PeskClient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace veldin {

class SecurityModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SecurityModel)
 public:
  // Reads the alerts; called off the main thread. Kestrom's folder by default.
  using Reader = std::function<std::optional<QList<KestromAlert>>()>;
  using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  static inline const QString watchTask = QStringLiteral("kestrom-veille");
  static constexpr std::chrono::seconds noticeTime{6};

  struct Services {
    Reader read;
    // A fresh Orvo client from the key file; throws PeskError::noKey.
    std::function<PeskClient()> client;
    Sleep sleep;
  };

  explicit SecurityModel(Reader read = {}, QObject* parent = nullptr);
  explicit SecurityModel(Services services, QObject* parent = nullptr);
  ~SecurityModel() override;

  // Reads the alerts again. Of overlapping reads the one started last wins: an older read that
  // ends later stores nothing.
  QCoro::Task<void> load();
  // Asks Orvo to run the watch now; the notice tells how it went.
  QCoro::Task<void> rerun();

  const std::optional<QList<KestromAlert>>& alerts() const { return alerts_; }
  const std::optional<QString>& notice() const { return notice_; }
  void setNotice(std::optional<QString> notice);
  // Urgent alerts that carry no acknowledgement note.
  int urgent() const;
  int loads() const { return loads_; }

  // The notice bar came into view: the notice goes 6 seconds later (a newer notice does not
  // restart the time). Hidden: the notice goes at once.
  void noticeShown();
  void noticeHidden();

 signals:
  void alertsChanged();
  void noticeChanged();

 private:
  QCoro::Task<void> clearLater(quint64 generation);

  Services services_;
  std::optional<QList<KestromAlert>> alerts_;
  std::optional<QString> notice_;
  int loads_ = 0;
  quint64 loadGeneration_ = 0;
  quint64 barGeneration_ = 0;
  bool barTimer_ = false;
};

// The row texts of the security screen.
namespace SecurityRows {
// "3 lignes · Kestrom"; empty without alerts.
QString subtitle(const std::optional<QList<KestromAlert>>& alerts);
// "high 7.5", or the severity alone without score.
QString severity(const KestromFinding& top);
// "Corrigé en : 1.2.3 · CVE-1, CVE-2, CVE-3 +2".
QString details(const KestromAlert& alert);
// The first two places, one per line, then "+N autres".
QString places(const KestromAlert& alert);
// "package 1.0 – host".
QString copyTitle(const KestromAlert& alert);
// The advisory's address when it is an http(s) address with a host.
std::optional<QUrl> advisory(const KestromFinding& top);
}  // namespace SecurityRows

}  // namespace veldin
