// The playing grid of coloured blocks: its groups, their score, its drawing and their removal.
//
// A removal runs frame by frame: the group shrinks, the blocks above fall, empty columns close.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/cell.h"
#include "gfx/surface.h"

namespace zintaro {

// What the board's picture carries beyond the plain blocks and cursor: the player's aids.
struct BoardLook {
  int32_t cursorWidth = 1;  // pixels of the cursor's frame, from the outside in
  bool symbols = false;     // each colour's symbol on its blocks
};

class Board {
 public:
  // The screen the grid is laid out on; the score line takes the top topMargin rows.
  static constexpr int32_t screenWidth = 176;
  static constexpr int32_t screenHeight = 220;
  static constexpr uint8_t topMargin = 14;
  // The block sizes the grid is built for run from 8 (22 x 25 cells) to 32 (5 x 6 cells).
  static constexpr uint8_t smallestBlockSize = 8;
  static constexpr uint8_t largestBlockSize = 32;
  static constexpr int32_t maxCells = 550;
  static constexpr std::array<Colour, 7> palette = {0xFA08, 0xFFE8, 0x47E8, 0x47FF,
                                                    0x421F, 0xFA1F, 0x8410};

  // Row-major, index = row * columns + column; empty before Setup.
  std::vector<Cell> cells;
  uint8_t columns = 0;
  uint8_t rows = 0;
  int8_t cursorColumn = 0;
  int8_t cursorRow = 0;
  uint8_t step = 0;
  uint8_t colours = 0;
  int32_t levelScore = 0;
  uint8_t blockSize = 0;
  uint8_t leftMargin = 0;

  Board() = default;

  // The grid a block size lays out: as many whole blocks as fit beside and below the score line.
  static constexpr uint8_t ColumnsFor(uint8_t size) {
    return size == 0 ? 0 : static_cast<uint8_t>(screenWidth / size);
  }
  static constexpr uint8_t RowsFor(uint8_t size) {
    return size == 0 ? 0 : static_cast<uint8_t>((screenHeight - topMargin) / size);
  }
  // What removing a group of count blocks is worth on a board of colours colours.
  static constexpr int64_t GroupPoints(int64_t count, uint8_t colours) {
    return colours + count * (count + 1) / 2;
  }

  // Lays out the grid for a block size and allocates its cells; the cursor stays where it was.
  // False, and no cells, for a block size outside smallestBlockSize..largestBlockSize.
  bool Setup(uint8_t size);
  void Release();

  // Starts a level of colourCount colours (clamped to 1..7) on the current grid. The tick count
  // seeds the colours, so a level depends on the moment it was started.
  void Generate(uint8_t colourCount, uint32_t tickCount);

  // Sets the link bits afresh and counts the blocks; true when a group of two or more exists.
  bool ComputeLinks(int32_t& remaining);
  void ClearLinks();

  // Moves the cursor one cell, wrapping around at the edges of the grid.
  void MoveCursor(int32_t dColumn, int32_t dRow);

  // Marks the group under the cursor, starts the blocks above it falling and adds its score.
  // False, with only step changed, outside the grid, on an empty cell, on a lone block and
  // while the links are cleared during a removal.
  bool Select();
  // Marks the group at a cell and returns its size; 0 when there is no group of two or more.
  int32_t MarkGroup(int32_t column, int32_t row);
  // The group at a cell, marking nothing: its size, with inGroup set for its cells by index; 0,
  // and inGroup untouched, when there is no group of two or more.
  int32_t FindGroup(int32_t column, int32_t row, std::array<bool, maxCells>& inGroup) const;

  // True when no colour occurs on two or more blocks.
  bool SingleColoursOnly() const;

  // The board at rest with its cursor, over a cleared picture.
  void Draw(Surface& surface, const BoardLook& look = {}) const;
  // A line in `colour` round the inside of the group's edge, where its blocks meet anything else.
  void DrawGroupOutline(Surface& surface, const std::array<bool, maxCells>& inGroup,
                        Colour colour) const;

  // One frame of each removal stage; true while the stage has work left. ShrinkStep draws the
  // shrinking blocks over the picture already on the surface.
  bool ShrinkStep(Surface& surface);
  bool FallStep();
  bool SlideStep();
  // Starts every block right of the first empty column sliding one column to the left.
  bool MarkSlides();

  // Whether restored fields can be played on: the cursor in the grid, 1 to 7 colours, every
  // cell's colour below colours, its square inside the grid, its counters within a cell move,
  // and every block drawn where its cell and the progress of its fall or slide put it.
  bool IsConsistent() const;

  bool InGrid(int32_t column, int32_t row) const {
    return column >= 0 && column < columns && row >= 0 && row < rows;
  }
  int32_t CellCount() const { return static_cast<int32_t>(cells.size()); }
  Cell& At(int32_t column, int32_t row) { return cells[Index(column, row)]; }
  const Cell& At(int32_t column, int32_t row) const { return cells[Index(column, row)]; }
  // The position of a block resting in a column or row.
  int32_t ColumnX(int32_t column) const { return leftMargin + column * blockSize; }
  int32_t RowY(int32_t row) const { return topMargin + row * blockSize; }
  int32_t GridRight() const { return ColumnX(columns); }
  int32_t GridBottom() const { return RowY(rows); }
  // Pixels a falling or sliding block travels per frame.
  int32_t Speed() const { return blockSize > 10 ? 4 : 1; }

 private:
  // The cells match the grid size, so every column and row in the grid indexes a cell.
  bool Usable() const;
  std::size_t Index(int32_t column, int32_t row) const {
    return static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column);
  }
};

}  // namespace zintaro
