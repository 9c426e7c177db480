/*
 * Turns the hub's documentation notes into folders and display blocks, and resolves documentation
 * links to a project. A fetch unwraps the hub's list in the order received; grouping then sorts
 * the notes and files them by scope, while a note's text goes separately through a line-by-line
 * parser. Link handling has two steps: the slug is checked for form, then looked up among the
 * projects.
 */
#include "core/hub/Docs.h"

#include "platform/ReceivedLink.h"
#include "core/hub/TessaretEndpoints.h"

#include <QHash>
#include <QRegularExpression>

namespace veldin {

DocNote DocNote::decode(const JsonValue& v) {
  return {
      v.get<qint64>(QStringLiteral("id")),
      v.get<qint64>(QStringLiteral("scope_id")),
      v.get<QString>(QStringLiteral("title")),
      v.get<QString>(QStringLiteral("content")),
      v.get<qint64>(QStringLiteral("version")),
      v.opt<QString>(QStringLiteral("modified")),
      v.opt<QString>(QStringLiteral("modified_by_name")),
  };
}

QString DocNote::ref() const { return QStringLiteral("qim:note/") + QString::number(id); }

QList<DocFolder> DocFolder::group(const QList<DocNote>& notes,
                                  const QList<CommunitySpace>& spaces) {
  // Scope 0 is seeded first, so general notes land here and the folder exists even when there are
  // none.
  QList<DocFolder> folders{DocFolder{0, generalTitle, {}}};
  for (const auto& space : spaces) {
    // A space with a parent gets no folder of its own here; notes filed under its number end up in
    // a "Produit <n>" folder.
    if (!space.parentID) folders.append(DocFolder{space.id, space.title, {}});
  }
  // Sorting before filing gives each folder its order with plain appends. It also orders the extra
  // folders: each appears when the first note of its scope comes up.
  QList<DocNote> sorted = notes;
  Text::sortLikeFileBrowser(sorted, [](const DocNote& n) { return n.title; });
  for (const auto& note : sorted) {
    // Looked up afresh for each note, because the append below can move the folders and invalidate
    // an earlier iterator. It also finds a "Produit <n>" folder added for a previous note.
    const auto folder = std::find_if(folders.begin(), folders.end(),
                                     [&](const DocFolder& f) { return f.id == note.scopeID; });
    if (folder != folders.end()) {
      folder->notes.append(note);
    } else {
      folders.append(DocFolder{note.scopeID,
                               QStringLiteral("Produit ") + QString::number(note.scopeID), {note}});
    }
  }
  return folders;
}

namespace DocMarkdown {

namespace {

// Patterns of the block lines. "." and "$" follow the usual regular-expression rules of the
// platform's text system: no line terminator inside a match, and "$" also before a final one.
const QString anyButLineEnd = QStringLiteral(R"([^\n\x{0B}\f\r\x{85}\x{2028}\x{2029}]*)");
const QString lineEnd = QStringLiteral(R"((?:\r\n|[\n\x{0B}\f\r\x{85}\x{2028}\x{2029}])?\z)");

// The text group comes after the groups of the head, so its number depends on them: 1 for bullets,
// whose head has no group, 2 for headings and numbered items.
QRegularExpression pattern(const QString& head) {
  return QRegularExpression(QStringLiteral("^") + head + QStringLiteral("(") + anyButLineEnd +
                                QStringLiteral(")") + lineEnd,
                            QRegularExpression::UseUnicodePropertiesOption);
}

qint64 indentOf(const QString& line) {
  // Counts U+0020 alone; a tab ends the count.
  qint64 n = 0;
  while (n < line.size() && line.at(n) == u' ') ++n;
  return n;
}

}  // namespace

QList<DocBlock> blocks(const QString& text) {
  static const QRegularExpression heading = pattern(QStringLiteral(R"((#{1,6})\s+)"));
  static const QRegularExpression bullet = pattern(QStringLiteral(R"([-*]\s+)"));
  static const QRegularExpression numbered = pattern(QStringLiteral(R"((\d+)\.\s+)"));

  QList<DocBlock> out;
  QStringList buffer;
  // Does nothing on an empty buffer, so two headings in a row leave no empty paragraph between
  // them.
  const auto flush = [&] {
    if (buffer.isEmpty()) return;
    out.append(DocBlock::paragraph(buffer.join(u'\n')));
    buffer.clear();
  };
  if (text.isEmpty()) return out;
  QString normalized = text;
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QString& line : normalized.split(u'\n')) {
    const QString trimmed = Text::trimHorizontal(line);
    if (trimmed.isEmpty()) {
      flush();
      continue;
    }
    // Measured on the raw line, as the trimmed one has lost its indent. Halves round down: 3
    // spaces give depth 1, 4 give 2.
    const qint64 depth = indentOf(line) / 2;
    if (const auto m = heading.match(trimmed); m.hasMatch()) {
      flush();
      // "## Setup" gives level 2 and "Setup". Seven "#" or "#tag" fail the pattern and stay plain
      // text.
      out.append(DocBlock::heading(m.capturedLength(1), m.captured(2)));
    } else if (const auto b = bullet.match(trimmed); b.hasMatch()) {
      flush();
      out.append(DocBlock::item(depth, QStringLiteral("•"), b.captured(1)));
    } else if (const auto n = numbered.match(trimmed); n.hasMatch()) {
      flush();
      // The number is kept as written, without renumbering: "3. x" gives the marker "3.".
      out.append(DocBlock::item(depth, n.captured(1) + u'.', n.captured(2)));
    } else {
      // A plain line after an item starts a paragraph; it is not joined to the item.
      buffer.append(trimmed);
    }
  }
  flush();
  return out;
}

// spans() is in DocInline.cpp.

}  // namespace DocMarkdown

