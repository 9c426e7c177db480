#pragma once
// Table-driven decoding checks shared by the record tests.
#include "core/Models.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace veldin::test {

using Kind = DecodingError::Kind;

struct FailCase {
  QByteArray json;
  Kind kind;
  const char* path;  // coding path joined by dots
};

// Every case must fail with its kind at its path.
template <typename T>
void expectFailures(std::initializer_list<FailCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.constData());
    try {
      PeskDate::decode<T>(c.json);
      ADD_FAILURE() << "decoded without error";
    } catch (const DecodingError& e) {
      EXPECT_EQ(DecodingError::kindName(e.kind()).toStdString(),
                DecodingError::kindName(c.kind).toStdString());
      EXPECT_EQ(e.codingPathText().toStdString(), c.path);
    }
  }
}

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

}  // namespace veldin::test
