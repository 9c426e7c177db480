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
  std::map<QByteArray, QByteArray> symbols;  // sorted by name, as the look-up expects
  for (int i = 2; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "symbol-masks: cannot read %s\n", argv[i]);
      return 1;
    }
    symbols[QFileInfo(path).completeBaseName().toUtf8()] = file.readAll();
  }
  QByteArray out = "// Written at build time by symbol-masks from resources/icons: not to be edited.\n"
                   "#include \"app/widgets/SymbolMasks.h\"\n\nnamespace veldin::SymbolMasks {\n\nnamespace {\n\n";
  QByteArray table = "}  // namespace\n\nconst Entry kEntries[] = {\n";
  int count = 0;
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
      const QByteArray id = "m" + QByteArray::number(count);
      out += "const unsigned char " + id + "[] = {";
      for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x) out += QByteArray::number(qAlpha(line[x])) + ',';
      }
      out += "};\n";
      table += "    {\"" + name + "\", " + QByteArray::number(side) + ", " + id + "},\n";
      ++count;
    }
  }
  if (count == 0) table += "    {\"\", 0, nullptr},\n";  // an array has one entry at least
  out += "\n" + table + "};\nconst int kCount = " + QByteArray::number(count) + ";\n\n}  // namespace veldin::SymbolMasks\n";
  QSaveFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
    std::fprintf(stderr, "symbol-masks: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
