#include "core/insights/SecurityWatch.h"

#include "core/base/Files.h"
#include "core/orvo/Paths.h"

#include <QSet>

#include <algorithm>

namespace veldin {

namespace {

// Keeps the first occurrence of each text, in order.
QStringList firstOccurrences(const QStringList& texts) {
  QStringList out;
  QSet<QString> seen;
  for (const QString& text : texts)
    if (!seen.contains(text)) {
      seen.insert(text);
      out.append(text);
    }
  return out;
}

QString groupKey(const KestromFinding& f) {
  return f.host + u'|' + f.name + u'|' + f.version;
}

}  // namespace

KestromFinding KestromFinding::decode(const JsonValue& v) {
  KestromFinding f;
  f.key = v.get<QString>(QStringLiteral("key"));
  f.where = v.get<QString>(QStringLiteral("where"));
  f.host = v.get<QString>(QStringLiteral("host"));
  f.scope = v.get<QString>(QStringLiteral("scope"));
  f.kind = v.get<QString>(QStringLiteral("kind"));
  f.name = v.get<QString>(QStringLiteral("name"));
  f.version = v.get<QString>(QStringLiteral("version"));
  f.id = v.get<QString>(QStringLiteral("id"));
  f.severity = v.get<QString>(QStringLiteral("severity"));
  f.fixed = v.get<QString>(QStringLiteral("fixed"));
  f.url = v.get<QString>(QStringLiteral("url"));
  f.title = v.get<QString>(QStringLiteral("title"));
  f.extra = v.opt<QString>(QStringLiteral("extra"));
  f.cves = v.get<QStringList>(QStringLiteral("cves"));
  f.score = v.opt<double>(QStringLiteral("score"));
  f.kev = v.get<bool>(QStringLiteral("kev"));
  return f;
}

const QHash<QString, int>& KestromFinding::sevRank() {
  // A function-local static: its first construction is safe when two threads ask at once.
  static const QHash<QString, int> table = {
      {QStringLiteral("critical"), 4},
      {QStringLiteral("high"), 3},
      {QStringLiteral("medium"), 2},
      {QStringLiteral("low"), 1},
  };
  return table;
}

int KestromFinding::rank() const { return sevRank().value(severity, 0); }

bool KestromFinding::urgent() const { return kev || severity == QLatin1String("critical"); }

bool KestromFinding::ranksAbove(const KestromFinding& other) const {
  if (kev != other.kev) return kev;
  if (rank() != other.rank()) return rank() > other.rank();
  const bool isPublic = scope == QLatin1String("public");
  const bool otherPublic = other.scope == QLatin1String("public");
  if (isPublic != otherPublic) return isPublic;
  return score.value_or(0) > other.score.value_or(0);
}

QString KestromAlert::id() const { return groupKey(top()); }

bool KestromAlert::kev() const {
  return std::any_of(findings.begin(), findings.end(), [](const auto& f) { return f.kev; });
}

bool KestromAlert::urgent() const {
  return std::any_of(findings.begin(), findings.end(), [](const auto& f) { return f.urgent(); });
}

QStringList KestromAlert::cves() const {
  QStringList all;
  for (const auto& f : findings) all += f.cves.isEmpty() ? QStringList{f.id} : f.cves;
  return firstOccurrences(all);
}

QStringList KestromAlert::places() const {
  QStringList all;
  for (const auto& f : findings) all.append(f.where);
  return firstOccurrences(all);
}

QString KestromAlert::package() const {
  const KestromFinding& t = top();
  if (t.kind != QLatin1String("envver")) return t.name;
  QString name = t.name;
  return name.remove(QStringLiteral("_VERSION"), Qt::CaseSensitive).toLower();
}

bool KestromAlert::isNew(const QDateTime& now) const {
  return firstSeen && firstSeen->msecsTo(now) < 604800LL * 1000;
}

namespace Kestrom {

namespace {

// A table of texts, or nothing when the file is missing, unreadable or holds anything else.
QMap<QString, QString> textTable(const QString& path) {
  const auto data = Files::read(path);
  if (!data) return {};
  try {
    return JsonValue::decode<QMap<QString, QString>>(*data);
  } catch (const DecodingError&) {
    return {};
  }
}

QString threshold(const QString& path) {
  const QString fallback = QStringLiteral("high");
  const auto data = Files::read(path);
  if (!data) return fallback;
  try {
    return JsonValue::decode<Targets>(*data).min_severity_public.value_or(fallback);
  } catch (const DecodingError&) {
    return fallback;
  }
}

// The UTC offsets that `zone` uses around a wall-clock time read as if it were UTC.
QList<int> nearbyOffsets(const QTimeZone& zone, const QDateTime& wallAsUtc) {
  QList<int> offsets;
  for (const qint64 shift : {-86400LL, 0LL, 86400LL}) {
    const int offset = zone.offsetFromUtc(wallAsUtc.addSecs(shift));
    if (!offsets.contains(offset)) offsets.append(offset);
  }
  return offsets;
}

}  // namespace

Targets Targets::decode(const JsonValue& v) {
  Targets t;
  // A threshold that is not a text counts as no threshold, not as an unreadable file.
  if (const auto m = v.optionalMember(QStringLiteral("min_severity_public")); m && m->isString())
    t.min_severity_public = m->raw().toString();
  return t;
}

QString folder() {
  // Resolved at each call: the home folder and the spelling of the sites folder may change.
  return Paths::builtInSites() + QStringLiteral("/veille");
}

std::optional<QList<KestromAlert>> alerts(const QString& folder, const QTimeZone& zone) {
  const QString state = folder + QStringLiteral("/state/");
  const auto data = Files::read(state + QStringLiteral("findings.json"));
  if (!data) return std::nullopt;
  QList<KestromFinding> findings;
  try {
    findings = JsonValue::decode<QList<KestromFinding>>(*data);
  } catch (const DecodingError&) {
    return std::nullopt;
  }
  return alerts(findings, textTable(state + QStringLiteral("seen.json")),
                textTable(state + QStringLiteral("acks.json")),
                threshold(state + QStringLiteral("targets.json")), zone);
}

QList<KestromAlert> alerts(const QList<KestromFinding>& findings,
                           const QMap<QString, QString>& seen, const QMap<QString, QString>& acks,
                           const QString& minSeverityPublic, const QTimeZone& zone) {
  const int threshold = KestromFinding::sevRank().value(minSeverityPublic, 3);

  // Groups in the order their first finding comes in the file.
  QList<QList<KestromFinding>> groups;
  QHash<QString, qsizetype> groupIndex;
  for (const KestromFinding& f : findings) {
    const bool kept = f.urgent() || (f.scope == QLatin1String("public") && f.rank() >= threshold);
    if (!kept) continue;
    const QString key = groupKey(f);
    const auto it = groupIndex.constFind(key);
    if (it == groupIndex.constEnd()) {
      groupIndex.insert(key, groups.size());
      groups.append({f});
    } else {
      groups[*it].append(f);
    }
  }

  QList<KestromAlert> out;
  out.reserve(groups.size());
  for (QList<KestromFinding>& group : groups) {
    std::stable_sort(group.begin(), group.end(),
                     [](const auto& a, const auto& b) { return a.ranksAbove(b); });
    KestromAlert alert;
    for (const KestromFinding& f : group) {
      const auto text = seen.constFind(f.key);
      if (text == seen.constEnd()) continue;
      const auto date = seenDate(*text, zone);
      if (date && (!alert.firstSeen || *date < *alert.firstSeen)) alert.firstSeen = date;
    }
    alert.findings = group;
    alert.note = ack(alert.top(), acks);
    out.append(std::move(alert));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.top().ranksAbove(b.top()); });
  return out;
}

std::optional<QString> ack(const KestromFinding& finding, const QMap<QString, QString>& acks) {
  const QString key = finding.host + u'|' + finding.name + u'|' +
                      (finding.cves.isEmpty() ? finding.id : finding.cves.join(u','));
  for (auto it = acks.constBegin(); it != acks.constEnd(); ++it)
    if (globMatches(it.key(), key)) return it.value();
  return std::nullopt;
}

QString problem() {
  return QStringLiteral("Kestrom : ses résultats sont introuvables (") + folder() +
         QStringLiteral("/state/findings.json). Le prochain passage de « Kestrom · veille "
                        "sécurité » dans Orvo les refait.");
}

std::optional<QDateTime> seenDate(const QString& text, const QTimeZone& zone) {
  // "yyyy-MM-dd'T'HH:mm:ss" read by hand: no shared parser state, so any thread may read.
  static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != qsizetype(sizeof shape - 1)) return std::nullopt;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (shape[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(shape[i])) return std::nullopt;
  }
  const auto number = [&](qsizetype from, qsizetype length) {
    return QStringView(text).mid(from, length).toInt();
  };
  const QDate date(number(0, 4), number(5, 2), number(8, 2));
  const QTime time(number(11, 2), number(14, 2), number(17, 2));
  if (!date.isValid() || !time.isValid() || !zone.isValid()) return std::nullopt;

