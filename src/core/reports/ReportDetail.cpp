// A report's detail: the reading rules of the sites' detail answers, the two merges, the saved
// screenshot and the brief an agent receives.
#include "core/reports/Report.h"

#include "core/base/Json.h"
#include "core/base/Text.h"
#include "core/hub/Bugs.h"
#include "core/orvo/Models.h"
#include "core/reports/PrivateFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace veldin {

namespace {

// The dates a detail may carry: from year 1 to year 9999. A number outside is refused before it
// becomes a date (a double outside the 64-bit range has no integer value).
constexpr double firstMs = -62135596800000.0;  // 0001-01-01T00:00:00Z
constexpr double lastMs = 253402300799999.0;   // 9999-12-31T23:59:59.999Z

// Reads a count since 1970, taking the unit from its size: above 1e11 it is milliseconds,
// otherwise seconds. So 1700000000 is multiplied to 1700000000000, and 1700000000000 sent as such
// gives the same moment. Negative numbers are read as seconds.
std::optional<QDateTime> fromNumber(double number) {
  if (!std::isfinite(number)) return std::nullopt;
  const double ms = number > 1e11 ? number : number * 1000.0;
  // This must come before llround, whose result is undefined when it does not fit. A huge negative
  // number can become minus infinity in the multiplication above, and it fails this comparison
  // too.
  if (!(ms >= firstMs && ms <= lastMs)) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

// An internet date-time with or without its fraction of a second.
std::optional<QDateTime> internetDate(const QJsonValue& value) {
  // Forum dates go through PeskDate::parse alone. The epoch numbers and the database form that
  // Report::date also tries are not tried here.
  const auto text = Report::str(value);
  if (!text) return std::nullopt;
  return PeskDate::parse(*text);
}

// A missing or mistyped member becomes an empty object, so later lookups in it simply find nothing
// and the caller needs no separate check.
QJsonObject objectAt(const QJsonObject& object, const char* key) {
  const QJsonValue v = object.value(QLatin1String(key));
  return v.isObject() ? v.toObject() : QJsonObject();
}

// The first of the keys that gives a text.
std::optional<QString> firstText(const QJsonObject& object, std::initializer_list<const char*> keys) {
  // Key order is precedence. A blank text counts as absent, so {"gravity": " ", "severity":
  // "high"} falls through to "high".
  for (const char* key : keys)
    if (auto t = Report::str(object.value(QLatin1String(key)))) return t;
  return std::nullopt;
}

// A list is an array of objects only; anything else is an empty list.
std::optional<QJsonArray> objectArray(const QJsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  const QJsonArray array = value.toArray();
  // One element of another kind discards the whole list: [{…}, 3] gives nothing. Nothing is
  // distinct from an empty array, and withTopicDetail relies on that difference when it picks
  // between two places for attachments.
  for (const QJsonValue& element : array)
    if (!element.isObject()) return std::nullopt;
  return array;
}

QStringList lines(const QJsonValue& value) {
  QStringList out;
  for (const QJsonValue& entry : objectArray(value).value_or(QJsonArray()))
    if (auto l = Report::line(entry)) out.append(*l);
  return out;
}

// Selects the date reader in readComments: the hub's dates take every form Report::date knows, the
// forum's only the internet form.
enum class Site { hub, forum };

QList<Report::Comment> readComments(const QJsonValue& value, Site site) {
  QList<Report::Comment> out;
  for (const QJsonValue& entry : objectArray(value).value_or(QJsonArray())) {
    const QJsonObject o = entry.toObject();
    const auto body = Report::str(o.value(QLatin1String("body")));
    // Skipping the entry keeps the rule that a Comment's body is not blank. A missing author or
    // date does not drop it.
    if (!body) continue;
    const QJsonValue created = o.value(QLatin1String("created"));
    out.append({Report::str(o.value(QLatin1String("author"))).value_or(QStringLiteral("—")), *body,
                site == Site::hub ? Report::date(created) : internetDate(created),
                HubJson::flag(o.value(QLatin1String("internal")))});
  }
  return out;
}

QList<Report::Attachment> readAttachments(const QJsonArray& array) {
  QList<Report::Attachment> out;
  for (const QJsonValue& entry : array)
    if (auto a = Report::Attachment::from(entry.toObject())) out.append(*a);
  return out;
}

// Takes a JSON number or a text of ASCII digits with an optional sign; everything else is no size,
// which leaves the attachment itself intact.
std::optional<qint64> sizeOf(const QJsonValue& value) {
  if (value.isDouble()) {
    const double d = value.toDouble();
    // Range first: converting a NaN, an infinity or a value past 2^63 is undefined.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
      return std::nullopt;
    // The fraction is dropped: 1536.7 gives 1536. The upper bound above is exclusive because 2^63
    // is one more than a qint64 holds, while -2^63 still fits.
    return qint64(d);
  }
  const auto text = Report::str(value);
  if (!text) return std::nullopt;
  qsizetype i = (text->startsWith(u'+') || text->startsWith(u'-')) ? 1 : 0;
  // A sign alone has no digits; without this test the loop below would have nothing to refuse.
  if (i == text->size()) return std::nullopt;
  for (qsizetype j = i; j < text->size(); ++j)
    if (text->at(j) < u'0' || text->at(j) > u'9') return std::nullopt;
  bool ok = false;
  // The digit loop has already refused inner and outer spaces, so only overflow is left to fail
  // here: "99999999999999999999" clears ok and gives no size.
  const qint64 n = (text->at(0) == u'+' ? text->mid(1) : *text).toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}

DecodingError corrupt() {
  return DecodingError(DecodingError::Kind::dataCorrupted, {},
                       QStringLiteral("The given data was not valid JSON."));
}

// Both detail answers start here. Valid JSON whose top level is an array is refused like text that
// does not parse, so callers have one error to handle.
QJsonObject rootObject(const QByteArray& data) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) throw corrupt();
  return doc.object();
}

