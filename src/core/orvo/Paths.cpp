#include "core/orvo/Paths.h"

#include "core/base/Files.h"
#include "core/base/Text.h"

#include <pwd.h>

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace veldin {

QString trimSpacesAndTabs(const QString& text) { return Text::trimHorizontal(text); }

namespace {

const QString kDefaultSites = QStringLiteral("~/Documents/SItes");

// The first of the environment variable and the user default that is not blank once trimmed.
std::optional<QString> configured(const char* variable, const QString& key,
                                  const Defaults& defaults) {
  std::optional<QString> candidates[2];
  if (qEnvironmentVariableIsSet(variable)) candidates[0] = qEnvironmentVariable(variable);
  candidates[1] = defaults.string(key);
  for (const auto& candidate : candidates) {
    if (!candidate) continue;
    const QString text = trimSpacesAndTabs(*candidate);
    if (!text.isEmpty()) return text;
  }
  return std::nullopt;
}

// "~" and "~/…" are the user's home, "~name/…" that user's home; any other tilde stays.
QString expandTilde(const QString& path) {
  if (!path.startsWith(u'~')) return path;
  const qsizetype slash = path.indexOf(u'/');
  const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
  const QString rest = slash < 0 ? QString() : path.mid(slash);
  if (user.isEmpty()) return QDir::homePath() + rest;
  const passwd* entry = ::getpwnam(user.toLocal8Bit().constData());
  if (!entry || !entry->pw_dir) return path;
  return QString::fromLocal8Bit(entry->pw_dir) + rest;
}

QString absolute(const QString& path) {
  const QString expanded = expandTilde(path);
  return QDir::isAbsolutePath(expanded) ? expanded : QDir::current().absoluteFilePath(expanded);
}

// The built-in default is spelled "SItes", which only names "Sites" on a case-insensitive file
// system: elsewhere, take the folder whose name matches it ignoring case.
QString matchingFolder(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return path;
  const QDir parent = info.dir();
  const QStringList names =
      parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QString& name : names)
    if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) return parent.filePath(name);
  return path;
}

QString withoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

// `relative` inside `folder`, with one slash between them also when the folder is the root.
QString inFolder(QString folder, const QString& relative) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + relative;
}

QUrl folderUrl(const QString& path) {
  const QString clean = withoutTrailingSlash(path);
  return QUrl::fromLocalFile(clean.endsWith(u'/') ? clean : clean + u'/');
}

QString sitesPath(const Defaults& defaults) {
  if (auto text = configured("VELDIN_SITES", QStringLiteral("paths.sites"), defaults))
    return withoutTrailingSlash(absolute(*text));
  return Paths::builtInSites();
}

}  // namespace

namespace Paths {

QString builtInSites() { return withoutTrailingSlash(matchingFolder(absolute(kDefaultSites))); }

QUrl sites(const Defaults& defaults) { return folderUrl(sitesPath(defaults)); }

QUrl unite(const Defaults& defaults) {
  const QString text = configured("VELDIN_UNITE", QStringLiteral("paths.unite"), defaults)
                           .value_or(inFolder(sitesPath(defaults), QStringLiteral("qim-unite")));
  return folderUrl(absolute(text));
}

}  // namespace Paths

namespace Changelog {

QString path(const QString& product, const Defaults& defaults) {
  // The product may name sub-folders, but never a folder outside the sites folder.
  QStringList parts;
  for (const QString& part : product.split(u'/', Qt::SkipEmptyParts))
    if (part != QLatin1String(".") && part != QLatin1String("..")) parts.append(part);
  parts.append(QStringLiteral("CHANGELOG.md"));
  return inFolder(sitesPath(defaults), parts.join(u'/'));
}

std::optional<QString> read(const QString& product, const Defaults& defaults) {
  const std::optional<QByteArray> data = Files::read(path(product, defaults));
  if (!data) return std::nullopt;
  return QString::fromUtf8(*data);
}

std::optional<QString> headingVersion(QStringView line) {
  // The "## " prefix is skipped whatever it holds, three characters as a person counts them.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line.toString());
  for (int i = 0; i < 3; ++i)
    if (graphemes.toNextBoundary() < 0) return std::nullopt;
  const QList<uint> rest = line.mid(graphemes.position()).toUcs4();
  if (rest.isEmpty()) return std::nullopt;

  const auto numeric = [](uint c) { return QChar::isNumber(char32_t(c)); };
  QList<uint> run;
  const auto qualifies = [&] {
    return !run.isEmpty() && run.contains(uint('.')) && numeric(run.first()) && numeric(run.last());
  };
  for (const uint c : rest) {
    if (numeric(c) || c == '.') {
      run.append(c);
      continue;
    }
    if (qualifies()) break;
    run.clear();
  }
  if (!qualifies()) return std::nullopt;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(run.constData()), run.size());
}

namespace {

QStringList linesOf(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);  // a CR LF ends a line too
  return lines;
}

// A version's heading; "### " subheadings belong to the section above them.
bool isHeading(const QString& line) { return line.startsWith(QLatin1String("## ")); }

}  // namespace

QString unreleased(const QString& text, const QString& released) {
  const QStringList lines = linesOf(text);

  QStringList collected;
  bool started = false;
  for (const QString& line : lines) {
    if (!started) {
      if (!isHeading(line)) continue;
      started = true;
    }
    if (!released.isEmpty() && isHeading(line) && headingVersion(line) == released) break;
    collected.append(line);
  }
  return collected.join(u'\n').trimmed();
}

std::optional<QString> entry(const QString& text, const QString& version) {
  QStringList collected;
  bool inside = false;
  for (const QString& line : linesOf(text)) {
    if (isHeading(line)) {
      if (inside) break;
      inside = headingVersion(line) == version;
      continue;
    }
    if (inside) collected.append(line);
  }
  const QString section = collected.join(u'\n').trimmed();
  if (section.isEmpty()) return std::nullopt;
  return section;
}

}  // namespace Changelog

}  // namespace veldin
