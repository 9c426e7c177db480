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
  // Four times the 64 KiB limit, so the write is bound to be cut partway.
  const QByteArray big(256 * 1024, 'c');
  EXPECT_EQ(test::withFilesCutAt64KiB([&] {
              PrivateFiles::write(path, big);
              return 0;
            }),
            test::childThrew);
  EXPECT_EQ(test::readFile(path), QByteArray("before"));
  // Hidden entries are listed too, so a partial temporary file left beside the old one would fail
  // the test.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"capture.png"});
}
