#pragma once
// The router of every address that reaches the application (its own "veldin" links, the hub's
// sign-in answer, studio references) and the one place that says what the main window must show
// next: a screen, a run, a report, a documentation page. The main window takes each value and
// empties the field; the run sheet empties `run` when it closes.
#include "core/reports/Report.h"
#include "core/reports/RequestLink.h"
#include "kit/QimRef.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcOpen)

namespace veldin {

// An Orvo run to show in the run sheet.
struct RunLink {
  QString id;
  friend bool operator==(const RunLink&, const RunLink&) = default;
};

class OpenRef final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(OpenRef)
 public:
  // What routing hands on to the rest of the application.
  struct Hooks {
    // Brings the application to the front and asks the updater for a check.
    std::function<void()> checkForUpdates;
    // Hands a hub sign-in answer to the hub session (which finishes it on its own).
    std::function<void(const QString& answer)> finishSignIn;
    // Opens an app link in the family app that owns it; false when no application takes it.
    std::function<bool(const QUrl& link)> openApp;
    std::function<void()> beep;
  };

  explicit OpenRef(Hooks hooks = {}, QObject* parent = nullptr);

  // The process-wide router.
  static OpenRef& shared();
  // Routes one address through the process-wide router.
  static void handle(const QString& url);

  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // Routes one address: acts at once or records what to show; anything else is ignored.
  void route(const QString& url);

  // Each setter notifies only on a real change.
  const std::optional<qim::QimRef>& selected() const { return selected_; }
  void setSelected(std::optional<qim::QimRef> value);
  const std::optional<RunLink>& run() const { return run_; }
  void setRun(std::optional<RunLink> value);
  const std::optional<ReportRef>& report() const { return report_; }
  void setReport(std::optional<ReportRef> value);
  const std::optional<QString>& docs() const { return docs_; }
  void setDocs(std::optional<QString> value);
  const std::optional<RequestLink>& request() const { return request_; }
  void setRequest(std::optional<RequestLink> value);

 signals:
  void selectedChanged();
  void runChanged();
  void reportChanged();
  void docsChanged();
  void requestChanged();

 private:
  Hooks hooks_;
  std::optional<qim::QimRef> selected_;
  std::optional<RunLink> run_;
  std::optional<ReportRef> report_;
  std::optional<QString> docs_;
  std::optional<RequestLink> request_;
};

}  // namespace veldin
