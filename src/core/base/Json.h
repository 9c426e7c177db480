#pragma once
// The one JSON reading helper. Every record decodes through JsonValue, so every record fails the
// same way: a DecodingError with its kind, the coding path and a debug description.
//
// Types are strict: a string is only a string, a boolean only a boolean, an integer only a whole
// number in range. Required members fail when absent (keyNotFound) or null (valueNotFound);
// optional members are empty when absent or null, and fail when present with another type.
#include <QCborMap>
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
#include <utility>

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
  // A copy keeps its coding path as its own text (see `Step`).
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) : JsonValue(std::as_const(other)) {}
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) { return *this = std::as_const(other); }

  // Parses a whole document (any JSON value at the top); invalid JSON is dataCorrupted.
  static JsonValue parse(const QByteArray& data);
  // Parses and decodes in one step.
  template <typename T>
  static T decode(const QByteArray& data) {
    return parse(data).as<T>();
  }

  // The value as Qt holds it. A member or an element is read in place in its parent until this
  // asks for it (see `read`).
  const QJsonValue& raw() const {
    if (ref_) {
      value_ = *ref_;
      ref_.reset();
    }
    return value_;
  }
  // Calls `f` with the value as Qt holds it: the reference into the parent, or the value itself.
  // The scalars read themselves through this, without making a value of each member first.
  template <typename F>
  decltype(auto) read(F&& f) const {
    return ref_ ? f(*ref_) : f(std::as_const(value_));
  }
  QStringList codingPath() const;
  // The JSON type, read once (Qt works it out anew at every question).
  QJsonValue::Type type() const { return type_; }
  bool isNull() const { return type_ == QJsonValue::Null || type_ == QJsonValue::Undefined; }
  bool isObject() const { return type_ == QJsonValue::Object; }
  bool isArray() const { return type_ == QJsonValue::Array; }
  bool isString() const { return type_ == QJsonValue::String; }

  // This value as T.
  template <typename T>
  T as() const {
    return JsonDecode<T>::decode(*this);
  }

  // Object members. `member` fails when this is not an object or the key is absent. Keys written
  // as literals are looked up as they are, without making a text of them.
  bool has(const QString& key) const { return has(Key(key)); }
  template <std::size_t N>
  bool has(const char (&key)[N]) const { return has(Key(key)); }
  JsonValue member(const QString& key) const& { return member(Key(key)); }
  template <std::size_t N>
  JsonValue member(const char (&key)[N]) const& { return member(Key(key)); }
  // A member of a value about to go: it holds its coding path itself.
  JsonValue member(const QString& key) && { return detached(member(Key(key))); }
  template <std::size_t N>
  JsonValue member(const char (&key)[N]) && {
    return detached(member(Key(key)));
  }
  QStringList keys() const;

  // A required member: absent is keyNotFound, null is valueNotFound.
  template <typename T>
  T get(const QString& key) const {
    return get<T>(Key(key));
  }
  template <typename T, std::size_t N>
  T get(const char (&key)[N]) const {
    return get<T>(Key(key));
  }
  // An optional member: absent or null gives nothing; another type still fails.
  template <typename T>
  std::optional<T> opt(const QString& key) const {
    return opt<T>(Key(key));
  }
  template <typename T, std::size_t N>
  std::optional<T> opt(const char (&key)[N]) const {
    return opt<T>(Key(key));
  }
  // An optional member with a default for absent or null.
  template <typename T>
  T get(const QString& key, T fallback) const {
    auto v = opt<T>(key);
    return v ? std::move(*v) : std::move(fallback);
  }
  template <typename T, std::size_t N>
  T get(const char (&key)[N], T fallback) const {
    auto v = opt<T>(Key(key));
    return v ? std::move(*v) : std::move(fallback);
  }
  // The member when present and not null.
  std::optional<JsonValue> optionalMember(const QString& key) const { return optionalMember(Key(key)); }
  template <std::size_t N>
  std::optional<JsonValue> optionalMember(const char (&key)[N]) const {
    return optionalMember(Key(key));
  }

  // Array elements. `elements` fails when this is not an array.
  QList<JsonValue> elements() const;
  // Calls `f` with each element in turn, without copying them; fails when this is not an array.
  template <typename F>
  void forEachElement(F&& f) const {
    const QJsonArray array = arrayOrFail();
    qsizetype i = 0;
    for (auto it = array.constBegin(); it != array.constEnd(); ++it, ++i) f(JsonValue(*it, this, Key(i)), i);
  }
  qsizetype elementCount() const {
    return isArray() ? read([](const auto& v) { return v.toArray().size(); }) : 0;
  }

  // Throws a DecodingError at this value's coding path.
  [[noreturn]] void fail(DecodingError::Kind kind, const QString& description) const;
  [[noreturn]] void failType(const QString& expected) const;
  [[noreturn]] void failNull(const QString& expected) const;
  // The JSON type of this value as the error texts name it ("a string", "null", …).
  QString typeDescription() const;

 private:
  // A member's key or an element's index, as the lookup and the coding path need it.
  struct Key {
    explicit Key(const QString& key) : text(key) {}
    template <std::size_t N>
    explicit Key(const char (&key)[N]) : literal(key, qsizetype(N - 1)) {}
    explicit Key(qsizetype i) : index(i) {}
    QString name() const;  // as the coding path writes it
    QString text;
    QLatin1StringView literal;  // a literal of the program: lives as long as the program
    qsizetype index = -1;
  };

  // The coding path of a value found in another one is its parent's path and its own key,
  // read only when an error needs it: decoding a record makes no text of its keys. Such a value
  // lives inside its parent's decoding, so it may point at it; a copy, which may outlive the
  // parent, takes the whole path along as its own.
  // It reads its value in place (`ref_`) in the parent's object or array, which live as long.
  JsonValue(QJsonValueConstRef ref, const JsonValue* parent, Key key)
      : type_(ref.type()), ref_(ref), parent_(parent), key_(std::move(key)) {}

  static JsonValue detached(const JsonValue& value) { return JsonValue(value); }
  bool has(const Key& key) const;
  JsonValue member(const Key& key) const;
  std::optional<JsonValue> optionalMember(const Key& key) const;
  // The member's value, or nothing when absent.
  std::optional<QJsonValueConstRef> find(const Key& key) const;

  template <typename T>
  T get(const Key& key) const {
    const JsonValue m = member(key);
    if (m.isNull()) m.failNull(JsonDecode<T>::typeName());
    return m.as<T>();
  }
  template <typename T>
  std::optional<T> opt(const Key& key) const {
    auto found = find(key);
    if (!found) return std::nullopt;
    const JsonValue m(*found, this, key);
    if (m.isNull()) return std::nullopt;
    return m.as<T>();
  }

  // The object, and the same members seen as a map for a record's few keys (see `find`).
  struct Members {
    explicit Members(QJsonObject o);
    QJsonObject object;
    bool readInTurn;
    QCborMap map;  // shares the object's members, when they are read in turn
  };
  // The object this value holds, made once: a record looks up each of its keys in it.
  const QJsonObject& objectOrFail() const { return membersOrFail().object; }
  const Members& membersOrFail() const;
  QJsonArray arrayOrFail() const;
  mutable QJsonValue value_;
  QJsonValue::Type type_ = QJsonValue::Null;
  mutable std::optional<QJsonValueConstRef> ref_;  // the value in its parent, until `raw` copies it
  mutable std::optional<Members> object_;
  QStringList path_;  // the coding path, when this value holds it itself
  const JsonValue* parent_ = nullptr;
  Key key_{QString()};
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
// Dates follow Orvo's date rule (PeskDate, core/orvo/Models.h), defined beside it.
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
    out.reserve(value.elementCount());
    value.forEachElement([&out](const JsonValue& item, qsizetype) {
      if (item.isNull() && !std::is_same_v<T, JsonValue> && !std::is_same_v<T, QJsonValue>)
        item.failNull(JsonDecode<T>::typeName());
      out.append(item.as<T>());
    });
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
