#pragma once
// Where the application's tests leave the pictures a person looks at: build/snapshots/<Screen>.png.
#include <QDir>
#include <QString>

namespace veldin::test {

inline QString snapshotPath(const QString& name) {
  QDir().mkpath(QStringLiteral(VELDIN_SNAPSHOT_DIR));
  return QStringLiteral(VELDIN_SNAPSHOT_DIR "/") + name;
}

}  // namespace veldin::test
