#pragma once
// The one JSON reading helper. Every record decodes through JsonValue, so every record fails the
// same way: a DecodingError with its kind, the coding path and a debug description.
//
// Types are strict: a string is only a string, a boolean only a boolean, an integer only a whole
// number in range. Required members fail when absent (keyNotFound) or null (valueNotFound);
// optional members are empty when absent or null, and fail when present with another type.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>

namespace veldin {

class DecodingError : public std::exception {
 public:
  enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

  DecodingError(Kind kind, QStringList codingPath, QString debugDescription);

  Kind kind() const { return kind_; }
  const QStringList& codingPath() const { return codingPath_; }
  const QString& debugDescription() const { return debugDescription_; }
  // The coding path as one text, keys joined by dots ("runs.Index 0.started_at").
  QString codingPathText() const { return codingPath_.join('.'); }
  const char* what() const noexcept override { return what_.c_str(); }

  static QString kindName(Kind kind);

 private:
  Kind kind_;
  QStringList codingPath_;
  QString debugDescription_;
  std::string what_;
};

class JsonValue;

// How a type is read from JSON. Records provide `static T decode(const JsonValue&)`; the
// scalars, lists, maps, sets and optionals are provided here.
template <typename T>
struct JsonDecode {
  static QString typeName() { return QStringLiteral("Dictionary"); }
  static T decode(const JsonValue& value) { return T::decode(value); }
};

class JsonValue {
 public:
  JsonValue() = default;
  explicit JsonValue(QJsonValue value, QStringList codingPath = {});

  // Parses a whole document (any JSON value at the top); invalid JSON is dataCorrupted.
  static JsonValue parse(const QByteArray& data);
  // Parses and decodes in one step.
  template <typename T>
  static T decode(const QByteArray& data) {
    return parse(data).as<T>();
  }

  const QJsonValue& raw() const { return value_; }
  const QStringList& codingPath() const { return path_; }
  bool isNull() const { return value_.isNull() || value_.isUndefined(); }
  bool isObject() const { return value_.isObject(); }
  bool isArray() const { return value_.isArray(); }
  bool isString() const { return value_.isString(); }

  // This value as T.
  template <typename T>
  T as() const {
    return JsonDecode<T>::decode(*this);
  }

  // Object members. `member` fails when this is not an object or the key is absent.
  bool has(const QString& key) const;
  JsonValue member(const QString& key) const;
  QStringList keys() const;

  // A required member: absent is keyNotFound, null is valueNotFound.
  template <typename T>
  T get(const QString& key) const {
    const JsonValue m = member(key);
    if (m.isNull()) m.failNull(JsonDecode<T>::typeName());
    return m.as<T>();
  }
  // An optional member: absent or null gives nothing; another type still fails.
  template <typename T>
  std::optional<T> opt(const QString& key) const {
    const auto m = optionalMember(key);
    if (!m) return std::nullopt;
    return m->as<T>();
  }
  // An optional member with a default for absent or null.
  template <typename T>
  T get(const QString& key, T fallback) const {
    auto v = opt<T>(key);
    return v ? std::move(*v) : std::move(fallback);
  }
  // The member when present and not null.
  std::optional<JsonValue> optionalMember(const QString& key) const;

  // Array elements. `elements` fails when this is not an array.
  QList<JsonValue> elements() const;

  // Throws a DecodingError at this value's coding path.
  [[noreturn]] void fail(DecodingError::Kind kind, const QString& description) const;
  [[noreturn]] void failType(const QString& expected) const;
  [[noreturn]] void failNull(const QString& expected) const;
  // The JSON type of this value as the error texts name it ("a string", "null", …).
  QString typeDescription() const;

 private:
  QJsonObject objectOrFail() const;
  QJsonValue value_;
  QStringList path_;
};

template <>
struct JsonDecode<QString> {
  static QString typeName() { return QStringLiteral("String"); }
  static QString decode(const JsonValue& value);
};
template <>
struct JsonDecode<bool> {
  static QString typeName() { return QStringLiteral("Bool"); }
  static bool decode(const JsonValue& value);
};
template <>
struct JsonDecode<int> {
  static QString typeName() { return QStringLiteral("Int"); }
  static int decode(const JsonValue& value);
};
template <>
struct JsonDecode<qint64> {
  static QString typeName() { return QStringLiteral("Int64"); }
  static qint64 decode(const JsonValue& value);
};
template <>
struct JsonDecode<double> {
  static QString typeName() { return QStringLiteral("Double"); }
  static double decode(const JsonValue& value);
};
// Dates follow Orvo's date rule (PeskDate, core/Models.h), defined beside it.
template <>
struct JsonDecode<QDateTime> {
  static QString typeName() { return QStringLiteral("Date"); }
  static QDateTime decode(const JsonValue& value);
};
template <>
struct JsonDecode<JsonValue> {
  static QString typeName() { return QStringLiteral("Value"); }
  static JsonValue decode(const JsonValue& value) { return value; }
};
template <>
struct JsonDecode<QJsonValue> {
  static QString typeName() { return QStringLiteral("Value"); }
  static QJsonValue decode(const JsonValue& value) { return value.raw(); }
};
template <>
struct JsonDecode<QJsonObject> {
  static QString typeName() { return QStringLiteral("Dictionary"); }
  static QJsonObject decode(const JsonValue& value);
};

template <typename T>
struct JsonDecode<std::optional<T>> {
  static QString typeName() { return JsonDecode<T>::typeName(); }
  static std::optional<T> decode(const JsonValue& value) {
    if (value.isNull()) return std::nullopt;
    return value.as<T>();
  }
};

template <typename T>
struct JsonDecode<QList<T>> {
  static QString typeName() { return QStringLiteral("Array"); }
  static QList<T> decode(const JsonValue& value) {
    QList<T> out;
    const auto items = value.elements();
    out.reserve(items.size());
    for (const auto& item : items) {
      if (item.isNull() && !std::is_same_v<T, JsonValue> && !std::is_same_v<T, QJsonValue>)
        item.failNull(JsonDecode<T>::typeName());
      out.append(item.as<T>());
    }
    return out;
  }
};

template <typename T>
struct JsonDecode<QSet<T>> {
  static QString typeName() { return QStringLiteral("Array"); }
  static QSet<T> decode(const JsonValue& value) {
    const auto list = value.as<QList<T>>();
    return QSet<T>(list.begin(), list.end());
  }
};

template <typename T>
struct JsonDecode<QMap<QString, T>> {
  static QString typeName() { return QStringLiteral("Dictionary"); }
  static QMap<QString, T> decode(const JsonValue& value) {
    QMap<QString, T> out;
    for (const auto& key : value.keys()) out.insert(key, value.get<T>(key));
    return out;
  }
};

namespace json {
// Writes an object as compact JSON with its keys sorted (QJsonObject keeps them sorted).
QByteArray sortedCompact(const QJsonObject& object);
}  // namespace json

}  // namespace veldin
