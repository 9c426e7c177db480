// Keeps the floors of the source tree: a folder includes only folders at or below its own floor.
//   platform  <  core, kit (which never include each other; core/base below core's subsystems)
//   app/widgets < app/services < the screen folders < app/shell
// A screen folder may include another's views only where it presents that screen's sheet.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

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

QStringList violations(const QString& sourceRoot) {
  static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
  QStringList out;
  QDirIterator it(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = path.mid(sourceRoot.size() + 1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      out.append(relative + QStringLiteral(": unreadable"));
      continue;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
      ++lineNumber;
      const QString line = QString::fromUtf8(file.readLine());
      const QRegularExpressionMatch m = includeLine.match(line);
      if (!m.hasMatch()) continue;
      if (const auto why = refusal(relative, m.captured(1)))
        out.append(QStringLiteral("%1:%2 includes \"%3\": %4").arg(relative).arg(lineNumber).arg(m.captured(1), *why));
    }
  }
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
      {"app/dashboard/TodayView.cpp", "app/orvo/OrvoStyle.h", false},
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

}  // namespace
