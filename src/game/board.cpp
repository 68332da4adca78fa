// The board's rules, its drawing and the three stages of removing a group.
#include "game/board.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "game/block_symbols.h"

namespace zintaro {
namespace {

// 15-bit values from a 32-bit linear congruential state: a board follows from its seed alone.
class Random {
 public:
  explicit Random(uint32_t seed) : state(seed) {}
  uint32_t Next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
  }

 private:
  uint32_t state;
};

// A colour index the level never hands out still draws, in the last palette colour.
Colour PaletteColour(uint8_t colour) {
  return Board::palette[std::min<std::size_t>(colour, Board::palette.size() - 1)];
}

// Moves a block one frame along one axis. The counter starts at 1, so the cell move completes
// after exactly blockSize pixels, with the block standing on the next cell's position; the last
// frame of a move may be shorter than speed. True when the cell move completed.
bool MoveFrame(uint8_t& position, uint8_t& counter, int32_t direction, int32_t speed,
               uint8_t blockSize) {
  for (int32_t pixel = 0; pixel < speed; ++pixel) {
    position = static_cast<uint8_t>(position + direction);
    if (counter >= blockSize) {
      counter = 1;
      return true;
    }
    ++counter;
  }
  return false;
}

int32_t AddScore(int32_t score, int64_t points) {
  return static_cast<int32_t>(
      std::min<int64_t>(score + points, std::numeric_limits<int32_t>::max()));
}

}  // namespace

bool Board::Setup(uint8_t size) {
  Release();
  if (size < smallestBlockSize || size > largestBlockSize) return false;
  blockSize = size;
  columns = ColumnsFor(blockSize);
  rows = RowsFor(blockSize);
  leftMargin = static_cast<uint8_t>((screenWidth - columns * blockSize) / 2);
  cells.assign(static_cast<std::size_t>(columns) * rows, Cell{});
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      Cell& cell = At(column, row);
      cell.x = static_cast<uint8_t>(ColumnX(column));
      cell.y = static_cast<uint8_t>(RowY(row));
    }
  }
  return true;
}

void Board::Release() {
  cells.clear();
  cells.shrink_to_fit();
  columns = 0;
  rows = 0;
}

void Board::Generate(uint8_t colourCount, uint32_t tickCount) {
  colours = std::clamp<uint8_t>(colourCount, 1, static_cast<uint8_t>(palette.size()));
  Random random(tickCount);
  if (Usable()) {
    for (int32_t row = 0; row < rows; ++row) {
      for (int32_t column = 0; column < columns; ++column) {
        Cell& cell = At(column, row);
        cell = Cell{};
        cell.x = static_cast<uint8_t>(ColumnX(column));
        cell.y = static_cast<uint8_t>(RowY(row));
        cell.colour = static_cast<uint8_t>(random.Next() % colours);
      }
    }
  }
  levelScore = 0;
  // Both from the column count: no grid has fewer rows than columns, so the row is in range.
  cursorColumn = static_cast<int8_t>(columns / 2);
  cursorRow = static_cast<int8_t>(columns / 2);
  int32_t remaining = 0;
  ComputeLinks(remaining);
}

bool Board::ComputeLinks(int32_t& remaining) {
  remaining = 0;
  ClearLinks();
  if (!Usable()) return false;
  bool found = false;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      Cell& cell = At(column, row);
      if (!cell.IsBlock()) continue;
      ++remaining;
      if (column + 1 < columns) {
        Cell& right = At(column + 1, row);
        if (right.IsBlock() && right.colour == cell.colour) {
          cell.links |= Cell::LinkRight;
          right.links |= Cell::LinkLeft;
          found = true;
        }
      }
      if (row + 1 < rows) {
        Cell& below = At(column, row + 1);
        if (below.IsBlock() && below.colour == cell.colour) {
          cell.links |= Cell::LinkDown;
          below.links |= Cell::LinkUp;
          found = true;
        }
      }
    }
  }
  return found;
}

void Board::ClearLinks() {
  for (Cell& cell : cells) cell.links = 0;
}

