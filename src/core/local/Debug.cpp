/*
 * Turns request bodies into size-limited records, folds them into a newest-first list, and
 * filters, exports, saves and reloads that list. DebugWire::messages sends event paths to event()
 * and other paths to batch(); both of these, like DebugMessage::decode, pass their records through
 * bounded(). DebugLog::apply merges new records into the list, and save() and load() rely on
 * encoded() and decode() agreeing on one UTC date form. No list is held here: the caller passes it
 * in and keeps the result.
 */
#include "core/local/Debug.h"

#include "core/base/Files.h"
#include "core/base/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

namespace veldin {

namespace {

const QString ellipsis = QStringLiteral("\u2026");
// The quoted T and Z are printed as they stand, so a time must be converted to UTC before it is
// formatted. Fractions of a second are lost on saving.
const QString dateFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");

QString cutField(const QString& text) { return Text::cutGraphemes(text, DebugWire::fieldLimit, ellipsis); }
std::optional<QString> cutField(const std::optional<QString>& text) {
  return text ? std::optional(cutField(*text)) : std::nullopt;
}

// Every field bounded: the text at its own limit, the others at the field limit.
DebugMessage bounded(DebugMessage m) {
  // The id is cut as well. An update's id goes through the same cut, so a long one still matches
  // its message in DebugLog::apply.
  m.id = cutField(m.id);
  m.project = cutField(m.project);
  m.kind = cutField(m.kind);
  m.label = cutField(m.label);
  m.text = Text::cutGraphemes(m.text, DebugWire::textLimit, ellipsis);
  m.origin = cutField(m.origin);
  m.color = cutField(m.color);
  return m;
}

// A missing key, a null and a number all count as absent, but an empty text is returned as a
// present, empty value.
std::optional<QString> textMember(const QJsonObject& object, const QString& key) {
  const QJsonValue v = object.value(key);
  return v.isString() ? std::optional(v.toString()) : std::nullopt;
}
// Falling back to an empty object lets callers go on looking up members without a test; they
// simply find none.
QJsonObject objectMember(const QJsonObject& object, const QString& key) {
  const QJsonValue v = object.value(key);
  return v.isObject() ? v.toObject() : QJsonObject();
}

// A number as the JSON writer writes it.
QString numberText(double number) {
  // A JSON document needs an array or object at its root, so the number is wrapped in an array and
  // the two brackets are cut off: "[1.5]" becomes "1.5".
  const QByteArray array = QJsonDocument(QJsonArray{number}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// This and DebugWire::compact call each other. Arrays and objects go there and are written at
// once, while plain values come here, so the calls cannot loop.
QString plainText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: return numberText(value.toDouble());
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Array:
    case QJsonValue::Object: return DebugWire::compact(value);
    default: return QStringLiteral("null");
  }
}

std::optional<QString> originText(const QJsonObject& origin) {
  const auto file = textMember(origin, QStringLiteral("file"));
  if (!file) return std::nullopt;
  QString path = *file;
  while (path.endsWith('/')) path.chop(1);
  const QString last = path.mid(path.lastIndexOf('/') + 1);
  QString line = QStringLiteral("?");
  for (const auto& key : {QStringLiteral("line_number"), QStringLiteral("line")}) {
    // The first key present decides, whatever its type: a null "line_number" gives "null" even
    // when "line" holds a number.
    if (origin.contains(key)) {
      line = plainText(origin.value(key));
      break;
    }
  }
  return last + ':' + line;
}

QList<DebugMessage> batch(const QJsonObject& body, const QJsonObject& meta, const QDateTime& now) {
  const auto uuid = textMember(body, QStringLiteral("uuid"));
  const QJsonValue payloads = body.value(QStringLiteral("payloads"));
  if (!uuid || !payloads.isArray()) return {};
  const QJsonArray items = payloads.toArray();
  // One payload that is not an object rejects the whole batch, so a batch is never taken in part.
  if (!std::all_of(items.begin(), items.end(), [](const QJsonValue& v) { return v.isObject(); })) return {};

  const QString project = DebugWire::name(textMember(meta, QStringLiteral("project_name")));
  QList<DebugMessage> out;
  out.reserve(items.size());
  for (const QJsonValue& item : items) {
    const QJsonObject payload = item.toObject();
    const QJsonObject content = objectMember(payload, QStringLiteral("content"));
    const QJsonValue origin = payload.value(QStringLiteral("origin"));
    // The values are matched to DebugMessage's fields by position, so a change in the order of
    // those fields must be repeated here, in event() and in decode(). All messages of a batch
    // share the body's uuid, which is what later updates refer to.
    out.append(bounded({*uuid, project, textMember(payload, QStringLiteral("type")).value_or(QStringLiteral("log")),
                        textMember(content, QStringLiteral("label")), DebugWire::preview(content),
                        origin.isObject() ? originText(origin.toObject()) : std::nullopt,
                        textMember(content, QStringLiteral("color")), now}));
  }
  return out;
}

// Unlike batch(), this rejects nothing: an empty body still gives one "info" message with a fresh
// id, no label and an empty text.
DebugMessage event(const QJsonObject& body, const QJsonObject& meta, const QDateTime& now) {
  const QJsonObject tags = objectMember(body, QStringLiteral("tags"));

  // The first present candidate decides, even when it is not a text.
  std::optional<QString> projectName;
  // If "project" in the tags is the number 5, the search stops there with no name, and the message
  // goes under "Sans projet" even when the meta has a "source".
  for (const auto& [object, key] : {std::pair{&tags, QStringLiteral("project")},
                                    std::pair{&meta, QStringLiteral("source")},
                                    std::pair{&meta, QStringLiteral("project_name")}}) {
    if (object->contains(key)) {
      projectName = textMember(*object, key);
      break;
    }
  }

  QString text = textMember(body, QStringLiteral("message")).value_or(QString());
  const QJsonValue error = body.value(QStringLiteral("error"));
  // An error object replaces the body's message altogether, even when none of its three parts
  // holds any text.
  if (error.isObject()) {
    QStringList parts;
    for (const auto& key : {QStringLiteral("name"), QStringLiteral("message"), QStringLiteral("stack")}) {
      const auto part = textMember(error.toObject(), key);
      if (part && !part->isEmpty()) parts.append(*part);
    }
    text = parts.join('\n');
  }
  // The test is for presence, so a null context still adds a line reading "null".
  if (body.contains(QStringLiteral("context"))) {
    const QString c = DebugWire::compact(body.value(QStringLiteral("context")));
    text = text.isEmpty() ? c : text + '\n' + c;
  }

  std::optional<QString> label;
  if (!tags.isEmpty()) {
    QStringList parts;
    // QJsonObject iterates in key order, so the label does not depend on the sender's order: user
    // 7 and env prod give "env=prod user=7".
    for (auto it = tags.begin(); it != tags.end(); ++it) parts.append(it.key() + '=' + plainText(it.value()));
    label = parts.join(' ');
  }

  const QString id = textMember(body, QStringLiteral("id"))
                         .value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  return bounded({id, DebugWire::name(projectName),
                  textMember(body, QStringLiteral("level")).value_or(QStringLiteral("info")), label, text,
                  std::nullopt, std::nullopt, now});
}

std::optional<QDateTime> parseDate(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
  if (!form.match(text).hasMatch()) return std::nullopt;
  // The digits are UTC's: read as a local wall time they could name no time at all (a
  // daylight-saving gap) or two, so the day and the time are read on their own.
  const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
  const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
  // The pattern checks only the shape; month 13 or hour 25 gets past it and is refused here.
  if (!day.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(day, time, QTimeZone::utc());
}

// For example, "a``b```" searched for the backtick gives 3; a text without the character gives 0.
qsizetype longestRun(const QString& text, QChar c) {
  qsizetype longest = 0, run = 0;
  for (const QChar x : text) {
    run = x == c ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

bool DebugMessage::isError() const {
  return kind == QStringLiteral("exception") || kind == QStringLiteral("error") ||
         color == QStringLiteral("red");
}

DebugMessage DebugMessage::decode(const JsonValue& value) {
  const JsonValue at = value.member(QStringLiteral("receivedAt"));
  const auto date = parseDate(value.get<QString>(QStringLiteral("receivedAt")));
  // The date is dereferenced just below, so this relies on fail() not returning.
  if (!date) at.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Expected date string to be ISO8601-formatted."));
  // The limits are applied again on reading, so a stored record with longer fields comes back cut.
  return bounded({value.get<QString>(QStringLiteral("id")), value.get<QString>(QStringLiteral("project")),
                  value.get<QString>(QStringLiteral("kind")), value.opt<QString>(QStringLiteral("label")),
                  value.get<QString>(QStringLiteral("text")), value.opt<QString>(QStringLiteral("origin")),
                  value.opt<QString>(QStringLiteral("color")), *date});
}

QJsonObject DebugMessage::encoded() const {
  QJsonObject o{{QStringLiteral("id"), id},
                {QStringLiteral("project"), project},
                {QStringLiteral("kind"), kind},
                {QStringLiteral("text"), text},
                {QStringLiteral("receivedAt"), receivedAt.toUTC().toString(dateFormat)}};
  if (label) o.insert(QStringLiteral("label"), *label);
  if (origin) o.insert(QStringLiteral("origin"), *origin);
  if (color) o.insert(QStringLiteral("color"), *color);
  return o;
}

namespace DebugWire {

QList<DebugMessage> messages(const QString& path, const QByteArray& body, const QDateTime& now) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  // A body that is not valid JSON parses to a null document, which is not an object either, so it
  // ends here too.
  if (!document.isObject()) return {};
  const QJsonObject object = document.object();
  const QJsonObject meta = objectMember(object, QStringLiteral("meta"));
  // event() yields exactly one message, so an empty result for such a path means that the body was
  // not a JSON object.
  if (path.startsWith(QStringLiteral("/api/v1/events"))) return {event(object, meta, now)};
  return batch(object, meta, now);
}

QString compact(const QJsonValue& value) {
  // Only a text passed in directly loses its quotes; a text inside an array or object keeps its
  // quotes and escapes.
  if (value.isString()) return value.toString();
  // Qt's writer keeps object keys sorted and leaves slashes alone.
  if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  return plainText(value);
}

QString name(const std::optional<QString>& project) {
  return project && !project->isEmpty() ? *project : QStringLiteral("Sans projet");
}

QString preview(const QJsonObject& content) {
  // The first of these keys that holds a text wins, even an empty one.
  for (const auto& key : {QStringLiteral("content"), QStringLiteral("message"), QStringLiteral("text")})
    if (const auto text = textMember(content, key)) return *text;
  if (const auto type = textMember(content, QStringLiteral("class")))
    return *type + QStringLiteral(" : ") + textMember(content, QStringLiteral("message")).value_or(QString());
  if (content.contains(QStringLiteral("values"))) return compact(content.value(QStringLiteral("values")));
  // Label and colour have fields of their own in the message, so they are left out here: content
  // holding only a label gives an empty text.
  QJsonObject rest = content;
  rest.remove(QStringLiteral("label"));
  rest.remove(QStringLiteral("color"));
  return rest.isEmpty() ? QString() : compact(rest);
}

}  // namespace DebugWire

bool DebugFilter::keep(const DebugMessage& message) const {
  // Trimming makes a search of only blanks count as no search, which keeps every message that
  // passes the two exact tests below.
  const QString needle = Text::trimHorizontal(text);
  if (level && *level != message.kind) return false;
  if (project && *project != message.project) return false;
  if (needle.isEmpty()) return true;
  return Text::searchContains(message.text, needle) ||
         Text::searchContains(message.label.value_or(QString()), needle) ||
         Text::searchContains(message.origin.value_or(QString()), needle);
}

namespace DebugLog {

const QSet<QString>& updates() {
  // Being in this set is what keeps a kind from being added to the list as a message of its own.
  static const QSet<QString> kinds{QStringLiteral("color"), QStringLiteral("label"), QStringLiteral("size"),
                                   QStringLiteral("remove"), QStringLiteral("hide"), QStringLiteral("show")};
  return kinds;
}

// The list is taken by value and returned, so the caller's copy stays as it was until it stores
// the result. Incoming A, B, C end up as C, B, A at the front.
QList<DebugMessage> apply(const QList<DebugMessage>& incoming, QList<DebugMessage> list) {
  for (const DebugMessage& m : incoming) {
    if (m.kind == QStringLiteral("clear_all")) {
      // This also drops messages added earlier in the same call; those that come after it are
      // kept.
      list.clear();
      continue;
    }
    if (!updates().contains(m.kind)) {
      list.prepend(m);
      continue;
    }
    // The search runs from the newest, so when several messages share an id only the latest one
    // changes. An update that matches nothing is dropped.
    const auto found = std::find_if(list.begin(), list.end(), [&](const DebugMessage& x) { return x.id == m.id; });
    if (found == list.end()) continue;
    // The new value is copied even when absent, so a colour update without a colour removes the
    // one that was there.
    if (m.kind == QStringLiteral("color")) found->color = m.color;
    else if (m.kind == QStringLiteral("label")) found->label = m.label;
    else if (m.kind == QStringLiteral("remove") || m.kind == QStringLiteral("hide")) list.erase(found);
  }
  // The oldest messages are at the end, so shortening the list drops those: 1,000 kept and 3 added
  // lose the last three.
  if (list.size() > cap) list.resize(cap);
  return list;
}

// The fence is three backticks unless the text holds three in a row; then it is made of tildes, at
// least four. A text with three backticks and a run of five tildes gets a fence of six tildes.
QString markdown(const QList<DebugMessage>& messages) {
  QStringList blocks;
  blocks.reserve(messages.size());
  for (const DebugMessage& m : messages) {
    QStringList header{QStringLiteral("**") + m.kind + QStringLiteral("**"), m.project};
    if (m.label) header.append(*m.label);
    if (m.origin) header.append('`' + *m.origin + '`');
    header.append(m.receivedAt.toUTC().toString(dateFormat));
    // A fence longer than any run of its character in the text, so the text cannot close it.
    const QString fence = m.text.contains(QStringLiteral("```"))
                              ? QString(std::max<qsizetype>(4, longestRun(m.text, '~') + 1), '~')
                              : QString(std::max<qsizetype>(3, longestRun(m.text, '`') + 1), '`');
    blocks.append(header.join(QStringLiteral(" \u00B7 ")) + QStringLiteral("\n\n") + fence + '\n' + m.text +
                  '\n' + fence);
  }
  return blocks.join(QStringLiteral("\n\n"));
}

QList<DebugMessage> load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  file.close();
  const QJsonDocument document = QJsonDocument::fromJson(data);
  if (!document.isArray()) {
    // Not ours to overwrite: keep it aside for whoever wants to look at it.
    QFile::remove(path + QStringLiteral(".bad"));
    // QFile::rename does not overwrite an existing file, hence the removal just before it. Only
    // the latest file moved aside is kept.
    QFile::rename(path, path + QStringLiteral(".bad"));
    return {};
  }
  QList<DebugMessage> out;
  const QJsonArray items = document.array();
  for (qsizetype i = 0; i < items.size(); ++i) {
    try {
      out.append(DebugMessage::decode(JsonValue(items[i], {QStringLiteral("Index %1").arg(i)})));
    } catch (const DecodingError&) {
      // One bad record costs only itself.
    }
  }
  return out;
}

void save(const QList<DebugMessage>& messages, const QString& path) {
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  // This must be read before mkpath(), after which the folder exists in either case.
  const bool made = !QFileInfo::exists(folder);
  if (!QDir().mkpath(folder))
    throw DebugLogError(QStringLiteral("Impossible de créer le dossier %1.").arg(folder));
  // A folder made here is the user's alone; one that was there keeps its mode.
  if (made) QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  QJsonArray array;
  // The list is newest first, so 1,200 messages are saved as the newest 1,000, in the order that
  // load() returns them.
  for (qsizetype i = 0; i < std::min(messages.size(), cap); ++i) array.append(messages[i].encoded());
  if (const auto error = Files::replace(path, QJsonDocument(array).toJson(QJsonDocument::Compact),
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw DebugLogError(QStringLiteral("Impossible d’écrire %1 : %2").arg(path, *error));
}

}  // namespace DebugLog

}  // namespace veldin
