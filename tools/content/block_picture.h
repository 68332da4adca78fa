// Pictures made of the game's blocks, written as text with one letter per block's colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/surface.h"

namespace zintaro::content {

class BlockPicture {
 public:
  int32_t Columns() const { return columns; }
  int32_t Rows() const { return rows; }
  // The block's colour, or none (false) for an empty cell or one outside the picture.
  bool BlockAt(int32_t column, int32_t row, Colour& colour) const;
  bool ColumnEmpty(int32_t column) const;

  // Draws every block as a bevelled square of cellSize pixels with the picture's top-left at
  // (x, y); only columns from firstColumn up to lastColumn (inclusive) when they are given.
  void Draw(Surface& surface, int32_t x, int32_t y, int32_t cellSize, int32_t firstColumn = 0,
            int32_t lastColumn = -1) const;
  // Draws the blocks as the board does: flat squares, with a black line along the top and the
  // left edge of a block wherever the neighbour there is not of its colour.
  void DrawAsBoard(Surface& surface, int32_t x, int32_t y, int32_t cellSize) const;

  // The letters r y g c b m w name the board's colours red, yellow, green, cyan, blue, magenta
  // and grey, '.' an empty cell. Lines starting with ';' and blank lines are skipped; every
  // other line is one row, and all rows are of one length.
  bool Parse(std::string_view fileName, std::string_view text, std::string& error);

 private:
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<int32_t> cells;  // index into the block colours, -1 for none
};

}  // namespace zintaro::content
