/*
 * Parses JSON text into a value that knows where it sits in the document, and decodes it into Qt
 * and C++ types with strict type checks. A parsed root hands out children that point back to their
 * parent, so a path is put together by walking up when an error or a copy needs it. Failures in
 * parsing, lookup and decoding all surface as a thrown DecodingError. Lookups in an object share
 * one cached set of members, filled on first use. Children read through that cache, so the parent
 * must outlive them unless they are copied.
 */
#include "core/base/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace veldin {

DecodingError::DecodingError(Kind kind, QStringList codingPath, QString debugDescription)
    : kind_(kind), codingPath_(std::move(codingPath)), debugDescription_(std::move(debugDescription)) {
  what_ = QStringLiteral("%1 at \"%2\": %3")
              .arg(kindName(kind_), codingPathText(), debugDescription_)
              .toStdString();
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name.
QString DecodingError::kindName(Kind kind) {
  switch (kind) {
    case Kind::typeMismatch: return QStringLiteral("typeMismatch");
    case Kind::keyNotFound: return QStringLiteral("keyNotFound");
    case Kind::valueNotFound: return QStringLiteral("valueNotFound");
    case Kind::dataCorrupted: return QStringLiteral("dataCorrupted");
  }
  return {};
}

JsonValue::JsonValue(QJsonValue value, QStringList codingPath)
    : value_(std::move(value)), type_(value_.type()), path_(std::move(codingPath)) {}

// A copy stands on its own: it takes the value behind the reference and the whole path spelled
// out, so it stays usable after the parent is gone.
JsonValue::JsonValue(const JsonValue& other)
    : value_(other.value_), type_(other.type_), object_(other.object_), path_(other.codingPath()) {
  if (other.ref_) value_ = *other.ref_;
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this == &other) return *this;
  // Path and value are read from `other` before anything changes here, because `other` may be a
  // child of this very value, as in v = v.member(k).
  QStringList path = other.codingPath();
  value_ = other.raw();
  ref_.reset();
  type_ = other.type_;
  object_ = other.object_;
  path_ = std::move(path);
  parent_ = nullptr;
  key_ = Key(QString());
  return *this;
}

QString JsonValue::Key::name() const {
  // The index wins over both names: index 3 gives "Index 3". A null literal means the name is held
  // in `text`.
  if (index >= 0) return QStringLiteral("Index %1").arg(index);
  if (!literal.isNull()) return literal.toString();
  return text;
}

// Recurses to the value without a parent, whose stored path comes first. With an empty root path,
// key "b" under key "a" gives ["a", "b"].
QStringList JsonValue::codingPath() const {
  if (!parent_) return path_;
  QStringList path = parent_->codingPath();
  path.append(key_.name());
  return path;
}

JsonValue JsonValue::parse(const QByteArray& data) {
  QJsonParseError error{};
  // An object or an array is parsed as it is; any other value at the top is wrapped in an array
  // first, which QJsonDocument needs.
  qsizetype start = 0;
  while (start < data.size() && (data[start] == ' ' || data[start] == '\t' || data[start] == '\n' ||
                                 data[start] == '\r'))
    ++start;
  const bool container = start < data.size() && (data[start] == '{' || data[start] == '[');
  const QJsonDocument doc = QJsonDocument::fromJson(container ? data : "[" + data + "\n]", &error);
  // The size check rejects what the wrapping would otherwise let through: "1, 2" becomes an array
  // of two and blank input an array of none, while "42" becomes an array of one.
  const bool valid = error.error == QJsonParseError::NoError &&
                     (container ? !doc.isNull() : doc.isArray() && doc.array().size() == 1);
  if (!valid) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                        QStringLiteral("The given data was not valid JSON."));
  }
  if (!container) return JsonValue(doc.array().at(0));
  return JsonValue(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
}

QString JsonValue::typeDescription() const {
  switch (type_) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("a dictionary");
  }
  return {};
}

void JsonValue::failType(const QString& expected) const {
  fail(DecodingError::Kind::typeMismatch,
       QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expected, typeDescription()));
}

void JsonValue::failNull(const QString& expected) const {
  fail(DecodingError::Kind::valueNotFound,
       QStringLiteral("Expected %1 value but found null instead.").arg(expected));
}

// QJsonObject searches its sorted keys by ordering, one character at a time; a record's dozen
// keys are found sooner read in turn for equality, which the same members seen as a map do.
// Large objects (maps read key by key) keep the sorted search.
constexpr qsizetype mostReadInTurn = 20;

// `map` is built from the two members before it, so they must stay declared in this order, which
// `find` also relies on when it unpacks them. An object of 20 members gets a map; one of 21 leaves
// it empty.
JsonValue::Members::Members(QJsonObject o)
    : object(std::move(o)),
      readInTurn(object.size() <= mostReadInTurn),
      map(readInTurn ? QCborMap::fromJsonObject(object) : QCborMap()) {}

const JsonValue::Members& JsonValue::membersOrFail() const {
  if (!object_) {
    // Null is tested first so that it reports valueNotFound, and any other wrong type
    // typeMismatch. Both calls throw, so only an object reaches the cache.
    if (isNull()) failNull(QStringLiteral("Dictionary"));
    if (!isObject()) failType(QStringLiteral("Dictionary"));
    object_.emplace(read([](const auto& v) { return v.toObject(); }));
  }
  return *object_;
}

