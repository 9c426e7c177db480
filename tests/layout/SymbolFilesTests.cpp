// Every symbol name the app can ask for has its bundled drawing: a file under resources/icons
// and an entry in a resource file, so no screen shows the fallback dot for a name of its own.
// The names are read from the sources, where a symbol name can be written:
//   1. inside a call of the icon functions (Icons::icon, tinted, pixmap, set);
//   2. as the argument of a helper whose parameter is named icon, symbol or image;
//   3. in the body of a function that maps something to its symbol (icon, …Icon, …Symbol);
//   4. in the rows of a table whose struct has a field named icon, symbol or image.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace {

const QString kSource = QStringLiteral(VELDIN_SOURCE_DIR);
const QString kResources = QStringLiteral(VELDIN_SOURCE_DIR "/../resources");

// The source without its comments; string literals are kept as they are.
QString withoutComments(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inString) {
      out += c;
      if (c == QLatin1Char('\\') && i + 1 < text.size()) out += text[++i];
      else if (c == QLatin1Char('"')) inString = false;
      continue;
    }
    if (c == QLatin1Char('"')) {
      inString = true;
      out += c;
    } else if (text.mid(i, 2) == QLatin1String("//")) {
      while (i < text.size() && text[i] != QLatin1Char('\n')) ++i;
      out += QLatin1Char('\n');
    } else if (text.mid(i, 2) == QLatin1String("/*")) {
      const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? text.size() : end + 1;
    } else {
      out += c;
    }
  }
  return out;
}

// Calls `visit` with each position of `text` from `from` on that lies outside string literals,
// until it returns true; gives that position, or -1.
qsizetype outsideLiterals(const QString& text, qsizetype from, const std::function<bool(qsizetype, QChar)>& visit) {
  bool inString = false;
  for (qsizetype i = from; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inString) {
      if (c == QLatin1Char('\\')) ++i;
      else if (c == QLatin1Char('"')) inString = false;
    } else if (c == QLatin1Char('"')) {
      inString = true;
    } else if (visit(i, c)) {
      return i;
    }
  }
  return -1;
}

