// The small symbol each of the seven block colours carries when the player asks for symbols.
//
// Red and green, the pair most often confused, get a ring and a cross; every symbol is a 5 x 5
// pattern, drawn larger on larger blocks, in a dark shade of its block's colour.
#pragma once

#include <cstdint>

#include "gfx/surface.h"

namespace zintaro {

// Side of a symbol in pixels on blocks of `blockSize`.
int32_t SymbolSize(int32_t blockSize);
// The shade a symbol is drawn in on a block of palette colour `colour`.
Colour SymbolColour(uint8_t colour);
// The symbol of `colour` into the block whose square has its top-left corner at (x, y). It keeps
// off the square's edge, where the lines between blocks and the cursor run.
void DrawBlockSymbol(Surface& surface, int32_t x, int32_t y, int32_t blockSize, uint8_t colour);

}  // namespace zintaro