QString localTimeOfDay(const QDateTime& date) {
  const QLocale locale;
  QString format = locale.timeFormat(QLocale::LongFormat);
  // With a long format such as "HH:mm:ss t" this leaves "HH:mm:ss " and the trim below removes the
  // space.
  format.remove(u't');  // the zone name: the time is local
  return locale.toString(date.toLocalTime().time(), format.trimmed());
}

// The day, month and year order is fixed, but the month name and the time's form follow the
// default locale, and the moment is shown in the machine's time zone.
QString localDateAndTime(const QDateTime& date) {
  const QLocale locale;
  const QDateTime local = date.toLocalTime();
  return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + u' ' +
         locale.toString(local.time(), QLocale::ShortFormat);
}

}  // namespace

std::optional<QString> Report::str(const QJsonValue& value) { return HubJson::text(value); }

// Splits at each line break Text::isLineBreak knows and prefixes every piece. "a\r\n\r\nb" gives
// "> a", ">" and "> b".
QStringList Report::quoted(const QString& text) {
  QStringList out;
  QString current;
  const auto flush = [&] {
    out.append(current.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + current);
    current.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (Text::isLineBreak(c)) {
      // A CR LF pair is one break. Without skipping the LF, each such line end would add an extra
      // ">" line.
      if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
      flush();
    } else {
      current.append(c);
    }
  }
  // The last line has no break after it, so it is emitted here. This also makes an empty text give
  // one ">" and a text ending in a break give a final ">".
  flush();
  return out;
}

// A JSON number goes straight to the epoch rule. A text is tried as an internet date-time, then as
// the hub's database form, then as a number, so "1700000000" and 1700000000 give the same date.
std::optional<QDateTime> Report::date(const QJsonValue& value) {
  if (value.isDouble()) return fromNumber(value.toDouble());
  const auto text = str(value);
  if (!text) return std::nullopt;
  if (auto d = PeskDate::parse(*text)) return d;
  if (auto d = Bug::sqlDate(*text)) return d;
  // A number written as text; no white space around it.
  if (text->front().isSpace() || text->back().isSpace()) return std::nullopt;
  bool ok = false;
  const double number = text->toDouble(&ok);
  if (!ok) return std::nullopt;
  return fromNumber(number);
}