// The text between the bracket at `open` and its partner (exclusive).
QString balanced(const QString& text, qsizetype open, QChar opening, QChar closing) {
  int depth = 0;
  const qsizetype close = outsideLiterals(text, open, [&](qsizetype, QChar c) {
    if (c == opening) ++depth;
    return c == closing && --depth == 0;
  });
  return close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

// Splits at the commas that are outside brackets and literals.
QStringList topLevel(const QString& text) {
  QStringList parts;
  int depth = 0;
  qsizetype start = 0;
  outsideLiterals(text, 0, [&](qsizetype i, QChar c) {
    if (QStringLiteral("([{<").contains(c)) ++depth;
    else if (QStringLiteral(")]}>").contains(c)) --depth;
    else if (c == QLatin1Char(',') && depth == 0) {
      parts << text.mid(start, i - start);
      start = i + 1;
    }
    return false;
  });
  if (!text.trimmed().isEmpty()) parts << text.mid(start);
  return parts;
}

// The literals in `text` that have the shape of a symbol name ("ant", "doc.on.doc").
QStringList symbolLiterals(const QString& text) {
  static const QRegularExpression literal(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re"));
  QStringList out;
  for (auto it = literal.globalMatch(text); it.hasNext();) out << it.next().captured(1);
  return out;
}

bool namesASymbol(const QString& identifier) {
  static const QRegularExpression name(QStringLiteral("^(icon|symbol|image|iconName|symbolName|systemImage)$"));
  return name.match(identifier).hasMatch();
}

struct Source {
  QString path;
  QString text;
};

QList<Source> sources() {
  QList<Source> out;
  QDirIterator it(kSource, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = path.mid(kSource.size() + 1);
    // The app and the core name the app's symbols; the kit draws its own marks.
    if (!relative.startsWith(QLatin1String("app/")) && !relative.startsWith(QLatin1String("core/"))) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    QString text = withoutComments(QString::fromUtf8(file.readAll()));
    // A property holding a symbol's name only describes a drawing; it asks for no file.
    static const QRegularExpression property(QStringLiteral(R"re(\b(?:setProperty|property)\s*\()re"));
    for (auto m = property.match(text); m.hasMatch(); m = property.match(text, m.capturedEnd())) {
      const QString args = balanced(text, m.capturedEnd() - 1, QLatin1Char('('), QLatin1Char(')'));
      text.replace(m.capturedEnd(), args.size(), QString(args.size(), QLatin1Char(' ')));
    }
    out.append({relative, text});
  }
  return out;
}

// Symbol name → the first file that asks for it.
QMap<QString, QString> askedSymbols() {
  const QList<Source> files = sources();
  QMap<QString, QString> asked;
  auto add = [&](const QStringList& names, const QString& where) {
    for (const QString& n : names)
      if (!asked.contains(n)) asked.insert(n, where);
  };

  // 2. Helpers with a symbol parameter (functions and named lambdas): name → parameter
  // positions, per file; a call uses its own file's helper of that name, else the others'.
  static const QRegularExpression declaration(QStringLiteral(
      R"re((?:\b([A-Za-z_]\w*)\s*|\bauto\s+([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]\s*)\(([^()]*)\)\s*(?:const\s*)?(?:override\s*)?(?:->\s*[\w:*<> ]+)?[{;])re"));
  QHash<QString, QHash<QString, QSet<int>>> helpers;  // name → file → positions
  for (const Source& s : files)
    for (auto it = declaration.globalMatch(s.text); it.hasNext();) {
      const auto m = it.next();
      const QString helper = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
      const QStringList params = topLevel(m.captured(3));
      for (int i = 0; i < params.size(); ++i) {
        QString p = params[i].section(QLatin1Char('='), 0, 0).trimmed();
        if (!p.contains(QLatin1String("QString")) && !p.contains(QLatin1String("char"))) continue;
        static const QRegularExpression last(QStringLiteral(R"re((\w+)\s*$)re"));
        const auto n = last.match(p);
        if (n.hasMatch() && namesASymbol(n.captured(1))) helpers[helper][s.path].insert(i);
      }
    }

  static const QRegularExpression call(QStringLiteral(R"re(\b(?:Icons::(?:icon|tinted|pixmap|set)|([A-Za-z_]\w*))\s*\()re"));
  static const QRegularExpression mapping(QStringLiteral(R"re(\b(icon|symbol|(?!set)[a-z]\w*Icon|(?!set)[a-z]\w*Symbol)\s*\([^;{)]*\)\s*(?:const\s*)?\{)re"));
  static const QRegularExpression structDef(QStringLiteral(R"re(\bstruct\s+(\w+)\s*\{)re"));
  QHash<QString, QString> textOf;
  for (const Source& s : files) textOf.insert(s.path, s.text);
  for (const Source& s : files) {
    for (auto it = call.globalMatch(s.text); it.hasNext();) {
      const auto m = it.next();
      const QString args = balanced(s.text, m.capturedEnd() - 1, QLatin1Char('('), QLatin1Char(')'));
      if (m.captured(1).isEmpty()) {
        add(symbolLiterals(args), s.path);  // 1.
      } else if (helpers.contains(m.captured(1))) {
        const auto& byFile = helpers[m.captured(1)];
        // The closest declaration: the file's own, else its folder's, else any.
        const QString folder = s.path.section(QLatin1Char('/'), 0, -2);
        bool sameFolder = false;
        for (auto f = byFile.constBegin(); f != byFile.constEnd(); ++f)
          sameFolder |= f.key().section(QLatin1Char('/'), 0, -2) == folder;
        QSet<int> positions;
        for (auto f = byFile.constBegin(); f != byFile.constEnd(); ++f)
          if (byFile.contains(s.path) ? f.key() == s.path
                                      : !sameFolder || f.key().section(QLatin1Char('/'), 0, -2) == folder)
            positions |= f.value();
        const QStringList parts = topLevel(args);
        for (int i : positions)
          if (i < parts.size()) add(symbolLiterals(parts[i]), s.path);  // 2.
      }
    }
    for (auto it = mapping.globalMatch(s.text); it.hasNext();) {  // 3.
      const auto m = it.next();
      add(symbolLiterals(balanced(s.text, m.capturedEnd() - 1, QLatin1Char('{'), QLatin1Char('}'))), s.path);
    }
    for (auto it = structDef.globalMatch(s.text); it.hasNext();) {  // 4.
      const auto m = it.next();
      const QStringList fields = balanced(s.text, m.capturedEnd() - 1, QLatin1Char('{'), QLatin1Char('}'))
                                     .split(QLatin1Char(';'), Qt::SkipEmptyParts);
      QStringList members;
      static const QRegularExpression notData(QStringLiteral(R"re(^(?:friend|static|using|enum|typedef)\b|\()re"));
      for (const QString& f : fields)
        if (!f.trimmed().isEmpty() && !notData.match(f.trimmed()).hasMatch()) members << f.trimmed();
      int index = -1;
      for (int i = 0; i < members.size(); ++i) {
        static const QRegularExpression last(QStringLiteral(R"re((\w+)\s*$)re"));
        const auto n = last.match(members[i]);
        if (n.hasMatch() && namesASymbol(n.captured(1)) &&
            (members[i].contains(QLatin1String("char")) || members[i].contains(QLatin1String("QString"))))
          index = i;
      }
      if (index < 0) continue;
      // The rows: those of a table of the struct, and the values a function returns in braces.
      auto row = [&](const QString& text) {
        const QStringList values = topLevel(text);
        if (values.size() == members.size()) add(symbolLiterals(values[index]), s.path);
      };
      // The struct's file and, for a header, its source file.
      QStringList texts{s.text};
      if (s.path.endsWith(QLatin1String(".h"))) texts << textOf.value(s.path.chopped(2) + QStringLiteral(".cpp"));
      const QRegularExpression table(QStringLiteral(R"re(\b%1\s*>?\s*\w+\s*(?:\[\s*\])?\s*=\s*\{)re").arg(m.captured(1)));
      for (const QString& text : texts)
      for (auto t = table.globalMatch(text); t.hasNext();) {
        const auto tm = t.next();
        const QString body = balanced(text, tm.capturedEnd() - 1, QLatin1Char('{'), QLatin1Char('}'));
        for (qsizetype open = body.indexOf(QLatin1Char('{')); open >= 0;) {
          const QString r = balanced(body, open, QLatin1Char('{'), QLatin1Char('}'));
          row(r);
          open = body.indexOf(QLatin1Char('{'), open + r.size() + 2);
        }
      }
      static const QRegularExpression returned(QStringLiteral(R"re(\breturn\s*\{)re"));
      for (const QString& text : texts)
        for (auto r = returned.globalMatch(text); r.hasNext();)
          row(balanced(text, r.next().capturedEnd() - 1, QLatin1Char('{'), QLatin1Char('}')));
    }
  }
  return asked;
}

// The symbol names the resource files bundle under :/icons.
QSet<QString> bundled() {
  QSet<QString> out;
  static const QRegularExpression block(QStringLiteral(R"re(<qresource\s+prefix="([^"]*)">(.*?)</qresource>)re"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression entry(QStringLiteral(R"re(<file(?:\s+alias="([^"]+)")?>\s*([^<]+?)\s*</file>)re"));
  for (const QString& qrc : QDir(kResources).entryList({QStringLiteral("*.qrc")}, QDir::Files)) {
    QFile file(kResources + QLatin1Char('/') + qrc);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto b = block.globalMatch(text); b.hasNext();) {
      const auto bm = b.next();
      QString prefix = bm.captured(1);
      if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
      for (auto it = entry.globalMatch(bm.captured(2)); it.hasNext();) {
        const auto m = it.next();
        // Bundled under :/icons/<name>.svg, and from the file of that name.
        const QString path = prefix + (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        static const QRegularExpression symbol(QStringLiteral(R"re(^/icons/(.+)\.svg$)re"));
        const auto sm = symbol.match(path);
        if (sm.hasMatch() && m.captured(2) == QStringLiteral("icons/") + sm.captured(1) + QStringLiteral(".svg"))
          out.insert(sm.captured(1));
      }
    }
  }
  return out;
}

TEST(SymbolFiles, EveryNameTheAppAsksForIsBundled) {
  const QMap<QString, QString> asked = askedSymbols();
  // The reader finds the names of each way of writing them; a reader that found nothing would
  // pass for the wrong reason.
  for (const char* known : {"doc.on.doc", "pause.fill", "trash", "map", "ant", "hand.raised", "xmark.octagon.fill",
                            "arrow.up.right", "line.3.horizontal.decrease.circle", "square"})
    EXPECT_TRUE(asked.contains(QString::fromLatin1(known))) << known;
  const QSet<QString> inResources = bundled();
  QStringList missing;
  for (auto it = asked.constBegin(); it != asked.constEnd(); ++it) {
    const bool file = QFile::exists(kResources + QStringLiteral("/icons/") + it.key() + QStringLiteral(".svg"));
    if (!file || !inResources.contains(it.key()))
      missing << it.key() + QStringLiteral(" (") + it.value() + (file ? QStringLiteral(": in no resource file)")
                                                                       : QStringLiteral(": no file)"));
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(SymbolFiles, EveryBundledFileIsASquareDrawing) {
  // The tinted form recolours the drawing's inks: a file must be an SVG with a 24-unit view box.
  for (const QString& name : bundled()) {
    QFile file(kResources + QStringLiteral("/icons/") + name + QStringLiteral(".svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("viewBox=\"0 0 24 24\""))) << name.toStdString();
  }
}

}  // namespace
