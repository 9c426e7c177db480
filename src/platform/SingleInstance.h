#pragma once
// One running application per user. The first process serves a local socket that only its user
// can open; a later process hands it the one address it was started with (or asks it to come to
// the front) and ends. A socket left by a process that died is removed before serving.
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

namespace veldin {

class SingleInstance final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SingleInstance)
 public:
  // An address longer than this is dropped.
  static constexpr qsizetype maxBytes = 8192;

  // The socket of this user's session: in XDG_RUNTIME_DIR when set, else in the temporary folder
  // with the user's name.
  static QString defaultName();

  explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

  // Hands the address (none: come to the front) to a running instance; true when one took it.
  bool forward(const std::optional<QString>& url, int timeoutMs = 2000);
  // Serves the socket; false when it cannot.
  bool listen();
  const QString& name() const { return name_; }

 signals:
  // A later process asked for this address, or (empty) to come to the front.
  void received(const QString& url);

 private:
  void accept();

  QString name_;
  QLocalServer server_;
};

}  // namespace veldin
