#include "core/base/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace veldin;

TEST(Files, Utf8TextIsReadStrictlyWithinTheLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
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
  EXPECT_EQ(Files::readUtf8(dir.filePath(QStringLiteral("missing"))), std::nullopt);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  EXPECT_EQ(Files::readUtf8(dir.filePath(QStringLiteral("folder"))), std::nullopt);
}
