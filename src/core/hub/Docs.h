#pragma once
// The products' documentation on the hub: notes filed per forum space, their folders, the light
// Markdown they are written in, and the application's documentation links.
#include "core/hub/Community.h"
#include "core/base/Json.h"
#include "core/hub/Tessaret.h"
#include "core/base/Text.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace veldin {

struct DocNote {
  qint64 id = 0;
  qint64 scopeID = 0;  // 0 for general notes, else the number of a forum space
  QString title;
  QString content;  // light Markdown
  qint64 version = 0;
  std::optional<QString> modified;  // as sent, not parsed
  std::optional<QString> modifiedBy;

  friend bool operator==(const DocNote&, const DocNote&) = default;
  static DocNote decode(const JsonValue& v);

  // The note's studio reference, "qim:note/<id>".
  QString ref() const;
};

// The hub's notes list: {"data": […]}; one malformed note fails the whole list.
struct DocNoteList {
  QList<DocNote> data;
  static DocNoteList decode(const JsonValue& v) {
    return {v.get<QList<DocNote>>(QStringLiteral("data"))};
  }
};

struct DocFolder {
  qint64 id = 0;  // the scope it collects
  QString title;
  QList<DocNote> notes;

  friend bool operator==(const DocFolder&, const DocFolder&) = default;

  static inline const QString generalTitle = QStringLiteral("Général");

  // The general folder, one folder per space without a parent, then one "Produit <n>" folder per
  // other scope in the order of its first note; notes by title in the file-browser order.
  static QList<DocFolder> group(const QList<DocNote>& notes, const QList<CommunitySpace>& spaces);
};

struct DocBlock {
  enum class Kind { heading, item, paragraph };
  Kind kind = Kind::paragraph;
  qint64 level = 0;  // heading: 1 to 6
  qint64 depth = 0;  // item: half the leading spaces
  QString marker;    // item: "•" or the number followed by "."
  QString text;

  friend bool operator==(const DocBlock&, const DocBlock&) = default;

  static DocBlock heading(qint64 level, QString text) { return {Kind::heading, level, 0, {}, std::move(text)}; }
  static DocBlock item(qint64 depth, QString marker, QString text) {
    return {Kind::item, 0, depth, std::move(marker), std::move(text)};
  }
  static DocBlock paragraph(QString text) { return {Kind::paragraph, 0, 0, {}, std::move(text)}; }
};

// One run of styled text: what inline Markdown makes of a line.
struct DocSpan {
  QString text;
  bool strong = false;
  bool emphasis = false;
  bool code = false;
  bool strikethrough = false;
  std::optional<QUrl> link;

  friend bool operator==(const DocSpan&, const DocSpan&) = default;
};

namespace DocMarkdown {
// A note's text as display blocks: headings, bulleted or numbered items, and paragraphs of
// consecutive plain lines. Nothing else of Markdown is recognised at block level.
QList<DocBlock> blocks(const QString& text);
// One line (or paragraph) of inline Markdown as styled runs: emphasis, strong, strikethrough,
// code and links; white space kept; "<u>" and "</u>" dropped. No text is ever lost.
QList<DocSpan> spans(const QString& line);
}  // namespace DocMarkdown

namespace DocsLink {
// The product slug of "veldin://docs?product=<slug>", or nothing for any other link or a slug
// that is empty, longer than 64 characters or not made of ASCII letters, digits, "-", "_", ".".
// The link is read as received: its scheme and host must be written exactly so.
std::optional<QString> product(const QString& link);
// The project a slug names: by hub product over the whole list first, then by name; folded.
std::optional<qsizetype> projectIndex(const QString& slug, const QList<ProjectKeys>& projects);
template <typename Project>
std::optional<Project> project(const QString& slug, const QList<Project>& projects) {
  const auto i = projectIndex(slug, ProjectKeys::of(projects));
  if (!i) return std::nullopt;
  return projects.at(*i);
}
}  // namespace DocsLink

namespace TessaretAPI {
// The documentation notes, all of them or those of one folder (a scope number), at most 200, in
// the hub's order. A hub read: 401 and 403 are signed out.
QCoro::Task<Answer<QList<DocNote>>> docs(std::optional<qint64> folder, QString token,
                                         SendFunction send = urlSession());
}  // namespace TessaretAPI

}  // namespace veldin
