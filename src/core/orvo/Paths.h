#pragma once
// The studio's folders (the sites folder with one sub-folder per product, and the shared "unite"
// work folder) and the reading of a product's CHANGELOG.md. Each folder comes from an
// environment variable, else a user default, else a built-in default, read afresh at each call.
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

#include "core/base/Defaults.h"

namespace veldin {

// Removes spaces (every Unicode space separator) and tabs at both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);

namespace Paths {
// "VELDIN_SITES", then "paths.sites", then "~/Documents/SItes". A file URL marked as a folder
// (its local file ends with "/").
QUrl sites(const Defaults& defaults = Defaults::standard());
// "VELDIN_UNITE", then "paths.unite", then the sites folder's "qim-unite".
QUrl unite(const Defaults& defaults = Defaults::standard());
// The built-in sites folder "~/Documents/SItes" as this machine spells it (the folder whose name
// matches ignoring case), whatever the settings say. A plain path without a trailing slash.
QString builtInSites();
}  // namespace Paths

namespace Changelog {
// The path of a product's CHANGELOG.md in the sites folder: "<sites>/<product>/CHANGELOG.md".
QString path(const QString& product, const Defaults& defaults = Defaults::standard());
// The text of the product's CHANGELOG.md, or nothing when the file cannot be read; bytes that
// are not UTF-8 become replacement characters (Files::readUtf8 is the strict reading).
std::optional<QString> read(const QString& product, const Defaults& defaults = Defaults::standard());
// The version a "## " heading carries ("## [1.2.0] - 2026-03-01" gives 1.2.0), or nothing.
std::optional<QString> headingVersion(QStringView line);
// The entries written above the released version's heading, trimmed; from the first "## "
// heading on, the whole rest when `released` is empty or no heading carries it.
QString unreleased(const QString& text, const QString& released);
// The section of a version: the lines under the first "## " heading that carries exactly that
// version, up to the next "## " heading, trimmed; nothing when there is none or it is blank.
std::optional<QString> entry(const QString& text, const QString& version);
}  // namespace Changelog

}  // namespace veldin
