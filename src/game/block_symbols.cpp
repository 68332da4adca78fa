// The seven block symbols and their drawing.
#include "game/block_symbols.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "game/board.h"

namespace zintaro {
namespace {

constexpr int32_t kPattern = 5;
using Pattern = std::array<uint8_t, kPattern>;  // one row a byte, bit 4 the leftmost pixel

// Shapes that differ in outline, not only in detail, so each can be told at five pixels.
constexpr std::array<Pattern, 7> kSymbols = {{
    {0b01110, 0b10001, 0b10001, 0b10001, 0b01110},  // red: ring
    {0b00100, 0b00100, 0b11111, 0b00100, 0b00100},  // yellow: plus
    {0b10001, 0b01010, 0b00100, 0b01010, 0b10001},  // green: cross
    {0b00100, 0b00100, 0b01110, 0b01110, 0b11111},  // cyan: triangle
    {0b11111, 0b00000, 0b11111, 0b00000, 0b11111},  // blue: three bars
    {0b00100, 0b01010, 0b10001, 0b01010, 0b00100},  // magenta: diamond
    {0b00000, 0b01110, 0b01110, 0b01110, 0b00000},  // grey: square
}};

}  // namespace

int32_t SymbolSize(int32_t blockSize) {
  // One pixel a pattern dot up to 18-pixel blocks, then as many as leave half the block clear.
  return kPattern * std::max(1, blockSize >= 20 ? blockSize / 10 : 1);
}

Colour SymbolColour(uint8_t colour) {
  const Colour block =
      Board::palette[std::min<std::size_t>(colour, Board::palette.size() - 1)];
  const Rgb rgb = UnpackRgb565(block);
  return PackRgb565(static_cast<uint8_t>(rgb.red * 3 / 8), static_cast<uint8_t>(rgb.green * 3 / 8),
                    static_cast<uint8_t>(rgb.blue * 3 / 8));
}

void DrawBlockSymbol(Surface& surface, int32_t x, int32_t y, int32_t blockSize, uint8_t colour) {
  const Pattern& pattern = kSymbols[std::min<std::size_t>(colour, kSymbols.size() - 1)];
  const int32_t size = SymbolSize(blockSize);
  const int32_t dot = size / kPattern;
  // Centred on the part of the square that the block's own top and left lines leave.
  const int32_t left = x + 1 + (blockSize - 1 - size) / 2;
  const int32_t top = y + 1 + (blockSize - 1 - size) / 2;
  const Colour ink = SymbolColour(colour);
  for (int32_t row = 0; row < kPattern; ++row) {
    for (int32_t column = 0; column < kPattern; ++column) {
      if ((pattern[static_cast<std::size_t>(row)] & (0x10 >> column)) == 0) continue;
      surface.FillRect(left + column * dot, top + row * dot, left + (column + 1) * dot,
                       top + (row + 1) * dot, ink);
    }
  }
}

}  // namespace zintaro
