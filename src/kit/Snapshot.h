#pragma once
// Pictures of views as PNG files, made without showing anything on screen, light or dark.
#include <QObject>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

class QWidget;

namespace qim {

// A snapshot that could not be written: no image, no PNG data, or the file system refused.
class SnapshotError : public std::runtime_error {
 public:
  explicit SnapshotError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// A wait that ended because it was cancelled.
struct Cancelled : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

// Cancels a window capture during its wait.
class SnapshotCancel final : public QObject {
  Q_OBJECT
 public:
  void cancel();
  bool isCancelled() const { return cancelled_; }
 signals:
  void cancelled();

 private:
  bool cancelled_ = false;
};

// Renders `view` off-screen, `width` points wide and as high as it needs at that width, in the
// kit's dark or light appearance, into an image at device pixel ratio 2 whatever the screen,
// and writes it as PNG to `path` (replacing a file there). Throws SnapshotError; on failure no
// file is written. GUI thread only.
void writeSnapshot(QWidget* view, int width, bool dark, const QString& path);

// Puts `view` in a frameless window far outside the screens at `size`, waits 1.5 s for it to
// draw, then captures the window and writes the PNG to `path`. A cancel during the wait ends
// the task with Cancelled and writes nothing. The window stays where it is, out of sight; the
// view stays in it.
QCoro::Task<void> writeWindowSnapshot(QWidget* view, QSize size, bool dark, QString path,
                                      std::shared_ptr<SnapshotCancel> cancel = {});

// The PNG bytes of an image; throws SnapshotError when it cannot be encoded.
QByteArray pngData(const QImage& image);
// Writes the bytes in one go (the file appears whole or not at all); throws SnapshotError.
void writeFile(const QByteArray& data, const QString& path);
// Throws SnapshotError when something other than a regular file is at `path` (a folder, a
// device, a socket, a pipe): a snapshot never replaces it.
void checkTarget(const QString& path);

}  // namespace qim
