/*
 * Writes files into a temporary folder and checks what comes back: readUtf8 gives decoded text and
 * read gives raw bytes, and both give nullopt rather than a partial result for a file past the
 * limit.
 */
#include "core/base/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace veldin;

TEST(Files, Utf8TextIsReadStrictlyWithinTheLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The limit counts bytes and is inclusive: 4 bytes pass a limit of 4, 5 do not. A leading byte
  // order mark is dropped, and a malformed or cut sequence refuses the whole file instead of being
  // replaced.
  const struct {
    const char* name;
    QByteArray bytes;
    qint64 limit;
    std::optional<QString> text;
  } cases[] = {
      {"utf8", "caf\xc3\xa9\n", Files::maxSize, QStringLiteral("café\n")},
      {"bom", "\xef\xbb\xbf" "caf\xc3\xa9", Files::maxSize, QStringLiteral("café")},
      {"empty", "", Files::maxSize, QString()},
      {"latin1", "caf\xe9", Files::maxSize, std::nullopt},
      {"cut", "caf\xc3", Files::maxSize, std::nullopt},
      {"atLimit", "abcd", 4, QStringLiteral("abcd")},
      {"pastLimit", "abcde", 4, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    EXPECT_EQ(Files::readUtf8(path, c.limit), c.text);
  }
  // A missing file and a folder give the same nullopt as bad text, so a caller cannot tell them
  // apart.
  EXPECT_EQ(Files::readUtf8(dir.filePath(QStringLiteral("missing"))), std::nullopt);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  EXPECT_EQ(Files::readUtf8(dir.filePath(QStringLiteral("folder"))), std::nullopt);
}

// A file is read whole whatever size it gives: larger than one read, or a size of 0 for a file
// that holds text (the proc folder's files), and still refused one byte past the limit.
TEST(Files, AFileIsReadWholeWhateverSizeItGives) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // 204803 bytes: that limit passes, 204802 is refused.
  const QByteArray big(200 * 1024 + 3, 'a');
  const QString path = dir.filePath(QStringLiteral("big"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(big);
  file.close();
  EXPECT_EQ(Files::read(path), big);
  EXPECT_EQ(Files::read(path, big.size()), big);
  EXPECT_EQ(Files::read(path, big.size() - 1), std::nullopt);

  const QString proc = QStringLiteral("/proc/version");
  // Skipping returns from the test, after the checks above have run.
  if (!QFileInfo(proc).isFile()) GTEST_SKIP() << "no proc folder here";
  QFile whole(proc);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  // The expected length comes from the bytes read, since the size the file reports may be 0.
  const QByteArray expected = whole.readAll();
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(Files::read(proc), expected);
  EXPECT_EQ(Files::read(proc, expected.size() - 1), std::nullopt);
}
