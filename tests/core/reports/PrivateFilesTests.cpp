// The user's private files: a write cut short never replaces the file there.
#include "core/reports/PrivateFiles.h"

#include "support/Child.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;

TEST(PrivateFiles, AWriteCutShortFailsAndLeavesTheFileThere) {
  QTemporaryDir dir;
  const QString path = dir.filePath("capture.png");
  ASSERT_TRUE(test::writeFile(path, "before"));
  const QByteArray big(256 * 1024, 'c');
  EXPECT_EQ(test::inChild([&] {
              test::limitFileSize(64 * 1024);
              try {
                PrivateFiles::write(path, big);
              } catch (const FileError& e) {
                return e.message() == QStringLiteral("Impossible d’écrire le fichier « capture.png ».") ? 0 : 2;
              }
              return 1;
            }),
            0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("before"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"capture.png"});
}
