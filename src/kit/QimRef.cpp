/*
 * Turns references into text, JSON and clipboard data and back. Reading in each form ends in
 * parse(), which splits the text and resolves the kind, then in make(), which applies the
 * identifier rule before it constructs anything. parse() and make() answer bad input with nothing,
 * while fromJson() and read() turn that into a DecodingError.
 */
#include "kit/QimRef.h"

#include <QMimeData>

#include <iterator>

namespace qim {

namespace {

// Indexed by the kind's value, in declaration order.
constexpr const char* kKindRaw[] = {
    "company", "mission",      "note",         "quote",        "invoice", "ticket", "lead",
    "product", "release",      "pesk-project", "brand",        "moodboard", "presentation",
    "conversation", "call",    "bug",          "topic",        "run",     "pellory-project",
};
// Nineteen kinds, nineteen names: a kind added at the end without its text stops the build, but a
// wrong order does not.
static_assert(std::size(kKindRaw) == static_cast<size_t>(QimRef::Kind::pelloryProject) + 1);

const QString kPrefix = QStringLiteral("qim:");

}  // namespace

QString rawValue(QimRef::Kind kind) { return QString::fromLatin1(kKindRaw[static_cast<int>(kind)]); }

template <>
std::optional<QimRef::Kind> fromRaw<QimRef::Kind>(const QString& text) {
  for (const QimRef::Kind kind : QimRef::allKinds())
    if (rawValue(kind) == text) return kind;
  return std::nullopt;
}

const QList<QimRef::Kind>& QimRef::allKinds() {
  static const QList<Kind> kinds = [] {
    QList<Kind> all;
    // The casts are valid because the kinds are numbered from 0 without gaps and the table has one
    // entry for each.
    for (size_t i = 0; i < std::size(kKindRaw); ++i) all.append(static_cast<Kind>(i));
    return all;
  }();
  return kinds;
}

const QMap<QString, QimRef::Kind>& QimRef::aliases() {
  // Reading "qim:orvo-project/7" gives a peskProject, which text() then writes as
  // "qim:pesk-project/7".
  static const QMap<QString, Kind> table{
      {QStringLiteral("orvo-project"), Kind::peskProject},
      {QStringLiteral("dunmere-project"), Kind::pelloryProject},
  };
  return table;
}

bool QimRef::isValidID(const QString& id) {
  if (id.isEmpty() || id.size() > 64) return false;
  // Both would pass the character test below, which allows dots.
  if (id == QLatin1String(".") || id == QLatin1String("..")) return false;
  for (const QChar c : id) {
    const char16_t u = c.unicode();
    // Spelled out as ASCII ranges, since QChar's own letter and digit tests also accept accented
    // letters and other scripts.
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                    u == '-' || u == '_' || u == '.';
    if (!ok) return false;
  }
  return true;
}

std::optional<QimRef> QimRef::make(Kind kind, const QString& id) {
  if (!isValidID(id)) return std::nullopt;
  return QimRef(kind, id);
}

std::optional<QimRef> QimRef::parse(const QString& text) {
  const QString trimmed = text.trimmed();
  if (!trimmed.startsWith(kPrefix)) return std::nullopt;
  const QStringList pieces = trimmed.mid(kPrefix.size()).split('/');
  // Exactly one slash: "qim:note" gives one piece and "qim:note/a/b" three, both refused.
  // "qim:note/" gives two, and make() refuses the empty identifier.
  if (pieces.size() != 2) return std::nullopt;
  std::optional<Kind> kind;
  if (const auto alias = aliases().constFind(pieces[0]); alias != aliases().constEnd())
    kind = *alias;
  else
    kind = fromRaw<Kind>(pieces[0]);
  if (!kind) return std::nullopt;
  return make(*kind, pieces[1]);
}

QString QimRef::text() const { return kPrefix + rawValue(kind_) + '/' + id_; }

QJsonValue QimRef::toJson() const { return text(); }

QimRef QimRef::fromJson(const QJsonValue& value, const QStringList& codingPath) {
  if (!value.isString())
    throw DecodingError(DecodingError::Kind::typeMismatch, codingPath,
                        QStringLiteral("Expected to decode String but found another value instead."));
  const QString string = value.toString();
  // As lenient as parse(): aliases and surrounding white space are accepted, so writing the value
  // back can give a different string.
  if (const auto ref = parse(string)) return *ref;
  throw DecodingError(DecodingError::Kind::dataCorrupted, codingPath,
                      QStringLiteral("Not an QIM reference: ") + string);
}

QString QimRef::mimeType() { return QStringLiteral("qimco.ref"); }

void QimRef::writeTo(QMimeData& data) const {
  data.setData(mimeType(), text().toUtf8());
  // The plain text serves programs that do not know the reference format; read() does not look at
  // it.
  data.setText(text());
}

QMimeData* QimRef::toMimeData() const {
  auto* data = new QMimeData;
  writeTo(*data);
  return data;
}

bool QimRef::canRead(const QMimeData& data) { return data.hasFormat(mimeType()); }

QimRef QimRef::read(const QMimeData& data) {
  // Bytes that are not valid UTF-8 decode to replacement characters, which match no prefix, kind
  // or identifier, so they end in the same error as a missing format.
  if (canRead(data))
    if (const auto ref = parse(QString::fromUtf8(data.data(mimeType())))) return *ref;
  throw DecodingError(DecodingError::Kind::dataCorrupted, {}, QString());
}

}  // namespace qim
