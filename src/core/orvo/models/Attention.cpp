/*
 * Turns approvals, escalations and runs into one list of items that wait for the user, and picks
 * the item to select next. The decoders fill the records from JSON. An escalation has no title
 * field, so its title and brief are cut from its Markdown text, line by line, whenever they are
 * asked for. Attention::items() calls both while it builds the list.
 */
#include "core/orvo/models/Attention.h"

#include "core/orvo/Models.h"
#include "core/base/Text.h"

#include <algorithm>

namespace veldin {

Approval Approval::decode(const JsonValue& v) {
  Approval a;
  a.id = v.get<QString>("id");
  a.runID = v.get<QString>("run_id");
  a.projectID = v.opt<QString>("project_id");
  a.title = v.get<QString>("title");
  a.description = v.get<QString>("description");
  a.createdAt = v.get<QString>("created_at");
  return a;
}

Escalation Escalation::decode(const JsonValue& v) {
  Escalation e;
  e.id = v.get<QString>("id");
  e.projectID = v.get<QString>("project_id");
  e.projectName = v.opt<QString>("project_name");
  e.document = v.get<QString>("document");
  e.createdAt = v.get<QDateTime>("created_at");
  return e;
}

namespace {

struct Line {
  qsizetype start;  // offset in the document
  QString text;     // without its line break
};

// The document's lines, cut at every line feed; a carriage return before the line feed belongs
// to the break, so documents written with CR LF read line by line too.
QList<Line> linesOf(const QString& document) {
  QList<Line> lines;
  qsizetype start = 0;
  while (true) {
    const qsizetype lf = document.indexOf(u'\n', start);
    const qsizetype end = lf < 0 ? document.size() : lf;
    qsizetype textEnd = end;
    // The length check keeps the look-back inside the current line: an empty first line has no
    // character before it.
    if (lf >= 0 && textEnd > start && document.at(textEnd - 1) == u'\r') --textEnd;
    lines.append({start, document.mid(start, textEnd - start)});
    // The piece after the last line feed is already appended here, so an empty document still
    // gives one empty line. "a\r\nb" gives "a" at offset 0 and "b" at offset 3.
    if (lf < 0) break;
    start = lf + 1;
  }
  return lines;
}

}  // namespace

QString Escalation::title() const {
  for (const auto& line : linesOf(document))
    if (line.text.startsWith(QLatin1String("# "))) return Text::trimHorizontal(line.text.mid(2));
  return QStringLiteral("Escalade");
}

QString Escalation::brief() const {
  for (const auto& line : linesOf(document)) {
    if (line.text.startsWith(QLatin1String("<!--")) || line.text.startsWith(QLatin1String("# ")))
      continue;
    if (Text::trimHorizontal(line.text).isEmpty()) continue;
    // Cut from the document itself, so line breaks and later headings stay as written: "#
    // T\n\nBody\n# U" gives "Body\n# U", from offset 5.
    return document.mid(line.start);
  }
  return {};
}

namespace {
constexpr RawText<AttentionItem::Kind> kindLabels[] = {
    {AttentionItem::Kind::approval, "À approuver"},
    {AttentionItem::Kind::escalation, "Escalade"},
    {AttentionItem::Kind::failedRun, "Échec"},
};
}  // namespace

QString rawValue(AttentionItem::Kind kind) { return rawText(kindLabels, kind); }

template <>
std::optional<AttentionItem::Kind> fromRaw<AttentionItem::Kind>(const QString& text) {
  return fromRawText(kindLabels, text);
}

namespace Attention {

QList<AttentionItem> items(const QList<Approval>& approvals, const QList<Escalation>& escalations,
                           const QList<Run>& runs, const QDateTime& since) {
  QList<AttentionItem> out;
  for (const auto& a : approvals) {
    // The prefix keeps an approval and a run with the same identifier apart, as "a:7" and "r:7".
    // It must stay two characters long, because sourceID() cuts off exactly two.
    out.append({QStringLiteral("a:") + a.id, AttentionItem::Kind::approval, a.title,
                a.description, PeskDate::parse(a.createdAt), QString()});
  }
  QList<Escalation> newestFirst = escalations;
  // Stable, so escalations with equal dates keep the order they came in.
  std::stable_sort(newestFirst.begin(), newestFirst.end(),
                   [](const Escalation& a, const Escalation& b) { return a.createdAt > b.createdAt; });
  for (const auto& e : newestFirst) {
    out.append({QStringLiteral("e:") + e.id, AttentionItem::Kind::escalation, e.title(),
                e.projectName.value_or(QString()), e.createdAt, e.brief()});
  }
  for (const auto& r : runs) {
    if (!r.failed() || r.startedAt < since) continue;
    out.append({QStringLiteral("r:") + r.runID, AttentionItem::Kind::failedRun, r.taskID, r.error,
                r.startedAt, QString()});
  }
  return out;
}

std::optional<QString> next(const QString& after, const QList<AttentionItem>& list) {
  const auto found = std::find_if(list.begin(), list.end(),
                                  [&](const AttentionItem& item) { return item.id == after; });
  if (found == list.end()) return std::nullopt;
  // The index is taken while the item is still in the list. With a, b, c, leaving b gives index 1
  // of the rest, which is c; leaving c gives index 2, clamped to 1, which is b.
  const qsizetype position = found - list.begin();
  QList<AttentionItem> rest;
  for (const auto& item : list)
    if (item.id != after) rest.append(item);
  if (rest.isEmpty()) return std::nullopt;
  return rest.at(std::min(position, rest.size() - 1)).id;
}

std::optional<AttentionItem::Kind> onReturn(AttentionItem::Kind kind, bool command) {
  if (command) return kind;
  return std::nullopt;
}

}  // namespace Attention

}  // namespace veldin