  // The wall-clock time carries no offset: try each offset the zone uses near it. Of two valid
  // readings (the hour repeated when clocks go back) the later, standard-time one is taken; a
  // time the clocks skip is read with the offset from before the change.
  const QDateTime wallAsUtc(date, time, Qt::UTC);
  const QList<int> offsets = nearbyOffsets(zone, wallAsUtc);
  std::optional<QDateTime> best;
  for (const int offset : offsets) {
    const QDateTime candidate = wallAsUtc.addSecs(-offset);
    if (zone.offsetFromUtc(candidate) != offset) continue;
    if (!best || candidate > *best) best = candidate;
  }
  if (!best) best = wallAsUtc.addSecs(-offsets.first());
  return best;
}

namespace {

enum class Bracket { match, noMatch, literal, broken };

// One character class of a bracket expression ("alpha" in "[[:alpha:]]"), ASCII only as in the
// C locale; nothing for an unknown name.
std::optional<bool> inClass(const QString& name, char32_t c) {
  const bool ascii = c < 128;
  const auto is = [&](auto predicate) { return ascii && predicate(int(c)); };
  if (name == QLatin1String("alpha")) return is(::isalpha);
  if (name == QLatin1String("digit")) return is(::isdigit);
  if (name == QLatin1String("alnum")) return is(::isalnum);
  if (name == QLatin1String("upper")) return is(::isupper);
  if (name == QLatin1String("lower")) return is(::islower);
  if (name == QLatin1String("space")) return is(::isspace);
  if (name == QLatin1String("blank")) return is(::isblank);
  if (name == QLatin1String("punct")) return is(::ispunct);
  if (name == QLatin1String("xdigit")) return is(::isxdigit);
  if (name == QLatin1String("cntrl")) return is(::iscntrl);
  if (name == QLatin1String("graph")) return is(::isgraph);
  if (name == QLatin1String("print")) return is(::isprint);
  return std::nullopt;
}

// The bracket expression that opens at p[at] against one key character; `next` is set past it.
Bracket bracket(const std::u32string& p, size_t at, char32_t c, size_t& next) {
  size_t j = at + 1;
  const bool negate = j < p.size() && (p[j] == U'!' || p[j] == U'^');
  if (negate) ++j;
  bool matched = false;
  bool first = true;
  for (;;) {
    if (j >= p.size()) return Bracket::literal;  // never closed: a plain "["
    if (p[j] == U']' && !first) {
      next = j + 1;
      return matched != negate ? Bracket::match : Bracket::noMatch;
    }
    first = false;
    if (p[j] == U'[' && j + 1 < p.size() && p[j + 1] == U':') {
      const size_t close = p.find(U":]", j + 2);
      if (close != std::u32string::npos) {
        const QString name = QString::fromStdU32String(p.substr(j + 2, close - j - 2));
        const auto member = inClass(name, c);
        if (!member) return Bracket::broken;
        matched = matched || *member;
        j = close + 2;
        continue;
      }
    }
    char32_t low = p[j++];
    if (low == U'\\') {
      if (j >= p.size()) return Bracket::broken;
      low = p[j++];
    }
    if (j + 1 < p.size() && p[j] == U'-' && p[j + 1] != U']') {
      char32_t high = p[j + 1];
      j += 2;
      if (high == U'\\') {
        if (j >= p.size()) return Bracket::broken;
        high = p[j++];
      }
      matched = matched || (low <= c && c <= high);
    } else {
      matched = matched || low == c;
    }
  }
}

// Whether the one-character element at p[at] matches `c`; `next` is set past it.
bool element(const std::u32string& p, size_t at, char32_t c, size_t& next) {
  switch (p[at]) {
    case U'?':
      next = at + 1;
      return true;
    case U'\\':
      // A trailing backslash matches nothing.
      if (at + 1 >= p.size()) return false;
      next = at + 2;
      return p[at + 1] == c;
    case U'[':
      switch (bracket(p, at, c, next)) {
        case Bracket::match: return true;
        case Bracket::noMatch:
        case Bracket::broken: return false;
        case Bracket::literal: break;
      }
      [[fallthrough]];
    default:
      next = at + 1;
      return p[at] == c;
  }
}

}  // namespace

bool globMatches(const QString& pattern, const QString& key) {
  const std::u32string p = pattern.toStdU32String();
  const std::u32string k = key.toStdU32String();
  // Every element but "*" matches exactly one character, so on a mismatch it is enough to let
  // the last "*" take one more character and try again from there.
  size_t pi = 0, ki = 0;
  std::optional<size_t> star;
  size_t starKey = 0;
  while (ki < k.size()) {
    if (pi < p.size()) {
      if (p[pi] == U'*') {
        star = pi++;
        starKey = ki;
        continue;
      }
      size_t next = pi;
      if (element(p, pi, k[ki], next)) {
        pi = next;
        ++ki;
        continue;
      }
    }
    if (!star) return false;
    pi = *star + 1;
    ki = ++starKey;
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace Kestrom

}  // namespace veldin
