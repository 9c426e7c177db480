// Keeps the floors of the source tree: a folder includes only folders at or below its own floor.
//   platform  <  core, kit (which never include each other; core/base below core's subsystems)
//   app/widgets < app/services < the screen folders < app/shell
// A screen folder may include another's views only where it presents that screen's sheet. Core and
// platform include no Qt Gui or Widgets header in any spelling, and no two files include each
// other, however long the way round.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QMap>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace {

const QStringList kScreens = {QStringLiteral("dashboard"), QStringLiteral("orvo"), QStringLiteral("products"),
                              QStringLiteral("hub"), QStringLiteral("insights")};

// Screen folders that present another screen's sheet or page: the product page shows reports
// and the product's documentation, the report screen shows runs.
const QSet<QString> kScreenPairs = {QStringLiteral("products>hub"), QStringLiteral("hub>orvo")};

// The floor a file of `folder` stands on ("core/base", "core/orvo", "app/hub"…): the first two
// components of its path under src/, or "app" for main.cpp.
QString folderOf(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'));
  if (parts.size() < 3) return parts.value(0);
  return parts[0] + QLatin1Char('/') + parts[1];
}

// Why `file` (a path under src/) must not include `include`, or nothing when it may.
std::optional<QString> refusal(const QString& file, const QString& include) {
  const QString from = folderOf(file);
  const QString to = folderOf(include);
  const QString fromTop = from.section(QLatin1Char('/'), 0, 0);
  const QString toTop = to.section(QLatin1Char('/'), 0, 0);
  const QStringList layers = {QStringLiteral("platform"), QStringLiteral("core"), QStringLiteral("kit"),
                              QStringLiteral("app")};
  if (!layers.contains(toTop)) return std::nullopt;  // a library header in quotes
  if (fromTop == QLatin1String("platform") && toTop != QLatin1String("platform"))
    return QStringLiteral("platform includes nothing above it");
  if (fromTop == QLatin1String("core")) {
    if (toTop == QLatin1String("kit") || toTop == QLatin1String("app"))
      return QStringLiteral("core includes neither the kit nor the app");
    if (from == QLatin1String("core/base") && toTop == QLatin1String("core") && to != from)
      return QStringLiteral("core/base includes nothing of the other core folders");
    return std::nullopt;
  }
  if (fromTop == QLatin1String("kit")) {
    if (toTop == QLatin1String("core") || toTop == QLatin1String("app"))
      return QStringLiteral("the kit includes neither core nor the app");
    return std::nullopt;
  }
  if (fromTop != QLatin1String("app") || toTop != QLatin1String("app")) return std::nullopt;

  // Inside the app: the rank of each floor.
  auto rank = [](const QString& folder) {
    const QString name = folder.section(QLatin1Char('/'), 1, 1);
    if (name == QLatin1String("widgets")) return 0;
    if (name == QLatin1String("services")) return 1;
    if (kScreens.contains(name)) return 2;
    return 3;  // the shell, and main.cpp
  };
  const int a = rank(from);
  const int b = rank(to);
  if (b > a) return QStringLiteral("a floor includes one above it");
  if (a == 2 && b == 2 && from != to) {
    const QString pair = from.section(QLatin1Char('/'), 1, 1) + QLatin1Char('>') + to.section(QLatin1Char('/'), 1, 1);
    if (!kScreenPairs.contains(pair)) return QStringLiteral("a screen folder includes another screen's folder");
  }
  return std::nullopt;
}

// One `#include` line of a source file, in either spelling.
struct Include {
  int line = 0;
  QString name;  // as written between the quotes or the brackets
  bool quoted = false;
};

// Every .h and .cpp under `sourceRoot` (paths relative to it) with the includes it makes.
QMap<QString, QList<Include>> readSources(const QString& sourceRoot, QStringList* unreadable) {
  static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s*([<"])([^">]+)[">])re"));
  QMap<QString, QList<Include>> sources;
  QDirIterator it(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = path.mid(sourceRoot.size() + 1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      unreadable->append(relative + QStringLiteral(": unreadable"));
      continue;
    }
    QList<Include>& includes = sources[relative];
    int lineNumber = 0;
    while (!file.atEnd()) {
      ++lineNumber;
      const QRegularExpressionMatch m = includeLine.match(QString::fromUtf8(file.readLine()));
      if (m.hasMatch()) includes.append({lineNumber, m.captured(2), m.captured(1) == QLatin1String("\"")});
    }
  }
  return sources;
}

