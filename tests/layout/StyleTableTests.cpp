// The screens name their colours and text sizes from the one table in app/widgets: a colour
// written out or a font sized by hand anywhere else is named here, with its file and line.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace {

// What a line must not hold outside the table: a colour literal, or a font size of its own.
std::optional<QString> ownStyle(const QString& line) {
  static const QRegularExpression colour(
      QStringLiteral(R"re(QColor\s*\(\s*(0x|\d|")|QColor::fromRgb|QColor::fromHsv|#[0-9A-Fa-f]{6}\b|rgba?\(\s*\d|\bQt::(red|green|blue|gray|darkGray|lightGray|white|black|yellow|cyan|magenta)\b)re"));
  static const QRegularExpression size(QStringLiteral(R"re(setPointSize(F)?\s*\(|setPixelSize\s*\(|pointSizeF\(\)\s*\*)re"));
  if (colour.match(line).hasMatch()) return QStringLiteral("a colour of its own");
  if (size.match(line).hasMatch()) return QStringLiteral("a font size of its own");
  return std::nullopt;
}

TEST(StyleTable, NoScreenWritesAColourOrAFontSizeOfItsOwn) {
  const QString app = QStringLiteral(VELDIN_SOURCE_DIR "/app");
  QStringList found;
  QDirIterator it(app, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = path.mid(app.size() + 1);
    if (relative.startsWith(QLatin1String("widgets/"))) continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    int number = 0;
    while (!file.atEnd()) {
      ++number;
      const QString line = QString::fromUtf8(file.readLine());
      if (line.trimmed().startsWith(QLatin1String("//"))) continue;
      if (const auto why = ownStyle(line)) found << QStringLiteral("app/%1:%2: %3").arg(relative).arg(number).arg(*why);
    }
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(StyleTable, TheRuleNamesWhatItMeans) {
  const struct {
    const char* line;
    bool refused;
  } cases[] = {
      {"  Tint::set(l, QColor(0xD7, 0x2E, 0x2E));", true},
      {"  p.setPen(QPen(Qt::white, 1.8));", true},
      {"  w->setStyleSheet(\"QLabel { color: #E07B00; }\");", true},
      {"  const QColor c(\"#E07B00\");", true},
      {"  return QColor::fromRgbF(0.87f, 0.31f, 0.24f, 1.0f);", true},
      {"  f.setPointSizeF(f.pointSizeF() * 0.85);", true},
      {"  big.setPixelSize(28);", true},
      {"  l->setFont(styleFont(TextStyle::caption));", false},
      {"  Tint::set(l, Tint::red);", false},
      {"  QColor colour = look.red;", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ownStyle(QString::fromUtf8(c.line)).has_value(), c.refused) << c.line;
}

}  // namespace
