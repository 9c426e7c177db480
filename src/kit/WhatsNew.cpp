/*
 * Turns a Markdown changelog into entries, picks those newer than the version the user last saw,
 * and shows them in a window. Text goes through parse, isNewer decides which entries are kept, and
 * styledHtml later prepares each bullet for display. pending and showIfUpdated share one settings
 * key, and both overwrite it. Once showIfUpdated has run, pending on the same settings with the
 * same version therefore returns nothing, so a caller that wants the entries has to ask pending
 * first.
 */
#include "kit/WhatsNew.h"

#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include "kit/WhatsNewView.h"

namespace qim::WhatsNew {

namespace {

// Accepts a tab and every Unicode space separator, the no-break space included, but no line break.
bool isHorizontalSpace(QChar c) { return c == '\t' || c.category() == QChar::Separator_Space; }

QString trimHorizontal(const QString& line) {
  qsizetype start = 0, end = line.size();
  while (start < end && isHorizontalSpace(line[start])) ++start;
  while (end > start && isHorizontalSpace(line[end - 1])) --end;
  return line.mid(start, end - start);
}

// Backquotes out, Markdown links down to their text.
QString clean(QString text) {
  // Keeps the bracketed text and drops the target: "see [the guide](a.md)" becomes "see the
  // guide". Bold markers stay in, because styled needs them later.
  static const QRegularExpression link(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
  text.remove('`');
  return text.replace(link, QStringLiteral("\\1"));
}

QList<qlonglong> pieces(const QString& version) {
  QList<qlonglong> numbers;
  // Empty parts vanish, so "1..2" gives 1 and 2, while a part that is not a number or overflows
  // keeps its place as 0: "1.beta.3" gives 1, 0, 3.
  for (const QString& piece : version.split('.', Qt::SkipEmptyParts)) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qlonglong n = decimal.match(piece).hasMatch() ? piece.toLongLong(&ok) : 0;
    numbers.append(ok ? n : 0);
  }
  return numbers;
}

// The guarded pointer turns null by itself when the dialog is destroyed, so callers never get a
// dangling window.
QPointer<QDialog>& lastWindow() {
  static QPointer<QDialog> window;
  return window;
}

}  // namespace

QString bundledChangelog() {
  QFile file(QString::fromLatin1(changelogResource));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QList<ChangelogEntry> parse(const QString& text) {
  // A "\r\n" ending matches twice and leaves an empty line between, which the loop skips like any
  // blank one.
  static const QRegularExpression newline(QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
  static const QRegularExpression versionPattern(QStringLiteral("\\d+(\\.\\d+)+"));
  const QString separator = QStringLiteral(" \u2014 ");
  QList<ChangelogEntry> result;
  std::optional<ChangelogEntry> current;  // holds an entry only when its heading has a version
  for (const QString& raw : text.split(newline)) {
    const QString line = trimHorizontal(raw);
    if (line.startsWith(QLatin1String("## "))) {
      if (current) result.append(*current);
      // Forgetting the finished entry before looking for a version makes the bullets under a
      // heading without one be dropped instead of joining the previous entry. The pattern needs at
      // least one dot, so "## 2" has no version.
      current.reset();
      const auto match = versionPattern.match(line);
      if (!match.hasMatch()) continue;
      ChangelogEntry entry;
      entry.version = match.captured(0);
      // For "## 1.4.0 — Dark `mode`" the version is 1.4.0 and the title "Dark mode". Without the
      // spaced dash the title stays unset.
      if (const qsizetype at = line.indexOf(separator); at >= 0) {
        const QString title = clean(line.mid(at + separator.size()));
        if (!title.isEmpty()) entry.title = title;
      }
      current = entry;
      continue;
    }
    if (!current) continue;  // before the first heading, or in a section without a version
    if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "))) {
      current->bullets.append(clean(line.mid(2)));
    } else if (!line.isEmpty() && !line.startsWith('#') && !current->bullets.isEmpty()) {
      // A wrapped line continues the last bullet, joined by one space. Plain text before the first
      // bullet and deeper headings such as "### Added" are left out.
      current->bullets.last() += ' ' + clean(line);
    }
  }
  if (current) result.append(*current);
  return result;
}

bool isNewer(const QString& version, const QString& than) {
  const QList<qlonglong> a = pieces(version);
  const QList<qlonglong> b = pieces(than);
  // The first differing piece decides, as numbers: 1.10 is newer than 1.9, while 1.2 and 1.2.0 are
  // equal and neither is newer.
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const qlonglong x = i < a.size() ? a[i] : 0;
    const qlonglong y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

QList<ChangelogEntry> entries(const QString& changelog, const QString& newerThan) {
  QList<ChangelogEntry> newer;
  for (const ChangelogEntry& entry : parse(changelog))
    if (isNewer(entry.version, newerThan)) newer.append(entry);
  return newer;
}

QList<StyledRun> styled(const QString& text) {
  QList<StyledRun> runs;
  const QStringList parts = text.split(QStringLiteral("**"));
  // "a **b** c" splits into "a ", "b" and " c", and the odd index 1 is bold. Indexes count the
  // empty pieces too, so text that starts with a marker still comes out bold. An unclosed marker
  // makes the rest bold.
  for (qsizetype i = 0; i < parts.size(); ++i)
    if (!parts[i].isEmpty()) runs.append({parts[i], i % 2 == 1});
  return runs;
}

QString styledHtml(const QString& text) {
  QString html;
  for (const StyledRun& run : styled(text)) {
    const QString escaped = run.text.toHtmlEscaped();
    html += run.bold ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
  }
  return html;
}

QList<ChangelogEntry> pending(const QString& current, const QString& changelog, QSettings& settings,
                              const std::optional<QString>& domain) {
  const QVariant stored = settings.value(QLatin1String(lastSeenKey));
  // A stored value that is not a string counts as no record at all.
  const std::optional<QString> lastSeen =
      stored.typeId() == QMetaType::QString ? std::optional(stored.toString()) : std::nullopt;
  bool ranBefore = false;
  if (!lastSeen && domain && !domain->isEmpty()) {
    const QSettings other(settings.format(), settings.scope(), settings.organizationName(), *domain);
    ranBefore = !other.allKeys().isEmpty();
  }
  // The old value has been read by now; writing earlier would make every update look already seen.
  // It is recorded even when nothing is returned.
  settings.setValue(QLatin1String(lastSeenKey), current);
  if (!lastSeen) return ranBefore ? parse(changelog) : QList<ChangelogEntry>{};
  if (*lastSeen == current) return {};
  return entries(changelog, *lastSeen);
}

void showIfUpdated(const QString& appName, QSettings* settings) {
  (void)appName;
  const QString version = QCoreApplication::applicationVersion();
  // Without an application version nothing is written, so an earlier record survives.
  if (version.isEmpty()) return;
  // A record the disk could not take leaves the file as it was: the window shows again next time.
  if (settings) {
    settings->setValue(QLatin1String(lastSeenKey), version);
    (void)veldin::SettingsStore::sync(*settings);
  } else {
    const auto standard = veldin::SettingsStore::user();
    standard->setValue(QLatin1String(lastSeenKey), version);
    (void)veldin::SettingsStore::sync(*standard);
  }
}

QWidget* show(const QString& appName, const std::optional<QList<ChangelogEntry>>& entries) {
  if (QDialog* previous = lastWindow()) {
    // Closing only hides the dialog; deleteLater frees it once control is back in the event loop.
    previous->close();
    previous->deleteLater();
  }
  auto* window = new QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowCloseButtonHint);
  window->setObjectName(QStringLiteral("whatsNewWindow"));
  window->setWindowTitle(QStringLiteral("Quoi de neuf"));
  window->setModal(false);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  // The view's callback holds this guarded pointer, so calling it after the dialog is gone does
  // nothing.
  QPointer<QDialog> guard(window);
  auto* view = new WhatsNewView(appName, entries.value_or(parse(bundledChangelog())), [guard] {
    if (guard) guard->close();
  });
  layout->addWidget(view);
  window->setFixedSize(window->sizeHint());  // its size follows its content, and is not resizable
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
  lastWindow() = window;
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

QWidget* currentWindow() { return lastWindow(); }

}  // namespace qim::WhatsNew