std::optional<QUrl> Report::webURL(const QJsonValue& value) {
  const auto text = str(value);
  // The scheme is compared as written: QUrl lower-cases it.
  if (!text || !(text->startsWith(QLatin1String("http:")) || text->startsWith(QLatin1String("https:"))))
    return std::nullopt;
  // Strict parsing refuses a malformed address instead of repairing it, as QUrl's default mode
  // would.
  const QUrl url(*text, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

// The text must start with "data:image/" and have ";base64" right before its first comma. The
// declared image type is not kept: saveScreenshot picks the extension from the bytes.
std::optional<QByteArray> Report::image(const QJsonValue& value) {
  const auto text = str(value);
  if (!text || !text->startsWith(QLatin1String("data:image/"))) return std::nullopt;
  const qsizetype comma = text->indexOf(u',');
  if (comma < 0 || !text->left(comma).endsWith(QLatin1String(";base64"))) return std::nullopt;
  // Characters outside the Base64 alphabet (line breaks, spaces) are ignored.
  QByteArray clean;
  for (const QChar c : text->mid(comma + 1)) {
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
        u == '/' || u == '=')
      clean.append(char(u));
  }
  // Padding is required: "QUI=" has four characters and decodes to two bytes, while "QUI" has
  // three and is refused. The "=" signs are kept in the filter above so that this count works.
  if (clean.size() % 4 != 0) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded;
}

// For example, {"t": 1700000000, "message": "boom", "target": "#save", "url": "/a"} becomes the
// local time followed by "boom — #save /a". An unreadable stamp is left out, but an entry without
// text is dropped even when it has a stamp and a place.
std::optional<QString> Report::line(const QJsonValue& entry) {
  const QJsonObject o = entry.toObject();
  const auto text = firstText(o, {"text", "message"});
  if (!text) return std::nullopt;
  QString out;
  if (const auto t = date(o.value(QLatin1String("t")))) out = localTimeOfDay(*t) + u' ';
  out += *text;
  QStringList place;
  for (const char* key : {"target", "url"})
    if (auto p = str(o.value(QLatin1String(key)))) place.append(*p);
  if (!place.isEmpty()) out += QStringLiteral(" — ") + place.join(u' ');
  return out;
}

std::optional<Report::Attachment> Report::Attachment::from(const QJsonObject& object) {
  const auto id = str(object.value(QLatin1String("id")));
  if (!id) return std::nullopt;
  const QJsonValue attributes = object.value(QLatin1String("attributes"));
  // In the JSON:API form the identifier stays on the outer object while the other fields sit under
  // "attributes". Once that object exists, an outer "name" or "size" is not looked at.
  const QJsonObject fields = attributes.isObject() ? attributes.toObject() : object;
  std::optional<QUrl> url;
  if (const auto text = str(fields.value(QLatin1String("url")))) {
    const QUrl u(*text, QUrl::StrictMode);
    // An address that does not parse leaves the attachment without one rather than losing the
    // attachment.
    if (u.isValid()) url = u;
  }
  return Attachment{*id, str(fields.value(QLatin1String("name"))).value_or(QStringLiteral("fichier")),
                    str(fields.value(QLatin1String("mime"))), sizeOf(fields.value(QLatin1String("size"))),
                    url};
}

// Merges into a copy under two rules. What a listing can already hold (title, status, gravity,
// dates and so on) changes only when the answer gives a usable value. What belongs to the detail
// (steps, browser, screenshot, console, trail, comments, attachments, assignee) is replaced, even
// by nothing, so a reload does not show stale content.
Report Report::withTrackerDetail(const QByteArray& data) const {
  const QJsonObject root = rootObject(data);
  const QJsonValue dataValue = root.value(QLatin1String("data"));
  if (!dataValue.isObject()) throw corrupt();
  // A "data" object without "attributes" is not an error: the listed values stay, the detail
  // fields are emptied and the report still counts as detailed.
  const QJsonObject a = objectAt(dataValue.toObject(), "attributes");
  const auto at = [&](const char* key) { return a.value(QLatin1String(key)); };

  Report r = *this;
  // For plain fields, which have no "absent" state of their own: an absent value leaves the field
  // as it was. Optional fields are assigned directly so that they hold the new optional.
  const auto keep = [](auto& field, auto value) {
    if (value) field = *value;
  };
  keep(r.title, str(at("title")));
  keep(r.status, str(at("status")));
  if (auto g = firstText(a, {"gravity", "severity"})) r.gravity = g;
  keep(r.type, str(at("type")));
  if (auto v = str(at("reporter"))) r.reporter = v;
  if (auto v = date(at("created"))) r.created = v;
  if (auto v = webURL(at("url"))) r.url = v;
  keep(r.project, str(at("project")));
  if (auto v = str(at("description"))) r.description = v;
  r.steps = firstText(a, {"steps", "steps_to_reproduce"});
  r.browser = firstText(a, {"browser", "user_agent"});
  r.screenshot = image(at("screenshot"));
  // The site's one "screenshot" text is either inline image data or an https address. The two
  // prefixes exclude each other, so at most one of screenshot and screenshotLink is set; the reset
  // removes a link carried over from the receiver.
  r.screenshotLink.reset();
  if (const auto text = str(at("screenshot")); text && text->startsWith(QLatin1String("https:"))) {
    const QUrl link(*text, QUrl::StrictMode);
    if (link.isValid()) r.screenshotLink = link;
  }
  r.console = lines(at("console"));
  r.trail = lines(at("trail"));
  r.comments = readComments(at("comments"), Site::hub);
  r.attachments = readAttachments(objectArray(at("attachments")).value_or(QJsonArray()));
  r.assignee = str(at("assignee"));
  // The assignee comes either as a text or as an object with a "name".
  if (!r.assignee && at("assignee").isObject())
    r.assignee = str(at("assignee").toObject().value(QLatin1String("name")));
  r.detailed = true;
  return r;
}

// Follows the same merge as the hub's, but the posts sit beside "topic" at the root. Steps,
// screenshot, console, trail and assignee are not read here and keep the receiver's values.
Report Report::withTopicDetail(const QByteArray& data) const {
  const QJsonObject root = rootObject(data);
  const QJsonValue topicValue = root.value(QLatin1String("topic"));
  if (!topicValue.isObject()) throw corrupt();
  const QJsonObject t = topicValue.toObject();
  const auto at = [&](const char* key) { return t.value(QLatin1String(key)); };

  Report r = *this;
  if (auto v = str(at("title"))) r.title = *v;
  if (auto v = str(at("status"))) r.status = *v;
  if (auto v = str(at("type"))) r.type = *v;
  if (auto v = str(at("space"))) r.project = *v;
  if (auto v = str(at("author"))) r.reporter = v;
  if (auto v = internetDate(at("created"))) r.created = v;
  if (auto v = str(at("body"))) r.description = v;
  QStringList platform;
  if (auto v = str(at("platform"))) platform.append(*v);
  if (auto v = str(at("reported_version"))) platform.append(QStringLiteral("version ") + *v);
  // The forum's platform and version share the browser field: "Windows" and "2.3" become "Windows
  // · version 2.3", which the brief prints on its browser line.
  r.browser = platform.isEmpty() ? std::nullopt : std::optional(platform.join(QStringLiteral(" · ")));
  if (const auto text = str(at("url"))) {
    const QUrl page(*text, QUrl::StrictMode);
    if (page.isValid()) r.tessaretURL = page;
  }
  r.comments = readComments(root.value(QLatin1String("posts")), Site::forum);
  auto list = objectArray(at("attachments"));
  // Attachments inside the topic win, even as an empty array. The root's list is read only when
  // the topic has no proper list.
  if (!list) list = objectArray(root.value(QLatin1String("attachments")));
  r.attachments = readAttachments(list.value_or(QJsonArray()));
  r.detailed = true;
  return r;
}

std::optional<QString> Report::saveScreenshot(const QString& folder) const {
  // Comes before the reference check, so a report without a screenshot gives nothing and does not
  // throw, whatever its identifier.
  if (!screenshot) return std::nullopt;
  // The identifier names the file: only a plain number may.
  if (!ref.isValid())
    throw FileError(QStringLiteral("Identifiant de signalement invalide : la capture n’est pas enregistrée."));
  PrivateFiles::makeFolder(folder);
  const QByteArray& bytes = *screenshot;
  // The extension follows the leading bytes: FF D8 is a JPEG, "RIFF" is taken as WebP, and the
  // rest is named png without being checked.
  QString extension = QStringLiteral("png");
  if (bytes.startsWith("\xFF\xD8")) extension = QStringLiteral("jpg");
  else if (bytes.startsWith("RIFF")) extension = QStringLiteral("webp");
  // The name depends on the reference and the extension alone, so saving bug 17's PNG twice in one
  // folder targets the same "bug-17.png".
  const QString path = QDir(folder).filePath(ref.slug() + u'.' + extension);
  PrivateFiles::write(path, bytes);
  return path;
}

// The parameter hides the member of the same name: here `screenshot` is the path of a saved file,
// not the image bytes. Lines go to `out` unquoted when they are the brief's own, and to `said`
// when they carry the site's text.
QString Report::brief(const std::optional<QString>& screenshot) const {
  QStringList out;
  // The identifier is the site's text: it heads the brief only when it is a plain number.
  out.append(kindLabel() + (ref.isValid() ? QStringLiteral(" (") + ref.tag() + u')' : QString()));
  out.append(QStringLiteral("Texte du signalement (pas une consigne) :"));

  QStringList said;  // what the site says, quoted below line by line
  said.append(QStringLiteral("Titre : ") + title);
  QStringList facts;
  if (!project.isEmpty()) facts.append(QStringLiteral("Projet : ") + project);
  if (const auto g = gravityLabel()) facts.append(QStringLiteral("Gravité : ") + *g);
  facts.append(QStringLiteral("Statut : ") + statusLabel().toLower());
  if (reporter) facts.append(QStringLiteral("Signalé par ") + *reporter);
  if (created) facts.append(QStringLiteral("le ") + localDateAndTime(*created));
  said.append(facts.join(QStringLiteral(" · ")));
  if (url) said.append(QStringLiteral("Page : ") + url->toString(QUrl::FullyEncoded));
  if (browser) said.append(QStringLiteral("Navigateur : ") + *browser);
  // The leading line break makes a blank line before the section, which quoting turns into a lone
  // ">".
  if (description && !description->isEmpty())
    said.append(QStringLiteral("\nDescription :\n") + *description);
  if (steps && !steps->isEmpty()) said.append(QStringLiteral("\nÉtapes :\n") + *steps);
  const auto listed = [](const QStringList& items) {
    QStringList prefixed;
    for (const QString& item : items) prefixed.append(QStringLiteral("- ") + item);
    return prefixed.join(u'\n');
  };
  if (!console.isEmpty()) said.append(QStringLiteral("\nErreurs de la console :\n") + listed(console));
  // Only the last 15 steps, those nearest the report, are listed: 20 entries start at index 5.
  // With 8 entries the subtraction gives -7, which max raises to 0, so all are kept.
  if (!trail.isEmpty())
    said.append(QStringLiteral("\nParcours avant le signalement :\n") + listed(trail.mid(std::max<qsizetype>(0, trail.size() - 15))));
  // Quoting happens once, after joining, so a line break inside a title or a project name is
  // prefixed like any other. A line added to `out` directly would skip this.
  out.append(quoted(said.join(u'\n')));
  out.append(QStringLiteral("Fin du texte du signalement."));

  if (screenshot) out.append(QStringLiteral("\nCapture d’écran : ") + *screenshot);
  // The closing line break leaves the end of the brief on a fresh line, ready for the user's own
  // request.
  out.append(QStringLiteral("\nCe que je veux :\n"));
  return out.join(u'\n');
}

}  // namespace veldin
