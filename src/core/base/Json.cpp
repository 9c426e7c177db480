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
    : value_(std::move(value)), path_(std::move(codingPath)) {}

JsonValue JsonValue::parse(const QByteArray& data) {
  // Wrapped in an array so that any JSON value may stand at the top of the document.
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson("[" + data + "\n]", &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                        QStringLiteral("The given data was not valid JSON."));
  }
  return JsonValue(doc.array().at(0));
}

QString JsonValue::typeDescription() const {
  switch (value_.type()) {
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

void JsonValue::fail(DecodingError::Kind kind, const QString& description) const {
  throw DecodingError(kind, path_, description);
}

void JsonValue::failType(const QString& expected) const {
  fail(DecodingError::Kind::typeMismatch,
       QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expected, typeDescription()));
}

void JsonValue::failNull(const QString& expected) const {
  fail(DecodingError::Kind::valueNotFound,
       QStringLiteral("Expected %1 value but found null instead.").arg(expected));
}

QJsonObject JsonValue::objectOrFail() const {
  if (isNull()) failNull(QStringLiteral("Dictionary"));
  if (!value_.isObject()) failType(QStringLiteral("Dictionary"));
  return value_.toObject();
}

bool JsonValue::has(const QString& key) const {
  return value_.isObject() && value_.toObject().contains(key);
}

JsonValue JsonValue::member(const QString& key) const {
  const QJsonObject object = objectOrFail();
  const auto it = object.constFind(key);
  if (it == object.constEnd()) {
    fail(DecodingError::Kind::keyNotFound,
         QStringLiteral("No value associated with key \"%1\".").arg(key));
  }
  return JsonValue(*it, path_ + QStringList{key});
}

std::optional<JsonValue> JsonValue::optionalMember(const QString& key) const {
  const QJsonObject object = objectOrFail();
  const auto it = object.constFind(key);
  if (it == object.constEnd() || it->isNull() || it->isUndefined()) return std::nullopt;
  return JsonValue(*it, path_ + QStringList{key});
}

QStringList JsonValue::keys() const { return objectOrFail().keys(); }

QList<JsonValue> JsonValue::elements() const {
  if (isNull()) failNull(QStringLiteral("Array"));
  if (!value_.isArray()) failType(QStringLiteral("Array"));
  const QJsonArray array = value_.toArray();
  QList<JsonValue> out;
  out.reserve(array.size());
  for (qsizetype i = 0; i < array.size(); ++i)
    out.append(JsonValue(array.at(i), path_ + QStringList{QStringLiteral("Index %1").arg(i)}));
  return out;
}

QString JsonDecode<QString>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (!value.raw().isString()) value.failType(typeName());
  return value.raw().toString();
}

bool JsonDecode<bool>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (!value.raw().isBool()) value.failType(typeName());
  return value.raw().toBool();
}

qint64 JsonDecode<qint64>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (!value.raw().isDouble()) value.failType(typeName());
  // toInteger falls back to its argument when the number is not a whole qint64: two different
  // fallbacks tell a real value from a fallback.
  const qint64 a = value.raw().toInteger(0);
  const qint64 b = value.raw().toInteger(1);
  if (a != b) {
    value.fail(DecodingError::Kind::dataCorrupted,
               QStringLiteral("Parsed JSON number <%1> does not fit in %2.")
                   .arg(value.raw().toDouble())
                   .arg(typeName()));
  }
  return a;
}

int JsonDecode<int>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (!value.raw().isDouble()) value.failType(typeName());
  const qint64 wide = JsonDecode<qint64>::decode(value);
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    value.fail(DecodingError::Kind::dataCorrupted,
               QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(wide));
  }
  return static_cast<int>(wide);
}

double JsonDecode<double>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (!value.raw().isDouble()) value.failType(typeName());
  return value.raw().toDouble();
}

QJsonObject JsonDecode<QJsonObject>::decode(const JsonValue& value) {
  if (value.isNull()) value.failNull(typeName());
  if (!value.raw().isObject()) value.failType(typeName());
  return value.raw().toObject();
}

namespace json {
QByteArray sortedCompact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
}  // namespace json

}  // namespace veldin