void Board::MoveCursor(int32_t dColumn, int32_t dRow) {
  int32_t column = cursorColumn + dColumn;
  if (column >= columns) column = 0;
  if (column < 0) column = columns - 1;
  int32_t row = cursorRow + dRow;
  if (row >= rows) row = 0;
  if (row < 0) row = rows - 1;
  cursorColumn = static_cast<int8_t>(std::max(column, 0));
  cursorRow = static_cast<int8_t>(std::max(row, 0));
}

bool Board::Select() {
  const int32_t count = MarkGroup(cursorColumn, cursorRow);
  step = 1;
  if (count == 0) return false;
  levelScore = AddScore(levelScore, GroupPoints(count, colours));
  return true;
}

int32_t Board::MarkGroup(int32_t column, int32_t row) {
  std::array<bool, maxCells> inGroup{};
  const int32_t count = FindGroup(column, row, inGroup);
  if (count == 0) return 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (inGroup[i]) cells[i].state |= Cell::Marked;
  }

  // Everything above the lowest marked block of a column falls into the gaps.
  for (int32_t c = 0; c < columns; ++c) {
    bool markedBelow = false;
    for (int32_t r = rows - 1; r >= 0; --r) {
      Cell& cell = At(c, r);
      if (!cell.IsBlock()) continue;
      if (cell.Is(Cell::Marked)) {
        markedBelow = true;
      } else if (markedBelow) {
        cell.StartFalling();
      }
    }
  }
  return count;
}

int32_t Board::FindGroup(int32_t column, int32_t row, std::array<bool, maxCells>& inGroup) const {
  if (!Usable() || !InGrid(column, row)) return 0;
  const Cell& start = At(column, row);
  // A lone block has no links and is never a group.
  if (!start.IsBlock() || start.Is(Cell::Marked) || start.links == 0) return 0;

  // Each block is taken in as it is pushed, so it is pushed once and the stack never holds more
  // than the grid's cells. The whole group is found, detours round other colours included.
  std::array<bool, maxCells> found{};
  std::array<uint16_t, maxCells> pending;
  std::size_t top = 0;
  const std::size_t startIndex = Index(column, row);
  found[startIndex] = true;
  pending[top++] = static_cast<uint16_t>(startIndex);
  int32_t count = 1;

  struct Neighbour {
    uint8_t link;
    int32_t dColumn;
    int32_t dRow;
  };
  static constexpr std::array<Neighbour, 4> neighbours = {{{Cell::LinkUp, 0, -1},
                                                           {Cell::LinkRight, 1, 0},
                                                           {Cell::LinkDown, 0, 1},
                                                           {Cell::LinkLeft, -1, 0}}};
  while (top > 0) {
    const uint16_t index = pending[--top];
    const int32_t here = index % columns;
    const int32_t hereRow = index / columns;
    const uint8_t links = cells[index].links;
    for (const Neighbour& neighbour : neighbours) {
      if ((links & neighbour.link) == 0) continue;
      const int32_t nextColumn = here + neighbour.dColumn;
      const int32_t nextRow = hereRow + neighbour.dRow;
      if (!InGrid(nextColumn, nextRow)) continue;
      const std::size_t next = Index(nextColumn, nextRow);
      if (found[next] || !cells[next].IsBlock() || cells[next].Is(Cell::Marked)) continue;
      found[next] = true;
      pending[top++] = static_cast<uint16_t>(next);
      ++count;
    }
  }
  // A block whose links point only at blocks that cannot join it stands alone after all.
  if (count < 2) return 0;
  inGroup = found;
  return count;
}

bool Board::SingleColoursOnly() const {
  std::array<bool, 256> seen{};
  for (const Cell& cell : cells) {
    if (!cell.IsBlock()) continue;
    if (seen[cell.colour]) return false;
    seen[cell.colour] = true;
  }
  return true;
}

