#include "platform/SettingsStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>

namespace veldin::SettingsStore {

namespace {

// Qt gives its INI reader and writer only through a file of its own: the text goes through a
// private file in the temporary folder, never through the store's own path.
struct Scratch {
  QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/veldin-settings-XXXXXX")};
  QString path() const { return dir.filePath(QStringLiteral("s.ini")); }
};

// Whether the last write asked for on this thread failed.
thread_local bool writeFailed = false;

bool same(const QVariant& written, const QVariant& read) {
  // Qt's INI text keeps numbers and booleans as text: they come back as their text.
  return written == read || written.toString() == read.toString();
}

bool read(QIODevice& device, QSettings::SettingsMap& map) {
  const QByteArray bytes = device.readAll();
  if (bytes.isEmpty()) return true;
  Scratch scratch;
  if (!scratch.dir.isValid()) return false;
  {
    QFile copy(scratch.path());
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush()) return false;
  }
  const QSettings ini(scratch.path(), QSettings::IniFormat);
  for (const QString& key : ini.allKeys()) map.insert(key, ini.value(key));
  return true;
}

bool write(QIODevice& device, const QSettings::SettingsMap& map) {
  writeFailed = true;
  Scratch scratch;
  if (!scratch.dir.isValid()) return false;
  QByteArray bytes;
  {
    QSettings ini(scratch.path(), QSettings::IniFormat);
    for (auto it = map.cbegin(); it != map.cend(); ++it) ini.setValue(it.key(), it.value());
    ini.sync();
    if (ini.status() != QSettings::NoError) return false;
  }
  {
    QFile text(scratch.path());
    if (!text.open(QIODevice::ReadOnly)) return false;
    bytes = text.readAll();
  }
  // Read back through a file of another name (Qt keeps what it wrote to a name in memory): a
  // text cut short by the temporary folder's own disk is refused here.
  QBuffer buffer(&bytes);
  QSettings::SettingsMap back;
  if (!buffer.open(QIODevice::ReadOnly) || !read(buffer, back) || back.size() != map.size()) return false;
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    if (!same(it.value(), back.value(it.key()))) return false;
  // A write may take only part of the bytes without any error set: the count is what tells.
  // Qt moves the new file over the old one only when this answers true.
  if (device.write(bytes) != bytes.size()) return false;
  if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush()) return false;
  writeFailed = false;
  return true;
}

}  // namespace

void absorb(QSettings& store, QSettings& other) {
  if (QFileInfo(other.fileName()) == QFileInfo(store.fileName())) return;
  if (!QFileInfo::exists(other.fileName())) return;
  const QStringList keys = other.allKeys();
  for (const QString& key : keys)
    if (!store.contains(key)) store.setValue(key, other.value(key));
  if (sync(store)) return;
  other.clear();
  other.sync();
  QFile::remove(other.fileName());
}

QSettings::Format format() {
  static const QSettings::Format registered =
      QSettings::registerFormat(QStringLiteral("conf"), read, write, Qt::CaseSensitive);
  return registered;
}

std::unique_ptr<QSettings> user() {
  const QString organization = QStringLiteral("qimco");
  const QString name = QStringLiteral("veldin");
  auto store = std::make_unique<QSettings>(format(), QSettings::UserScope, organization, name);
  static QMutex once;
  static bool absorbed = false;
  const QMutexLocker lock(&once);
  if (!absorbed) {
    absorbed = true;
    // The kit's file under the application's display name, and the platform's own store.
    QSettings kit(QSettings::IniFormat, QSettings::UserScope, organization, QStringLiteral("Veldin"));
    absorb(*store, kit);
    QSettings native(QSettings::NativeFormat, QSettings::UserScope, organization, name);
    absorb(*store, native);
  }
  return store;
}

std::unique_ptr<QSettings> file(const QString& path) { return std::make_unique<QSettings>(path, format()); }

namespace {

// Whether Qt can open the file to write it: its folder made if missing, and either the folder
// writable (the new file is made beside the old one) or the file itself. Qt calls no writer at
// all when it cannot, and its status, once an error, stays one: this is seen before.
bool canWrite(const QString& path) {
  const QFileInfo file(path);
  const QString folder = file.absolutePath();
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
  return QFileInfo(folder).isWritable() || (file.exists() && file.isWritable());
}

}  // namespace

std::optional<QString> sync(QSettings& settings) {
  const QString failure =
      QString::fromUtf8("Les réglages n’ont pas pu être enregistrés (disque plein ou fichier protégé).");
  if (!canWrite(settings.fileName())) return failure;
  const bool fine = settings.status() == QSettings::NoError;
  writeFailed = false;
  settings.sync();
  if (writeFailed || (fine && settings.status() != QSettings::NoError)) return failure;
  return std::nullopt;
}

}  // namespace veldin::SettingsStore