namespace DocsLink {

std::optional<QString> product(const QString& link) {
  if (!ReceivedLink::matches(link, QStringLiteral("veldin"), QStringLiteral("docs"))) return std::nullopt;
  const auto value =
      ReceivedLink::firstValue(ReceivedLink::queryItems(link), QStringLiteral("product"));
  if (!value) return std::nullopt;
  const QString& slug = *value;
  if (slug.isEmpty() || slug.size() > 64) return std::nullopt;
  if (!Text::isPlainName(slug)) return std::nullopt;
  return slug;
}

std::optional<qsizetype> projectIndex(const QString& slug, const QList<ProjectKeys>& projects) {
  const QString wanted = Text::fold(slug);
  // A project without a hub product is compared as an empty string below, which an empty slug
  // could match.
  if (wanted.isEmpty()) return std::nullopt;
  // A separate pass lets a hub product win over a name that comes earlier in the list.
  for (qsizetype i = 0; i < projects.size(); ++i)
    if (Text::fold(projects[i].hubProduct.value_or(QString())) == wanted) return i;
  for (qsizetype i = 0; i < projects.size(); ++i)
    if (Text::fold(projects[i].name) == wanted) return i;
  return std::nullopt;
}

}  // namespace DocsLink

namespace TessaretAPI {

QCoro::Task<Answer<QList<DocNote>>> docs(std::optional<qint64> folder, QString token,
                                         SendFunction send) {
  QMap<QString, QString> query{{QStringLiteral("scope"), QStringLiteral("doc")},
                               {QStringLiteral("limit"), QStringLiteral("200")}};
  // Folder 0 is sent as a scope like any other; leaving the folder out asks for all scopes.
  if (folder) query.insert(QStringLiteral("scope_id"), QString::number(*folder));
  const auto answer = co_await get<DocNoteList>(request(Endpoints::notes(), query, token), std::move(send));
  co_return answer.map([](const DocNoteList& list) { return list.data; });
}

}  // namespace TessaretAPI

}  // namespace veldin
