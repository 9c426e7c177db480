/*
 * Keeps files on disk under owner-only permissions and turns failures into a `FileError` with a
 * sentence to show. `writeNew` makes its folder through `makeFolder`, picks a free name, then goes
 * through `write`; `write` itself makes no folder, so callers must have one ready.
 */
#include "core/reports/PrivateFiles.h"

#include "core/base/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace veldin {

// `what_` is built from `message_`, which is declared and so initialised first; the parameter has
// been moved from by then. Keeping the text as a member keeps the pointer from `what()` valid as
// long as the exception.
FileError::FileError(QString message) : message_(std::move(message)), what_(message_.toStdString()) {}

namespace PrivateFiles {

namespace {
// A folder needs the execute right to be entered; files go without it.
constexpr QFile::Permissions folderOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
constexpr QFile::Permissions fileOnly =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

QString shown(const QString& path) { return QFileInfo(path).fileName(); }
}  // namespace

void makeFolder(const QString& path) {
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  // The parents made here are ours too: find the first one missing before making them.
  QStringList missing;
  // Walks up to the first folder that exists: for /a/b/c with only /a present, `missing` becomes
  // /a/b, /a/b/c. The break ends the walk at a root, which is its own parent.
  for (QString p = clean; !QFileInfo::exists(p); p = QFileInfo(p).path()) {
    missing.prepend(p);
    if (QFileInfo(p).path() == p) break;
  }
  if (!QDir().mkpath(clean) || !QFileInfo(clean).isDir())
    throw FileError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(clean));
  // A folder that already existed has its permissions tightened too; its existing parents are left
  // alone.
  if (!missing.contains(clean)) missing.append(clean);
  for (const QString& p : missing) QFile::setPermissions(p, folderOnly);
}

void write(const QString& path, const QByteArray& data) {
  if (Files::replace(path, data, fileOnly))
    throw FileError(QStringLiteral("Impossible d’écrire le fichier « %1 ».").arg(shown(path)));
}

QString writeNew(const QString& folder, const QString& name, const QByteArray& data) {
  makeFolder(folder);
  const QDir dir(folder);
  const QFileInfo info(name);
  QString stem = info.completeBaseName();
  if (stem.isEmpty()) stem = QStringLiteral("fichier");
  const QString extension = info.suffix();
  QString candidate = name;
  // With "shot.png" taken, "shot-2.png" is tried, then "shot-3.png". Only the last extension is
  // set apart: "a.tar.gz" becomes "a.tar-2.gz".
  for (int n = 2; QFileInfo::exists(dir.filePath(candidate)); ++n)
    candidate = stem + u'-' + QString::number(n) + (extension.isEmpty() ? QString() : u'.' + extension);
  const QString path = dir.filePath(candidate);
  write(path, data);
  return path;
}

QByteArray read(const QString& path, qint64 limit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw FileError(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(shown(path)));
  // Read one byte past the limit rather than trusting the size: the file may grow meanwhile.
  const QByteArray data = file.read(limit + 1);
  if (data.size() > limit)
    throw FileError(QStringLiteral("Le fichier « %1 » est trop lourd : %2 Mo au plus.")
                        .arg(shown(path))
                        .arg(limit / (1024 * 1024)));
  // A read that fails midway can return fewer bytes without any other sign, so the error state is
  // checked before the data is handed out.
  if (file.error() != QFileDevice::NoError)
    throw FileError(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(shown(path)));
  return data;
}

std::optional<qint64> size(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return std::nullopt;
  return info.size();
}

QString safeName(const QString& name) {
  QString last = name;
  // `lastIndexOf` gives -1 when nothing is found, so the larger value is the last separator of
  // either kind: "a/b\c:d.png" becomes "c-d.png".
  const qsizetype cut = std::max(last.lastIndexOf(u'/'), last.lastIndexOf(u'\\'));
  if (cut >= 0) last = last.mid(cut + 1);
  QString out;
  out.reserve(last.size());
  for (const QChar c : last) {
    if (c == u':') out.append(u'-');
    else if (c.category() != QChar::Other_Control && c != QChar(0x2028) && c != QChar(0x2029))
      out.append(c);
  }
  if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) return QStringLiteral("fichier");
  return out;
}

}  // namespace PrivateFiles

}  // namespace veldin