QJsonArray JsonValue::arrayOrFail() const {
  if (isNull()) failNull(QStringLiteral("Array"));
  if (!isArray()) failType(QStringLiteral("Array"));
  return read([](const auto& v) { return v.toArray(); });
}

// An absent key gives nullopt, but a key whose value is null is found. The reference points into
// the cached object and lasts no longer than it.
std::optional<QJsonValueConstRef> JsonValue::find(const Key& key) const {
  const auto& [object, readInTurn, map] = membersOrFail();
  if (!readInTurn) {
    const auto it = key.literal.isNull() ? object.constFind(key.text) : object.constFind(key.literal);
    if (it == object.constEnd()) return std::nullopt;
    return *it;
  }
  const auto it = key.literal.isNull() ? map.constFind(key.text) : map.constFind(key.literal);
  if (it == map.constEnd()) return std::nullopt;
  // The map was made from the object in the same member order, so a position in one serves in the
  // other: a key found at the third pair is offset 2 in both.
  return *(object.constBegin() + (it - map.constBegin()));
}

// Answers false for a value that is not an object, where the other lookups throw. A member holding
// null counts as present.
bool JsonValue::has(const Key& key) const {
  if (!isObject()) return false;
  const QJsonObject& object = objectOrFail();
  return key.literal.isNull() ? object.contains(key.text) : object.contains(key.literal);
}

// A null member is returned like any other, and fails only once it is decoded.
JsonValue JsonValue::member(const Key& key) const {
  auto found = find(key);
  if (!found) {
    fail(DecodingError::Kind::keyNotFound,
         QStringLiteral("No value associated with key \"%1\".").arg(key.name()));
  }
  return JsonValue(*found, this, key);
}

// Absent and null both give nullopt, but a value that is not an object still throws.
std::optional<JsonValue> JsonValue::optionalMember(const Key& key) const {
  auto found = find(key);
  if (!found) return std::nullopt;
  JsonValue m(*found, this, key);
  if (m.isNull()) return std::nullopt;
  return m;  // the copy into the optional keeps the path
}

// The names come in QJsonObject's sorted order, not in the order of the text.
QStringList JsonValue::keys() const { return objectOrFail().keys(); }

QList<JsonValue> JsonValue::elements() const {
  QList<JsonValue> out;
  out.reserve(elementCount());
  // Appending copies each item, which gives it its own value and full path, so the list can
  // outlive this value.
  forEachElement([&out](const JsonValue& item, qsizetype) { out.append(item); });
  return out;
}

void JsonValue::fail(DecodingError::Kind kind, const QString& description) const {
  throw DecodingError(kind, codingPath(), description);
}

QString JsonDecode<QString>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  // Without this check toString would turn a number into an empty string and hide the error.
  if (!value.isString()) value.failType(typeName());
  return value.read([](const auto& v) { return v.toString(); });
}

bool JsonDecode<bool>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (value.type() != QJsonValue::Bool) value.failType(typeName());
  return value.read([](const auto& v) { return v.toBool(); });
}

qint64 JsonDecode<qint64>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (value.type() != QJsonValue::Double) value.failType(typeName());
  // Most numbers are small whole ones, which a double holds exactly.
  const double d = value.read([](const auto& v) { return v.toDouble(); });
  // The bound is 2^53 and is excluded: 9007199254740993 rounds to 9007199254740992 as a double, so
  // it must go on to the exact integer read below.
  if (std::abs(d) < 9007199254740992.0 && d == std::trunc(d))
    return qint64(d);
  // toInteger falls back to its argument when the number is not a whole qint64: two different
  // fallbacks tell a real value from a fallback.
  const qint64 a = value.read([](const auto& v) { return v.toInteger(0); });
  const qint64 b = value.read([](const auto& v) { return v.toInteger(1); });
  // 1.5 reads as 0 and then 1, so it is refused; a real 0 reads as 0 both times and passes.
  if (a != b) {
    value.fail(DecodingError::Kind::dataCorrupted,
               QStringLiteral("Parsed JSON number <%1> does not fit in %2.")
                   .arg(d)
                   .arg(typeName()));
  }
  return a;
}

int JsonDecode<int>::decode(const JsonValue& value) {
  // Checked here before the 64-bit decoder does the same, so that the error names this type.
  if (value.isNull()) value.failNull(typeName());
  if (value.type() != QJsonValue::Double) value.failType(typeName());
  const qint64 wide = JsonDecode<qint64>::decode(value);
  // Compared while still 64 bits wide, since the cast would silently change the number: 2147483648
  // is refused.
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    value.fail(DecodingError::Kind::dataCorrupted,
               QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(wide));
  }
  return static_cast<int>(wide);
}

// Whole numbers are accepted too; beyond 2^53 the result is the nearest double.
double JsonDecode<double>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (value.type() != QJsonValue::Double) value.failType(typeName());
  return value.read([](const auto& v) { return v.toDouble(); });
}

QJsonObject JsonDecode<QJsonObject>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (!value.isObject()) value.failType(typeName());
  return value.read([](const auto& v) { return v.toObject(); });
}

namespace json {
// QJsonObject keeps its keys sorted, so equal objects give the same bytes whatever the order of
// insertion: "b" then "a" is written {"a":1,"b":2}.
QByteArray sortedCompact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
}  // namespace json

}  // namespace veldin
