#pragma once
// How a bundled symbol takes a colour: the one rule for the symbols drawn at run time and for the
// masks drawn ahead at build time, so that both give the same picture.
#include <QByteArray>
#include <QColor>

namespace veldin::SymbolInk {

// The drawing with every ink in `colour`: fills and strokes other than none and white, and the
// default black fill of shapes that name none.
QByteArray recoloured(const QByteArray& svg, const QColor& colour);

// The drawing in one opaque ink, whose coverage is the symbol's mask.
QByteArray maskDrawing(const QByteArray& svg);

// Whether the recoloured drawing is one colour and its coverage: no white kept, no style sheet
// or paint server the recolouring leaves as it is. Such a symbol is its mask in any colour.
bool oneInk(const QByteArray& svg);

// The sides, in device pixels, at which masks are drawn ahead: the symbols' 16 and 24 points at
// one and two pixels a point.
inline constexpr int kMaskSides[] = {16, 24, 32, 48};

}  // namespace veldin::SymbolInk
