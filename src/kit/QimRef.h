#pragma once
// A studio reference, "qim:<kind>/<id>": one thing that lives in one of the family apps. It is
// pasted, dragged, stored, put into links and logged as that one text.
//
// References arrive from other apps, so only the identifier rule's characters pass: nothing is
// percent-decoded, trimmed inside or case-folded.
#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "kit/DecodingError.h"
#include "kit/Raw.h"

#include <optional>

class QMimeData;

namespace qim {

class QimRef {
 public:
  // Declaration order is the order of allKinds().
  enum class Kind {
    company,
    mission,
    note,
    quote,
    invoice,
    ticket,
    lead,
    product,
    release,
    peskProject,
    brand,
    moodboard,
    presentation,
    conversation,
    call,
    bug,
    topic,
    run,
    pelloryProject,
  };

  static const QList<Kind>& allKinds();
  // Other names of a kind, accepted when reading only; the text form writes the raw value.
  static const QMap<QString, Kind>& aliases();

  // The reference, when `id` satisfies the identifier rule; stored unchanged.
  static std::optional<QimRef> make(Kind kind, const QString& id);
  // Reads the text form, surrounding white space and line breaks allowed; nothing otherwise.
  static std::optional<QimRef> parse(const QString& text);
  // Not empty, at most 64 characters, not "." or "..", only ASCII letters, digits, "-", "_", ".".
  static bool isValidID(const QString& id);

  Kind kind() const { return kind_; }
  const QString& id() const { return id_; }
  // "qim:" + the kind's raw value + "/" + the identifier: how a reference is shown and logged.
  QString text() const;

  friend bool operator==(const QimRef&, const QimRef&) = default;

  // JSON: one string holding the text form.
  QJsonValue toJson() const;
  // Throws DecodingError: typeMismatch for anything but a string, dataCorrupted with
  // "Not an QIM reference: " and the string for a string that is no reference.
  static QimRef fromJson(const QJsonValue& value, const QStringList& codingPath = {});

  // Copy and drag: the reference's own format (its UTF-8 text form) and a plain-text export.
  static QString mimeType();
  void writeTo(QMimeData& data) const;
  QMimeData* toMimeData() const;  // the caller owns it (a drag or the clipboard takes it)
  // Whether a drop or paste carries a reference. Plain text alone never does.
  static bool canRead(const QMimeData& data);
  // The reference a drop or paste carries; throws DecodingError (dataCorrupted, no description)
  // when it has no reference format or its text is no reference.
  static QimRef read(const QMimeData& data);

 private:
  QimRef(Kind kind, QString id) : kind_(kind), id_(std::move(id)) {}

  Kind kind_;
  QString id_;
};

QString rawValue(QimRef::Kind kind);
template <>
std::optional<QimRef::Kind> fromRaw<QimRef::Kind>(const QString& text);

inline size_t qHash(const QimRef& ref, size_t seed = 0) {
  return qHashMulti(seed, rawValue(ref.kind()), ref.id());
}

}  // namespace qim
