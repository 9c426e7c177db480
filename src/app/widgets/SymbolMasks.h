#pragma once
// The masks of the one-ink symbols, drawn at build time at the sides the window uses: a symbol
// drawn in a colour at one of those sides is its mask in that colour, with no drawing to read and
// render at run time (what the first window's symbols cost it most).
#include <QImage>
#include <QString>

namespace veldin::SymbolMasks {

// The mask (its alpha alone) of symbol `name` at `side` device pixels square, else a null image.
QImage find(const QString& name, int side);

// The drawn table, written at build time.
struct Entry {
  const char* name;
  int side;
  const unsigned char* alpha;  // side × side bytes, row after row
};
extern const Entry kEntries[];
extern const int kCount;

}  // namespace veldin::SymbolMasks