void Board::Draw(Surface& surface, const BoardLook& look) const {
  surface.Clear(0);
  const int32_t size = blockSize;
  for (const Cell& cell : cells) {
    if (!cell.IsBlock()) continue;
    surface.FillRect(cell.x, cell.y, cell.x + size, cell.y + size, PaletteColour(cell.colour));
    // Inside the square, clear of its edge lines, so linked blocks still read as one shape.
    if (look.symbols) DrawBlockSymbol(surface, cell.x, cell.y, size, cell.colour);
  }
  // Lines go only where a block has no same-coloured neighbour above or to its left, so a group
  // reads as one merged shape. Both end points are drawn, touching the next square's corner.
  for (const Cell& cell : cells) {
    if (!cell.IsBlock()) continue;
    if ((cell.links & Cell::LinkUp) == 0)
      surface.DrawLine(cell.x, cell.y, cell.x + size, cell.y, 0);
    if ((cell.links & Cell::LinkLeft) == 0)
      surface.DrawLine(cell.x, cell.y, cell.x, cell.y + size, 0);
  }
  if (cells.empty()) return;
  // The cursor follows the grid position, not the pixel positions of moving blocks.
  // A wider frame grows inwards, one square inside the last.
  for (int32_t inset = 1; inset <= look.cursorWidth && 2 * inset < size; ++inset) {
    const int32_t cx = (cursorColumn * size + leftMargin + inset) & 0xFF;
    const int32_t cy = (cursorRow * size + topMargin + inset) & 0xFF;
    const int32_t e = size - 2 * inset;
    constexpr Colour white = 0xFFFF;
    surface.DrawLine(cx, cy, cx + e, cy, white);
    surface.DrawLine(cx + e, cy, cx + e, cy + e, white);
    surface.DrawLine(cx + e, cy + e, cx, cy + e, white);
    surface.DrawLine(cx, cy, cx, cy + e, white);
  }
}

void Board::DrawGroupOutline(Surface& surface, const std::array<bool, maxCells>& inGroup,
                             Colour colour) const {
  if (!Usable()) return;
  const auto member = [&](int32_t column, int32_t row) {
    return InGrid(column, row) && inGroup[Index(column, row)];
  };
  const int32_t last = blockSize - 1;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      if (!member(column, row)) continue;
      const Cell& cell = At(column, row);
      const int32_t x = cell.x;
      const int32_t y = cell.y;
      if (!member(column, row - 1)) surface.DrawLine(x, y, x + last, y, colour);
      if (!member(column, row + 1)) surface.DrawLine(x, y + last, x + last, y + last, colour);
      if (!member(column - 1, row)) surface.DrawLine(x, y, x, y + last, colour);
      if (!member(column + 1, row)) surface.DrawLine(x + last, y, x + last, y + last, colour);
    }
  }
}

bool Board::ShrinkStep(Surface& surface) {
  const int32_t inset = step;
  const int32_t size = blockSize;
  bool shrinking = false;
  for (Cell& cell : cells) {
    if (!cell.Is(Cell::Marked) || !cell.IsBlock()) continue;
    surface.FillRect(cell.x, cell.y, cell.x + size, cell.y + size, 0);
    // An inset past the block size (only from a restored board) ends the removal too.
    if (inset >= size) {
      cell.state |= Cell::Empty;
      continue;
    }
    // From half the block size on the inset square is empty and nothing is filled.
    surface.FillRect(cell.x + inset, cell.y + inset, cell.x + size - inset, cell.y + size - inset,
                     PaletteColour(cell.colour));
    shrinking = true;
  }
  ++step;
  return shrinking;
}

