// Damaged inputs that fuzzing found mishandled, and what the game must make of them.
//
// Each is cut down to the least that shows the fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/board.h"
#include "game/levels.h"
#include "gfx/surface.h"
#include "store/saved_game.h"

namespace zintaro {
namespace {

using Bytes = std::vector<uint8_t>;

// Difficulty 1 (5 x 6 cells of 32 pixels, left margin 8), saved while its columns close up:
// the left column is empty and the other four slide one column left, 12 pixels on their way.
Bytes ClosingSave() {
  Board board;
  board.Setup(BlockSizeFor(1));
  board.Generate(3, 7);
  for (int32_t row = 0; row < board.rows; ++row) {
    board.At(0, row).state = Cell::Empty;
    for (int32_t column = 1; column < board.columns; ++column) {
      Cell& cell = board.At(column, row);
      cell.state = Cell::Sliding;
      cell.slideCounter = 13;
      cell.x = static_cast<uint8_t>(board.ColumnX(column) - 12);
    }
  }
  board.ClearLinks();
  return EncodeSavedGame(GameProgress{1, 1, 0, 40, 3}, board);
}

// Byte offsets of a cell's fields in the save above.
size_t CellField(int32_t column, int32_t row, size_t field) {
  return 18 + 7 * (row * 5 + column) + field;
}
constexpr size_t kState = 1;
constexpr size_t kFallCounter = 3;
constexpr size_t kSlideCounter = 4;
constexpr size_t kX = 5;
constexpr size_t kY = 6;

TEST(DamagedSaveRegression, BlocksAwayFromTheirCellsAreRefused) {
  const Bytes good = ClosingSave();
  struct Change {
    size_t offset;
    uint8_t value;
  };
  auto changed = [&good](std::initializer_list<Change> changes) {
    Bytes bytes = good;
    for (const Change& change : changes) bytes[change.offset] = change.value;
    return bytes;
  };
  struct Case {
    const char* what;
    Bytes file;
  };
  // Each block stands inside the grid, but the slide would carry the first one off its left
  // edge and leave the others between cells.
  const Case cases[] = {
      {"sliding block already on the next cell", changed({{CellField(1, 5, kX), 8}})},
      {"sliding block behind its counter", changed({{CellField(2, 0, kSlideCounter), 2}})},
      {"resting block between two cells", changed({{CellField(1, 3, kState), 0}})},
      {"sliding block below its row", changed({{CellField(3, 2, kY), 14 + 2 * 32 + 5}})},
      {"falling block behind its counter", changed({{CellField(3, 2, kState), Cell::Falling},
                                                    {CellField(3, 2, kX), 8 + 3 * 32},
                                                    {CellField(3, 2, kSlideCounter), 1},
                                                    {CellField(3, 2, kY), 14 + 2 * 32 + 5},
                                                    {CellField(3, 2, kFallCounter), 3}})},
      {"fall counter running at rest", changed({{CellField(1, 1, kState), 0},
                                                {CellField(1, 1, kX), 8 + 32},
                                                {CellField(1, 1, kSlideCounter), 1},
                                                {CellField(1, 1, kFallCounter), 4}})},
      {"slide counter left in the empty column", changed({{CellField(0, 4, kSlideCounter), 9}})},
  };
  for (const Case& c : cases) {
    GameProgress progress;
    Board board;
    EXPECT_FALSE(DecodeSavedGame(c.file.data(), c.file.size(), progress, board)) << c.what;
  }

  // The undamaged save closes its columns, and a save made at any frame of it loads again.
  GameProgress progress;
  Board board;
  ASSERT_TRUE(DecodeSavedGame(good.data(), good.size(), progress, board));
  Surface surface(Board::screenWidth, Board::screenHeight);
  int frames = 0;
  while (board.SlideStep()) {
    ASSERT_LT(++frames, 100);
    const Bytes again = EncodeSavedGame(progress, board);
    GameProgress readProgress;
    Board read;
    ASSERT_TRUE(DecodeSavedGame(again.data(), again.size(), readProgress, read))
        << "frame " << frames;
  }
  for (int32_t column = 0; column < 4; ++column) {
    const Cell& cell = board.At(column, 5);
    EXPECT_TRUE(cell.IsBlock());
    EXPECT_EQ(cell.x, board.ColumnX(column));
  }
  EXPECT_FALSE(board.At(4, 5).IsBlock());
}

// Difficulty 1 saved in the middle of a fall: the bottom row was removed and the five columns
// above it are falling, 8 pixels on their way.
Bytes FallingSave() {
  Board board;
  board.Setup(BlockSizeFor(1));
  board.Generate(3, 7);
  for (int32_t column = 0; column < board.columns; ++column) board.At(column, 5).colour = 0;
  int32_t remaining = 0;
  board.ComputeLinks(remaining);
  board.cursorColumn = 0;
  board.cursorRow = 5;
  EXPECT_TRUE(board.Select());
  board.ClearLinks();
  Surface surface(Board::screenWidth, Board::screenHeight);
  while (board.ShrinkStep(surface)) {
  }
  for (int frame = 0; frame < 2; ++frame) board.FallStep();
  return EncodeSavedGame(GameProgress{1, 1, 0, 40, 2}, board);
}

TEST(DamagedSaveRegression, BlocksMovingOutOfTheirStageAreRefused) {
  const Bytes closing = ClosingSave();
  const Bytes falling = FallingSave();
  auto withPhase = [](Bytes bytes, uint8_t phase) {
    bytes[7] = phase;
    return bytes;
  };
  auto linked = [](Bytes bytes) {
    bytes[CellField(2, 3, 0)] = Cell::LinkUp;
    return bytes;
  };
  struct Case {
    const char* what;
    Bytes file;
    bool loads;
  };
  const Case cases[] = {
      {"closing", closing, true},
      {"falling", falling, true},
      // Found resuming on the game screen: the player selects a group, the slide carries the
      // sliding blocks into the columns beside them, and the game saved afterwards is refused.
      {"sliding while the board is at rest", withPhase(closing, 0), false},
      {"sliding during the fall", withPhase(closing, 2), false},
      {"sliding in the check", withPhase(closing, 4), false},
      {"falling during the shrink",
       [&] {
         Bytes bytes = withPhase(falling, 1);
         bytes[12] = 5;  // an inset the shrink goes through
         return bytes;
       }(),
       false},
      {"falling while the columns close", withPhase(falling, 3), false},
      {"a link during the closing", linked(closing), false},
      {"a link during the fall", linked(falling), false},
  };
  for (const Case& c : cases) {
    GameProgress progress;
    Board board;
    EXPECT_EQ(DecodeSavedGame(c.file.data(), c.file.size(), progress, board), c.loads) << c.what;
  }
}

}  // namespace
}  // namespace zintaro
