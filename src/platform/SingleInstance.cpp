#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace veldin {

QString SingleInstance::defaultName() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/veldin.sock");
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = QStringLiteral("user");
  return QDir::tempPath() + QStringLiteral("/veldin-") + user + QStringLiteral(".sock");
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.setMaxPendingConnections(8);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

bool SingleInstance::forward(const std::optional<QString>& url, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray line = url ? url->toUtf8() : QByteArray();
  if (line.size() > maxBytes || line.contains('\n')) line.clear();
  socket.write(line + '\n');
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::listen() {
  if (server_.listen(name_)) return true;
  // No one answers on it (forward failed before this): a stale socket of a process that died.
  QLocalServer::removeServer(name_);
  return server_.listen(name_);
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    auto* buffer = new QByteArray();
    QPointer<QLocalSocket> guard(socket);
    auto finish = [this, socket, buffer] {
      const qsizetype end = buffer->indexOf('\n');
      if (end >= 0) {
        const QString url = QString::fromUtf8(buffer->left(end)).trimmed();
        socket->disconnect(this);
        socket->disconnectFromServer();
        emit received(url);
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, finish] {
      buffer->append(socket->read(maxBytes + 2 - buffer->size()));
      if (buffer->contains('\n')) {
        finish();
      } else if (buffer->size() > maxBytes) {
        socket->abort();  // too long: dropped
      }
    });
    connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer] {
      delete buffer;
      socket->deleteLater();
    });
    // A peer that says nothing is not kept waiting for ever.
    QTimer::singleShot(5000, socket, [guard] {
      if (guard) guard->abort();
    });
  }
}

}  // namespace veldin
