#pragma once
// The sheet that creates an Orvo automation or edits one: a form of plain fields from which a
// draft is built on every change; the draft's own problem decides whether it can be saved. A
// note says what Orvo does with the automation at its next restart.
#include "app/services/OrvoServices.h"
#include "core/orvo/Automations.h"
#include "core/orvo/Models.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

namespace veldin {

class AutomationEditor final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AutomationEditor)
 public:
  enum class Kind { command, agent };
  enum class When { daily, weekly, hours, cron };

  // The sheet's whole state.
  struct Form {
    std::optional<ScheduledTask> editing;
    bool orvoKeepsTasks = false;
    AutomationDraft draft;
    Kind kind = Kind::command;
    QString command;
    QString prompt;
    QString role = QStringLiteral("dev");
    When when = When::daily;
    QTime time = QTime(7, 0);
    int weekday = 1;  // cron numbering: 0 Sunday … 6 Saturday
    int hours = 4;
    QString cron = QStringLiteral("30 7 * * 1-5");
    QList<Project> projects;
    bool saving = false;
    std::optional<QString> error;
  };

  static QString label(Kind kind);
  static QString label(When when);
  // A new sheet's form: a fresh "veldin-" identifier, or the edited task filled in.
  static Form initial(std::optional<ScheduledTask> editing, bool orvoKeepsTasks);
  // The form filled from a task (the first step when the sheet comes on screen).
  static Form filled(Form form, const ScheduledTask& task);
  // The draft the form stands for: only the selected kind and schedule form reach it.
  static AutomationDraft built(const Form& form);
  static QString restartNote(const Form& form);
  // Whether to tell the user to type the command or instruction again.
  static bool asksRetype(const Form& form);
  // The timeout after one step up or down: steps of 1 below 10, then 5; kept in 1…1440.
  static int timeoutStep(int minutes, bool up);
  // The day picker's entries: Monday first, Sunday (0) last, and their French names.
  static QList<int> weekdays();
  static QString weekdayName(int weekday);
  // The projects offered: top-level ones, sorted by name like the file browser.
  static QList<Project> offered(const QList<Project>& projects);

  // True while an editor is on screen: no update is installed meanwhile.
  static bool isOpen();

  AutomationEditor(std::optional<ScheduledTask> editing, bool orvoKeepsTasks,
                   std::function<void()> onSaved, OrvoServices services = {}, QWidget* parent = nullptr);
  ~AutomationEditor() override;

  const Form& form() const { return form_; }
  AutomationDraft built() const { return built(form_); }
  QString restartNote() const { return restartNote(form_); }

  QCoro::Task<void> start();
  QCoro::Task<void> save(AutomationDraft draft);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildForm();
  void showForm();  // the widgets from the form
  void refresh();   // what follows every change

  OrvoServices services_;
  std::function<void()> onSaved_;
  Form form_;
  bool shown_ = false;
  bool started_ = false;
  bool syncing_ = false;

  QLineEdit* name_ = nullptr;
  QComboBox* project_ = nullptr;
  QButtonGroup* kinds_ = nullptr;
  QStackedWidget* kindPages_ = nullptr;
  QLineEdit* command_ = nullptr;
  QLabel* commandNote_ = nullptr;
  QLabel* commandWarning_ = nullptr;
  QComboBox* role_ = nullptr;
  QPlainTextEdit* prompt_ = nullptr;
  QLabel* retype_ = nullptr;
  QComboBox* when_ = nullptr;
  QStackedWidget* whenPages_ = nullptr;
  QTimeEdit* dailyTime_ = nullptr;
  QComboBox* weekday_ = nullptr;
  QTimeEdit* weeklyTime_ = nullptr;
  QSpinBox* hours_ = nullptr;
  QLineEdit* cron_ = nullptr;
  QLabel* sentence_ = nullptr;
  QSpinBox* timeout_ = nullptr;
  QSpinBox* retries_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* line_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace veldin
