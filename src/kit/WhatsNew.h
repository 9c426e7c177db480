#pragma once
// What is new in each released version, read from the application's CHANGELOG.md resource:
// one entry per "## <version>" section, versions compared piece by piece, the last version
// the user ran remembered, and a small "Quoi de neuf" window.
#include <QList>
#include <QSettings>
#include <QString>

#include <optional>

class QWidget;

namespace qim {

struct ChangelogEntry {
  QString version;
  std::optional<QString> title;
  QList<QString> bullets;

  friend bool operator==(const ChangelogEntry&, const ChangelogEntry&) = default;
};

// A piece of a bullet's text, bold or plain.
struct StyledRun {
  QString text;
  bool bold = false;

  friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

namespace WhatsNew {

inline const char* const lastSeenKey = "QimWhatsNewLastSeenVersion";
inline const char* const changelogResource = ":/CHANGELOG.md";

// The application's bundled changelog; empty when it has none or it cannot be read.
QString bundledChangelog();
QList<ChangelogEntry> parse(const QString& text);
// Dotted versions compared piece by piece; a missing or non-numeric piece counts as 0.
bool isNewer(const QString& version, const QString& than);
QList<ChangelogEntry> entries(const QString& changelog, const QString& newerThan);
// Cut at every "**": the second, fourth… pieces are bold. Empty pieces are left out.
QList<StyledRun> styled(const QString& text);
// The same as rich text: every piece HTML-escaped, the bold ones in <b>.
QString styledHtml(const QString& text);

// The entries to show to a user who now runs `current`, and records `current` as seen.
// Without a recorded version, a user who has run the application before (`domain` names a
// settings domain holding at least one key) sees every entry; a first run sees nothing.
QList<ChangelogEntry> pending(const QString& current, const QString& changelog, QSettings& settings,
                              const std::optional<QString>& domain = std::nullopt);

// At launch: records the running version as seen. Opens nothing.
void showIfUpdated(const QString& appName, QSettings* settings = nullptr);
// Opens the "Quoi de neuf" window, closing the one opened before; without entries, every entry
// of the bundled changelog. Returns the window (owned by the kit until the next one).
QWidget* show(const QString& appName, const std::optional<QList<ChangelogEntry>>& entries = std::nullopt);
// The window opened last, while it exists.
QWidget* currentWindow();

}  // namespace WhatsNew

}  // namespace qim
