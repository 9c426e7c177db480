/*
 * Chooses the folder for a new note, gives the note a free name, writes it and builds the link
 * that opens it. folder() decodes the sync file into Link records and settles on a Choice; write()
 * takes that Choice, gets a name from fileName() and hands the bytes to Files::replace. link()
 * then needs the vault and the written path. Nothing is kept between calls.
 */
#include "core/insights/WeskNotes.h"

#include "core/base/Files.h"
#include "core/base/Json.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veldin::WeskNotes {

namespace {

struct Link {
  QString localPath;
  qint64 vaultID = 0;
  static Link decode(const JsonValue& v) {
    return {v.get<QString>(QStringLiteral("localPath")), v.get<qint64>(QStringLiteral("vaultID"))};
  }
};

QString joined(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Percent-encoding of a query value: "/" stays readable, and "+", "&", "=" and "#" are escaped
// with everything else that is not unreserved, so a path cannot add or cut query items.
QByteArray queryValue(const QString& text) { return QUrl::toPercentEncoding(text, "/"); }

}  // namespace

bool existsOnDisk(const QString& path) { return QFileInfo::exists(path); }

QString syncFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Wesk/sync.json");
}

std::optional<Choice> folder(const QByteArray& syncJSON, const Exists& exists) {
  QList<Link> links;
  // A file that does not decode leaves the list empty, so both lookups below find nothing and the
  // result is nothing.
  try {
    links = JsonValue::decode<QList<Link>>(syncJSON);
  } catch (const DecodingError&) {
  }
  // With duplicate numbers the first entry decides: if its folder is missing, a later entry with
  // the same number is not tried.
  const auto first = [&](qint64 id) -> const Link* {
    for (const Link& link : links)
      if (link.vaultID == id) return &link;
    return nullptr;
  };
  if (const Link* top = first(-3); top && QDir::isAbsolutePath(top->localPath) &&
                                   exists(top->localPath))
    return Choice{top->localPath, top->localPath};
  if (const Link* general = first(-4); general && QDir::isAbsolutePath(general->localPath)) {
    const QString sub = joined(general->localPath, QStringLiteral("Général"));
    if (exists(sub)) return Choice{general->localPath, sub};
  }
  return std::nullopt;
}

std::optional<QString> fileName(const QString& title, const QString& folder, const Exists& exists) {
  QString base = title;
  base.replace(u'/', u'-');
  // The plain name counts as the first: with "Plan.md" and "Plan (2).md" taken, the third pass
  // returns "Plan (3).md".
  for (int n = 1; n <= 1000; ++n) {
    const QString name = n == 1 ? base + QStringLiteral(".md")
                                : base + QStringLiteral(" (%1).md").arg(n);
    if (!exists(joined(folder, name))) return name;
  }
  return std::nullopt;
}

QUrl link(const QString& vault, const QString& file) {
  // Both paths are cleaned for the comparison only: vault "/v/" and file "/v/a/n.md" give
  // "a/n.md", while the query keeps the vault as spelled.
  const QString relative =
      QDir(QDir::cleanPath(vault)).relativeFilePath(QDir::cleanPath(file));
  QUrl url;
  url.setScheme(QStringLiteral("wesk"));
  url.setHost(QStringLiteral("open"));
  url.setQuery(QString::fromLatin1("vault=" + queryValue(vault) + "&file=" + queryValue(relative)),
               QUrl::StrictMode);
  return url;
}

Written write(const Choice& choice, const QString& title, const QByteArray& markdown) {
  if (!QFileInfo(choice.folder).isDir())
    return {std::nullopt,
            QStringLiteral("Le dossier de Wesk est introuvable : %1.").arg(choice.folder)};
  const auto name = fileName(title, choice.folder);
  if (!name)
    return {std::nullopt,
            QStringLiteral("Aucun nom de note libre dans %1.").arg(choice.folder)};
  const QString path = joined(choice.folder, *name);
  if (const auto error = Files::replace(path, markdown)) return {std::nullopt, *error};
  return {path, {}};
}

}  // namespace veldin::WeskNotes
