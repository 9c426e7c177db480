#pragma once
// The approvals screen "Approbations": what waits for the user, with the decision on each row,
// driven by the `Today` model; and the sheet in which an escalation is resolved.
#include "app/dashboard/Today.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QVariantAnimation;

namespace veldin {

class Placeholder;

// The sheet that resolves one escalation with the user's notes.
class ResolveSheet final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ResolveSheet)
 public:
  // `resolve` takes the notes as typed and says whether the decision went out; when it did
  // not (the escalation is no longer listed), the sheet stays open with the notes.
  // `openLink` opens the http(s) links of the escalation's document.
  ResolveSheet(AttentionItem item, std::function<bool(const QString& notes)> resolve,
               std::function<void(const QUrl&)> openLink, QWidget* parent = nullptr);

  const AttentionItem& item() const { return item_; }
  QString notes() const;
  // Whether the document area shows (an escalation with a body).
  bool hasDocument() const;
  // The document's plain text as shown.
  QString documentText() const;

 private:
  void submit();
  void refresh();

  AttentionItem item_;
  std::function<bool(const QString&)> resolve_;
  std::function<void(const QUrl&)> openLink_;
  QTextBrowser* document_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  QPushButton* done_ = nullptr;
  QLabel* problem_ = nullptr;
};

class TodayView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TodayView)
 public:
  struct Services {
    // Opens a run's detail sheet (the router's run).
    std::function<void(const QString& runID)> openRun;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // Opens an http(s) link of a sheet; required.
    std::function<void(const QUrl&)> openLink;
  };

  TodayView(Today& today, Services services, QWidget* parent = nullptr);
  ~TodayView() override;

  // The confirmation and the sheet, while they show.
  QMessageBox* refusal() const { return refusal_; }
  ResolveSheet* sheet() const { return sheet_; }

  // The hint under the list, in this platform's key names.
  static QString hint();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void refreshRows();
  void refreshStatus();
  void refreshNotice();
  void syncSelection();
  std::optional<AttentionItem> selectedItem() const;
  void primary(const AttentionItem& item);
  void askRefusal(const AttentionItem& item);
  void openSheet(const AttentionItem& item);
  QWidget* rowWidget(const AttentionItem& item);
  // The notice moves in from the lower edge while it fades in, and leaves the same way.
  void moveNotice(bool in);
  // A row about to leave fades out where it stood.
  void fadeOut(QWidget* row);

  Today& today_;
  Services services_;
  QLabel* statusIcon_ = nullptr;
  QLabel* statusText_ = nullptr;
  QWidget* statusBox_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  Placeholder* empty_ = nullptr;
  QListView* list_ = nullptr;
  QWidget* noticeBox_ = nullptr;
  QLabel* noticeIcon_ = nullptr;
  QLabel* noticeText_ = nullptr;
  QLabel* hint_ = nullptr;
  QPointer<QMessageBox> refusal_;
  QPointer<ResolveSheet> sheet_;
  // The item the last Ctrl+Return acted on: a repeat of the held keys skips it.
  QString actedOn_;
  bool syncing_ = false;
  // Rows are leaving: the selection they take along is no choice of the user.
  bool removing_ = false;
  bool noticeShown_ = false;
  QPointer<QVariantAnimation> noticeMotion_;
};

}  // namespace veldin