bool Board::FallStep() {
  if (!Usable()) return false;
  bool moving = false;
  // From the bottom up, so a lower block has made room before the one above it arrives and a
  // column of falling blocks moves as one.
  for (int32_t row = rows - 1; row >= 0; --row) {
    for (int32_t column = 0; column < columns; ++column) {
      Cell& cell = At(column, row);
      if (!cell.Is(Cell::Falling) || !cell.IsBlock()) continue;
      // Nothing below the bottom row to fall into (only a restored board gets here).
      if (row + 1 >= rows) {
        cell.state &= static_cast<uint8_t>(~Cell::Falling);
        continue;
      }
      if (!MoveFrame(cell.y, cell.fallCounter, 1, Speed(), blockSize)) {
        moving = true;
        continue;
      }
      Cell& below = At(column, row + 1);
      cell.CopyInto(below);
      below.state &= static_cast<uint8_t>(~Cell::Falling);
      cell.state = Cell::Empty;
      // The block lands on a resting block or the bottom of the grid, else it falls on.
      if (row + 2 < rows) {
        const Cell& under = At(column, row + 2);
        if (!under.IsBlock() || under.Is(Cell::Falling)) {
          below.StartFalling();
          moving = true;
        }
      }
    }
  }
  return moving;
}

bool Board::SlideStep() {
  if (!Usable()) return false;
  bool moving = false;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      Cell& cell = At(column, row);
      if (!cell.Is(Cell::Sliding) || !cell.IsBlock()) continue;
      // Nothing left of the first column to slide into (only a restored board gets here).
      if (column == 0) {
        cell.state &= static_cast<uint8_t>(~Cell::Sliding);
        continue;
      }
      if (!MoveFrame(cell.x, cell.slideCounter, -1, Speed(), blockSize)) {
        moving = true;
        continue;
      }
      // One column per pass: the block stops in the next cell and waits for the next pass.
      Cell& left = At(column - 1, row);
      cell.CopyInto(left);
      left.state &= static_cast<uint8_t>(~Cell::Sliding);
      cell.state = Cell::Empty;
    }
  }
  if (moving) return true;
  return MarkSlides();
}

bool Board::MarkSlides() {
  if (!Usable()) return false;
  // After the fall every block rests on the bottom row or on another block, so a column with
  // an empty bottom cell is empty.
  int32_t gap = -1;
  for (int32_t column = 0; column < columns; ++column) {
    if (!At(column, rows - 1).IsBlock()) {
      gap = column;
      break;
    }
  }
  if (gap < 0) return false;
  // Only the columns right of the gap move, so a block never slides out of the first column.
  bool started = false;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = gap + 1; column < columns; ++column) {
      Cell& cell = At(column, row);
      if (!cell.IsBlock()) continue;
      cell.StartSliding();
      started = true;
    }
  }
  return started;
}

bool Board::IsConsistent() const {
  if (blockSize < smallestBlockSize || blockSize > largestBlockSize) return false;
  if (columns != screenWidth / blockSize || rows != (screenHeight - topMargin) / blockSize) return false;
  if (leftMargin != (screenWidth - columns * blockSize) / 2) return false;
  if (!Usable() || !InGrid(cursorColumn, cursorRow)) return false;
  if (colours < 1 || colours > palette.size()) return false;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const Cell& cell = At(column, row);
      if (cell.colour >= colours) return false;
      if (cell.x < leftMargin || cell.x + blockSize > GridRight()) return false;
      if (cell.y < topMargin || cell.y + blockSize > GridBottom()) return false;
      if (cell.fallCounter < 1 || cell.fallCounter > blockSize) return false;
      if (cell.slideCounter < 1 || cell.slideCounter > blockSize) return false;
      // A block away from its cell would keep that offset through every later move and could
      // be carried off the grid. The slide counter stays with the cell, so a block that slides
      // in later takes it over.
      const bool sliding = cell.IsBlock() && cell.Is(Cell::Sliding);
      if (!sliding && cell.slideCounter != 1) return false;
      if (!cell.IsBlock()) continue;
      const bool falling = cell.Is(Cell::Falling);
      if (!falling && cell.fallCounter != 1) return false;
      if (cell.x != ColumnX(column) - (sliding ? cell.slideCounter - 1 : 0)) return false;
      if (cell.y != RowY(row) + (falling ? cell.fallCounter - 1 : 0)) return false;
    }
  }
  return true;
}

bool Board::Usable() const {
  return !cells.empty() && cells.size() <= static_cast<std::size_t>(maxCells) &&
         cells.size() == static_cast<std::size_t>(columns) * rows;
}

}  // namespace zintaro
