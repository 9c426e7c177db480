#pragma once
// The sheet "Créer un bug": a hub bug drafted from one debug message, its four fields edited in
// place, sent to the hub with "Créer". A failure stays on the sheet as one red line; the draft is
// never lost to an answer, a signed-out one included (the sheet then waits for a new sign-in).
#include "app/services/HubServices.h"
#include "core/base/Http.h"
#include "core/hub/BugDrafts.h"
#include "platform/SecretStore.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace veldin {

class TessaretSession;

class NewBugForm final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(NewBugForm)
 public:
  struct Services {
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
  };

  NewBugForm(BugDraft draft, Services services, QWidget* parent = nullptr);

  const BugDraft& draft() const { return draft_; }
  bool busy() const { return busy_; }
  const std::optional<QString>& error() const { return error_; }
  // Whether "Créer" may be pressed: a valid draft, signed in, nothing in flight.
  bool canCreate() const;
  // Sends the draft once; closes the sheet on success.
  QCoro::Task<void> create();

  // The line of a write's answer; none for "done" and "signedOut".
  static std::optional<QString> line(const TessaretAPI::WriteAnswer& answer);

 private:
  void refresh();

  BugDraft draft_;
  Services services_;
  bool busy_ = false;
  std::optional<QString> error_;
  QLineEdit* subject_ = nullptr;
  QLineEdit* url_ = nullptr;
  QComboBox* severity_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLabel* signedOut_ = nullptr;
  QLabel* errorLine_ = nullptr;
  QPushButton* create_ = nullptr;
};

}  // namespace veldin
