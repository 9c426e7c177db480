#pragma once
// Table tests of record decoding: a valid sample object, and cases that each change one member
// (a dotted path, numbers index arrays) and name the failure expected there.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <initializer_list>
#include <optional>

#include "core/orvo/Models.h"

namespace veldin::test {

// `base` with the member at `path` set to `value`, or removed when `value` is undefined.
inline QJsonValue edited(const QJsonValue& base, QStringList path, const QJsonValue& value) {
  const QString head = path.takeFirst();
  if (base.isArray()) {
    QJsonArray array = base.toArray();
    const int index = head.toInt();
    if (path.isEmpty()) {
      if (value.isUndefined())
        array.removeAt(index);
      else
        array[index] = value;
    } else {
      array[index] = edited(array.at(index), path, value);
    }
    return array;
  }
  QJsonObject object = base.toObject();
  if (path.isEmpty()) {
    if (value.isUndefined())
      object.remove(head);
    else
      object.insert(head, value);
  } else {
    object.insert(head, edited(object.value(head), path, value));
  }
  return object;
}

inline QByteArray edited(const QJsonObject& base, const QString& path, const QJsonValue& value) {
  return QJsonDocument(edited(QJsonValue(base), path.split(u'.'), value).toObject())
      .toJson(QJsonDocument::Compact);
}

inline QByteArray bytes(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Removes a member.
inline const QJsonValue missing = QJsonValue(QJsonValue::Undefined);

struct DecodeFailure {
  const char* path;
  QJsonValue value;  // `missing` removes the member
  DecodingError::Kind kind;
  const char* at = nullptr;  // the coding path, when it is not the member's own
};

template <typename T>
std::optional<DecodingError> decodingError(const QByteArray& json) {
  try {
    PeskDate::decode<T>(json);
  } catch (const DecodingError& e) {
    return e;
  }
  return std::nullopt;
}

// Each case fails with its kind, at the member's coding path (its parent's for a missing key).
template <typename T>
void expectFailures(const QJsonObject& base, std::initializer_list<DecodeFailure> cases) {
  for (const auto& c : cases) {
    const QByteArray json = edited(base, c.path, c.value);
    SCOPED_TRACE(json.toStdString());
    const auto error = decodingError<T>(json);
    ASSERT_TRUE(error.has_value()) << "decoded although " << c.path << " was changed";
    EXPECT_EQ(DecodingError::kindName(error->kind()), DecodingError::kindName(c.kind));
    QStringList expected;
    for (const QString& part : QString(c.path).split(u'.')) {
      bool index = false;
      part.toInt(&index);
      expected.append(index ? QStringLiteral("Index ") + part : part);
    }
    if (c.value.isUndefined()) expected.removeLast();
    const QString at = c.at ? QString(c.at) : expected.join(u'.');
    EXPECT_EQ(error->codingPathText().toStdString(), at.toStdString());
  }
}

using Kind = DecodingError::Kind;

// A whole answer that must fail with its kind at its coding path (joined by dots).
struct FailCase {
  QByteArray json;
  Kind kind;
  const char* path;
};

template <typename T>
void expectFailures(std::initializer_list<FailCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.constData());
    const auto error = decodingError<T>(c.json);
    ASSERT_TRUE(error.has_value()) << "decoded without error";
    EXPECT_EQ(DecodingError::kindName(error->kind()).toStdString(),
              DecodingError::kindName(c.kind).toStdString());
    EXPECT_EQ(error->codingPathText().toStdString(), c.path);
  }
}

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

}  // namespace veldin::test