// The header names of Qt's Gui and Widgets modules, read from their include folders, lower-cased.
QSet<QString> guiHeaderNames() {
  QSet<QString> names;
  for (const QString& dir : QStringLiteral(VELDIN_QT_GUI_INCLUDE_DIRS).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    const QString clean = QDir::cleanPath(dir);
    if (!clean.endsWith(QLatin1String("/QtGui")) && !clean.endsWith(QLatin1String("/QtWidgets")) &&
        !clean.endsWith(QLatin1String("QtGui.framework/Headers")) &&
        !clean.endsWith(QLatin1String("QtWidgets.framework/Headers")))
      continue;
    for (const QString& name : QDir(clean).entryList(QDir::Files)) names.insert(name.toLower());
  }
  return names;
}

// Why a file of core or platform must not include `include` (any spelling: <QtWidgets/QLabel>,
// <QLabel>, "qlabel.h", <QtGui>), or nothing when it may: those floors run without a display.
std::optional<QString> guiRefusal(const QString& file, const QString& include, const QSet<QString>& guiHeaders) {
  const QString top = file.section(QLatin1Char('/'), 0, 0);
  if (top != QLatin1String("core") && top != QLatin1String("platform")) return std::nullopt;
  const QString module = include.section(QLatin1Char('/'), 0, 0);
  const QString name = include.section(QLatin1Char('/'), -1).toLower();
  const bool guiModule = module == QLatin1String("QtGui") || module == QLatin1String("QtWidgets");
  const bool bareGuiHeader = !include.contains(QLatin1Char('/')) && guiHeaders.contains(name);
  if (guiModule || bareGuiHeader) return QStringLiteral("core and platform include no Qt Gui or Widgets header");
  return std::nullopt;
}

// The first circle of includes found between the files of `graph` (a file -> the files it
// includes), as the chain of files that closes on itself, or nothing.
std::optional<QStringList> firstCircle(const QMap<QString, QStringList>& graph) {
  enum class Mark { none, open, done };
  QHash<QString, Mark> marks;
  QStringList chain;
  std::function<std::optional<QStringList>(const QString&)> visit = [&](const QString& file) -> std::optional<QStringList> {
    marks[file] = Mark::open;
    chain.append(file);
    for (const QString& next : graph.value(file)) {
      const Mark mark = marks.value(next, Mark::none);
      if (mark == Mark::open) return chain.mid(chain.indexOf(next)) << next;
      if (mark == Mark::none)
        if (auto circle = visit(next)) return circle;
    }
    chain.removeLast();
    marks[file] = Mark::done;
    return std::nullopt;
  };
  for (auto it = graph.cbegin(); it != graph.cend(); ++it)
    if (marks.value(it.key(), Mark::none) == Mark::none)
      if (auto circle = visit(it.key())) return circle;
  return std::nullopt;
}

QStringList violations(const QString& sourceRoot) {
  QStringList out;
  const QMap<QString, QList<Include>> sources = readSources(sourceRoot, &out);
  const QSet<QString> guiHeaders = guiHeaderNames();
  QMap<QString, QStringList> graph;
  for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
    for (const Include& include : it.value()) {
      const auto name = [&](const QString& why) {
        out.append(QStringLiteral("%1:%2 includes \"%3\": %4").arg(it.key()).arg(include.line).arg(include.name, why));
      };
      if (include.quoted)
        if (const auto why = refusal(it.key(), include.name)) name(*why);
      if (const auto why = guiRefusal(it.key(), include.name, guiHeaders)) name(*why);
      if (include.quoted && sources.contains(include.name)) graph[it.key()].append(include.name);
    }
  }
  if (const auto circle = firstCircle(graph))
    out.append(QStringLiteral("a circle of includes: ") + circle->join(QStringLiteral(" -> ")));
  out.sort();
  return out;
}

