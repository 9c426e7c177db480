#pragma once
// The sheet of one Orvo run: its state, task, trigger, times, cost and tokens, the failure, what
// the agent said, the files it changed, its checks and the tail of its log. It follows a run
// that is still going, faster while something changes; it can start the run's task again (with
// Claude Code for a run made by "opencode") and then follows the new run.
#include "app/services/OrvoServices.h"
#include "app/widgets/Tint.h"
#include "core/orvo/Models.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QColor;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QTextDocument;
class QVBoxLayout;

namespace veldin {

class CancelScope;

// The decisions of the sheet, as plain functions of what Orvo gave.
namespace RunSheet {

enum class Tone { plain, failure, going, done };

struct Row {
  QString label;
  QString value;
  Tone tone = Tone::plain;  // the state row only
  friend bool operator==(const Row&, const Row&) = default;
};

// "Run " and the first eight characters of the identifier.
QString header(const QString& runID);
// "Planification", "À la main", "Relecture automatique", the value itself; none when empty.
std::optional<QString> trigger(const std::optional<QString>& triggeredBy);
// Below one cent with at most two significant digits, otherwise two decimals: "0,0042 $US".
QString cost(double usd);
// Short French form: "1,5 k".
QString tokens(qint64 count);
// Red for a failure or a time-out, orange while pending or running, green otherwise.
Tone tone(const QString& status);
// A tone's colour: red, orange, green; a plain row keeps the text's own.
Tint::Pick colour(Tone tone);
// The labelled rows of the run section, in order; absent rows left out.
QList<Row> rows(const RunSummary& summary, const QTimeZone& zone);
// The failure reason, else the run's error; none when both are empty.
std::optional<QString> failure(const RunSummary& summary);
QString logTitle(qsizetype lines);
// One text line per log line, "! " before an error line.
QString logText(const QList<LogPage::Line>& lines);
bool offersClaude(const RunSummary& summary);
// What decides which widgets the sheet holds: the row labels, the sections and their fixed
// contents. Two passes of the same shape differ only in values, which change in place.
QString shape(const RunSummary& summary, const QList<LogPage::Line>& logs, const QTimeZone& zone);
// The agent's text as styled runs in a document; links keep their address as an anchor.
void fillAgentText(QTextDocument* document, const QString& markdown, const QFont& base, const QColor& link);

}  // namespace RunSheet

class RunView final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(RunView)
 public:
  struct State {
    QString runID;
    std::optional<RunSummary> summary;
    QList<LogPage::Line> logs;
    std::optional<QString> error;
    bool relaunching = false;
  };

  explicit RunView(QString runID, OrvoServices services = {}, QWidget* parent = nullptr);
  ~RunView() override;

  const State& state() const { return state_; }

  // Follows the current run until it ends, fails, or the sheet closes or switches runs.
  QCoro::Task<void> follow();
  // Starts the task again and switches the sheet to the new run.
  QCoro::Task<void> relaunch(QString taskID, bool withClaude);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void startFollowing();
  void stopFollowing();
  void render();
  void buildContent(QVBoxLayout* layout, const RunSummary& summary);
  // A new pass of the same run: the values change, the selection and the scroll stay.
  void updateContent(const RunSummary& summary);

  // The widgets of the content shown, for the passes that only bring new values.
  struct Parts {
    QString shape;
    QPointer<QWidget> content;
    QList<QLabel*> values;
    QLabel* failure = nullptr;
    QTextBrowser* agent = nullptr;
    QString agentText;
    QGroupBox* logBox = nullptr;
    QPlainTextEdit* log = nullptr;
  };
  Parts parts_;

  OrvoServices services_;
  State state_;
  int generation_ = 0;
  bool started_ = false;
  std::shared_ptr<CancelScope> scope_;

  QScrollArea* form_ = nullptr;
  QLabel* barError_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* claude_ = nullptr;
  QPushButton* again_ = nullptr;
};

}  // namespace veldin
