#pragma once
// The "Tessaret" settings tab: the hub account, the phone's copy of Orvo's mailbox key and the
// state of the forum key.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace veldin {

class TessaretSession;

class TessaretSettingsView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TessaretSettingsView)
 public:
  // `share` runs a key share and gives its line; `initialShare` is the line shown at first.
  TessaretSettingsView(TessaretSession* session, QString initialShare, std::function<QString()> share,
                       QWidget* parent = nullptr);

  QString shareLine() const { return share_; }

 private:
  void showSession();
  void showShare();

  TessaretSession* session_;
  QString share_;
  std::function<QString()> runShare_;
  QWidget* connectedRow_ = nullptr;
  QLabel* connected_ = nullptr;
  QLabel* invite_ = nullptr;
  QPushButton* signIn_ = nullptr;
  QPushButton* signOut_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* shareStatus_ = nullptr;
};

}  // namespace veldin