TEST(IncludeFloors, TheSourceTreeKeepsItsFloors) {
  const QStringList found = violations(QStringLiteral(VELDIN_SOURCE_DIR));
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(IncludeFloors, AnUpwardIncludeIsNamed) {
  struct Case {
    const char* file;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"app/widgets/Tile.h", "app/dashboard/BoardParts.h", false},
      {"app/services/ShellServices.cpp", "app/insights/TimelineView.h", false},
      {"app/dashboard/TodayView.cpp", "app/orvo/RunView.h", false},
      {"app/hub/BugsModel.cpp", "app/shell/RootWindow.h", false},
      {"app/widgets/Icons.cpp", "app/services/OpenRef.h", false},
      {"core/base/Json.cpp", "core/orvo/PeskClient.h", false},
      {"core/orvo/PeskClient.cpp", "app/widgets/Look.h", false},
      {"core/hub/Tessaret.cpp", "kit/QimRef.h", false},
      {"kit/QimLink.cpp", "core/base/Json.h", false},
      {"platform/SecretStore.cpp", "core/base/Http.h", false},
      {"app/products/ProductDetailView.h", "app/hub/ReportView.h", true},
      {"app/hub/ReportView.cpp", "app/orvo/RunView.h", true},
      {"app/hub/ReportView.cpp", "app/services/OpenRef.h", true},
      {"app/shell/RootWindow.cpp", "app/hub/BugsScreen.h", true},
      {"app/main.cpp", "app/shell/VeldinApp.h", true},
      {"core/orvo/PeskClient.cpp", "core/base/Json.h", true},
      {"core/orvo/PeskClient.cpp", "platform/SecretStore.h", true},
      {"core/hub/FixLoop.cpp", "core/orvo/PeskClient.h", true},
  };
  for (const Case& c : cases) {
    const bool allowed = !refusal(QString::fromLatin1(c.file), QString::fromLatin1(c.include)).has_value();
    EXPECT_EQ(allowed, c.allowed) << c.file << " -> " << c.include;
  }
}

TEST(IncludeFloors, AQtGuiHeaderInCoreOrPlatformIsNamedInAnySpelling) {
  const QSet<QString> guiHeaders = guiHeaderNames();
  ASSERT_TRUE(guiHeaders.contains(QStringLiteral("qlabel"))) << "the Widgets include folder was not found";
  struct Case {
    const char* file;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"core/orvo/PeskClient.cpp", "QtWidgets/QLabel", false},
      {"core/orvo/PeskClient.cpp", "QLabel", false},
      {"core/base/Json.h", "qpainter.h", false},
      {"platform/AppOpener.cpp", "QtGui", false},
      {"platform/AppOpener.cpp", "QDesktopServices", false},
      {"core/hub/Tessaret.cpp", "QtGui/QImage", false},
      {"core/orvo/PeskClient.cpp", "QString", true},
      {"core/orvo/PeskClient.cpp", "QtCore/QString", true},
      {"core/orvo/PeskClient.cpp", "qcoro/qcoronetworkreply.h", true},
      {"app/widgets/Look.cpp", "QLabel", true},
      {"kit/Snapshot.cpp", "QtGui/QImage", true},
  };
  for (const Case& c : cases) {
    const bool allowed =
        !guiRefusal(QString::fromLatin1(c.file), QString::fromLatin1(c.include), guiHeaders).has_value();
    EXPECT_EQ(allowed, c.allowed) << c.file << " -> " << c.include;
  }
}

TEST(IncludeFloors, ACircleOfIncludesIsNamedAndAnEdgeIsNot) {
  const QMap<QString, QStringList> edges = {
      {QStringLiteral("core/orvo/PeskClient.cpp"), {QStringLiteral("core/orvo/PeskClient.h")}},
      {QStringLiteral("core/orvo/PeskClient.h"), {QStringLiteral("core/reports/Roadmap.h"), QStringLiteral("core/base/Json.h")}},
      {QStringLiteral("core/reports/Roadmap.h"), {QStringLiteral("core/base/Json.h")}},
  };
  EXPECT_FALSE(firstCircle(edges).has_value());

  QMap<QString, QStringList> circle = edges;
  circle[QStringLiteral("core/base/Json.h")] = {QStringLiteral("core/orvo/PeskClient.h")};
  const auto found = firstCircle(circle);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->first(), found->last());
  EXPECT_TRUE(found->contains(QStringLiteral("core/base/Json.h")));
  EXPECT_FALSE(found->contains(QStringLiteral("core/orvo/PeskClient.cpp")));

  const QMap<QString, QStringList> self = {{QStringLiteral("core/base/Json.h"), {QStringLiteral("core/base/Json.h")}}};
  EXPECT_TRUE(firstCircle(self).has_value());
}

}  // namespace
