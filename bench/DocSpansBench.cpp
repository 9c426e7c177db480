// How the time of DocMarkdown::spans grows with a paragraph's length: 25 KB to 1.6 MB, doubling,
// of prose with the usual markup, and of "**a** " repeated. Each doubling should take about twice
// as long (a ratio near 2, well under 2.2), not four times.
#include "core/hub/Docs.h"
#include "support/Bench.h"

#include <QString>

#include <cstdio>

namespace {

// Prose as notes hold it: words, now and then emphasis, code, a link or a character reference.
QString prose(qsizetype size) {
  static const char* const words[] = {"le",     "service", "démarre", "après",  "la",   "mise",
                                      "à",      "jour",    "et",      "relit",  "sa",   "configuration",
                                      "chaque", "matin",   "pour",    "Tobrin", "ou",   "Lumen"};
  QString out;
  out.reserve(size + 64);
  for (unsigned i = 0; out.size() < size; ++i) {
    const QString word = QString::fromUtf8(words[(i * 7) % std::size(words)]);
    switch (i % 23) {
      case 3: out += "*" + word + "*"; break;
      case 9: out += "**" + word + "**"; break;
      case 13: out += "`" + word + "`"; break;
      case 17: out += "[" + word + "](https://doc.example/" + word + ")"; break;
      case 21: out += "caf&eacute;"; break;
      default: out += word;
    }
    out += i % 11 == 10 ? QStringLiteral(". ") : QStringLiteral(" ");
  }
  return out;
}

QString repeated(const QString& piece, qsizetype size) {
  QString out;
  out.reserve(size + piece.size());
  while (out.size() < size) out += piece;
  return out;
}

void series(const char* name, QString (*make)(qsizetype)) {
  bench::title(name);
  double previous = 0;
  for (const qsizetype kb : {25, 50, 100, 200, 400, 800, 1600}) {
    const QString line = make(kb * 1024);
    const double ms = bench::medianMs(15, [&] { bench::keep(veldin::DocMarkdown::spans(line)); });
    char label[64];
    std::snprintf(label, sizeof label, "%lld KB", static_cast<long long>(kb));
    bench::row(label, ms);
    if (previous > 0) bench::ratio("  against half the length", ms / previous);
    previous = ms;
  }
}

}  // namespace

int main() {
  bench::steadyAllocator();
  series("DocMarkdown::spans of prose", prose);
  series("DocMarkdown::spans of \"**a** \" repeated",
         [](qsizetype size) { return repeated(QStringLiteral("**a** "), size); });
  return 0;
}
