// Writes the masks of the one-ink symbols, at each side the window draws symbols at, as a C++
// table for the application (see app/widgets/SymbolMasks.h). Drawn the way the application draws
// a symbol: antialiased, over its whole square, in the one ink.
//   symbol-masks OUT.cpp SYMBOL.svg...
#include "app/widgets/SymbolInk.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <map>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: symbol-masks OUT.cpp SYMBOL.svg...\n");
    return 64;
  }
  std::map<QByteArray, QByteArray> symbols;
  for (int i = 2; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "symbol-masks: cannot read %s\n", argv[i]);
      return 1;
    }
    symbols[QFileInfo(path).completeBaseName().toUtf8()] = file.readAll();
  }
  // Drawn first, then written side after side: the masks the window draws at start (its 16-point
  // symbols) lie together, on the fewest pages of the program.
  std::map<std::pair<QByteArray, int>, QByteArray> masks;  // by name then side, as looked up
  for (const auto& [name, svg] : symbols) {
    if (!veldin::SymbolInk::oneInk(svg)) continue;
    QSvgRenderer renderer(veldin::SymbolInk::maskDrawing(svg));
    if (!renderer.isValid()) {
      std::fprintf(stderr, "symbol-masks: %s is not a drawing\n", name.constData());
      return 1;
    }
    for (const int side : veldin::SymbolInk::kMaskSides) {
      QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPoint(), image.size()));
      }
      QByteArray alpha;
      for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x) alpha += QByteArray::number(qAlpha(line[x])) + ',';
      }
      masks[{name, side}] = alpha;
    }
  }
  QByteArray out = "// Written at build time by symbol-masks from resources/icons: not to be edited.\n"
                   "#include \"app/widgets/SymbolMasks.h\"\n\nnamespace veldin::SymbolMasks {\n\nnamespace {\n\n";
  std::map<std::pair<QByteArray, int>, QByteArray> ids;
  for (const int side : veldin::SymbolInk::kMaskSides)
    for (const auto& [key, alpha] : masks)
      if (key.second == side) {
        const QByteArray id = "m" + QByteArray::number(qsizetype(ids.size()));
        ids[key] = id;
        out += "const unsigned char " + id + "[] = {" + alpha + "};\n";
      }
  out += "\n}  // namespace\n\nconst Entry kEntries[] = {\n";
  for (const auto& [key, alpha] : masks)
    out += "    {\"" + key.first + "\", " + QByteArray::number(key.second) + ", " + ids[key] + "},\n";
  if (masks.empty()) out += "    {\"\", 0, nullptr},\n";  // an array has one entry at least
  out += "};\nconst int kCount = " + QByteArray::number(qsizetype(masks.size())) +
         ";\n\n}  // namespace veldin::SymbolMasks\n";
  QSaveFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
    std::fprintf(stderr, "symbol-masks: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
