// Plays random levels at every block size to their end, frame by frame, and checks the board
// against a plain model of the grid after every frame of every removal.
#include "game/board.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace zintaro {
namespace {

// The grid as colours, -1 for no block, with the rules applied all at once.
struct Model {
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<int> colour;

  int& At(int32_t column, int32_t row) { return colour[static_cast<std::size_t>(row * columns + column)]; }
  int At(int32_t column, int32_t row) const { return colour[static_cast<std::size_t>(row * columns + column)]; }

  static Model Of(const Board& board) {
    Model model{board.columns, board.rows, {}};
    for (const Cell& cell : board.cells) model.colour.push_back(cell.IsBlock() ? cell.colour : -1);
    return model;
  }

  // Flood fill from the given cell over neighbours of equal colour, returning cell indices in no
  // useful order. It should start on a block: from an empty cell it would collect the empty
  // region, since that shares the value -1.
  std::vector<int32_t> Group(int32_t column, int32_t row) const {
    std::vector<int32_t> group;
    std::vector<bool> seen(colour.size());
    std::vector<std::pair<int32_t, int32_t>> pending{{column, row}};
    const int wanted = At(column, row);
    while (!pending.empty()) {
      auto [c, r] = pending.back();
      pending.pop_back();
      // The bounds come first because the neighbours are pushed unchecked, and At would otherwise
      // read outside the vector or, for column -1, usually the end of the row above.
      if (c < 0 || c >= columns || r < 0 || r >= rows || At(c, r) != wanted) continue;
      const std::size_t index = static_cast<std::size_t>(r * columns + c);
      // A cell can wait in pending several times, once for each neighbour that pushed it; without
      // this test two equal neighbours would push each other for ever.
      if (seen[index]) continue;
      seen[index] = true;
      group.push_back(static_cast<int32_t>(index));
      pending.insert(pending.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
    }
    return group;
  }

  // Takes the group out, drops what stood above it and closes empty columns from the right.
  void Remove(const std::vector<int32_t>& group) {
    for (int32_t index : group) colour[static_cast<std::size_t>(index)] = -1;
    std::vector<std::vector<int>> kept;
    for (int32_t c = 0; c < columns; ++c) {
      std::vector<int> column;
      for (int32_t r = rows - 1; r >= 0; --r) {
        if (At(c, r) >= 0) column.push_back(At(c, r));
      }
      // Leaving out an empty column is what closes the gap: the index in kept becomes the new
      // column number. Each kept column lists its blocks from the bottom up.
      if (!column.empty()) kept.push_back(column);
    }
    colour.assign(colour.size(), -1);
    for (std::size_t c = 0; c < kept.size(); ++c) {
      for (std::size_t i = 0; i < kept[c].size(); ++i) {
        At(static_cast<int32_t>(c), rows - 1 - static_cast<int32_t>(i)) = kept[c][i];
      }
    }
  }

  int32_t Count() const {
    int32_t count = 0;
    for (int c : colour) count += c >= 0;
    return count;
  }

  // Looking only right and down is enough, as a pair side by side is met from its left cell and a
  // stacked pair from its upper one.
  bool HasPair() const {
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < columns; ++c) {
        if (At(c, r) < 0) continue;
        if (c + 1 < columns && At(c + 1, r) == At(c, r)) return true;
        if (r + 1 < rows && At(c, r + 1) == At(c, r)) return true;
      }
    }
    return false;
  }

  bool SingleColours() const {
    std::array<int, 7> counts{};
    for (int c : colour) {
      if (c >= 0 && ++counts[static_cast<std::size_t>(c)] > 1) return false;
    }
    return true;
  }

  std::array<int32_t, 7> Counts() const {
    std::array<int32_t, 7> counts{};
    for (int c : colour) {
      if (c >= 0) ++counts[static_cast<std::size_t>(c)];
    }
    return counts;
  }
};

// No block lost or doubled, and every block where its state says it is: at rest on its cell,
// falling straight down from it, or sliding straight left from it.
testing::AssertionResult BlocksInPlace(const Board& board, const std::array<int32_t, 7>& counts) {
  if (!board.IsConsistent()) return testing::AssertionFailure() << "inconsistent board";
  std::array<int32_t, 7> seen{};
  for (int32_t row = 0; row < board.rows; ++row) {
    for (int32_t column = 0; column < board.columns; ++column) {
      const Cell& cell = board.At(column, row);
      if (!cell.IsBlock()) continue;
      ++seen[cell.colour];
      const int32_t x = board.ColumnX(column);
      const int32_t y = board.RowY(row);
      bool placed = false;
      switch (cell.state) {
        case 0:
          placed = cell.x == x && cell.y == y && cell.fallCounter == 1 && cell.slideCounter == 1;
          break;
        case Cell::Falling:
          // A counter of 1 means no movement yet, so a block with fallCounter 7 is drawn 6 pixels
          // below its cell. Sliding works the same way to the left.
          placed = cell.x == x && cell.y == y + cell.fallCounter - 1;
          break;
        case Cell::Sliding:
          placed = cell.y == y && cell.x == x - (cell.slideCounter - 1);
          break;
        default:
          break;
      }
      if (!placed) {
        return testing::AssertionFailure() << "block at " << column << "," << row << " state "
                                           << int{cell.state} << " drawn at " << int{cell.x} << ","
                                           << int{cell.y};
      }
    }
  }
  // Totals per colour cannot show two blocks that changed places; the comparison with the model at
  // the end of each move does.
  if (seen != counts) return testing::AssertionFailure() << "blocks lost or doubled";
  return testing::AssertionSuccess();
}

// Rows are scanned from the top, so an empty cell after a block means the block hangs. With left
// set, an occupied column may not follow an empty one either, which is asked only after the slide.
testing::AssertionResult Anchored(const Board& board, bool left) {
  bool emptyColumn = false;
  for (int32_t column = 0; column < board.columns; ++column) {
    bool block = false;
    for (int32_t row = 0; row < board.rows; ++row) {
      if (board.At(column, row).IsBlock()) {
        block = true;
      } else if (block) {
        return testing::AssertionFailure() << "gap under a block in column " << column;
      }
    }
    if (left && block && emptyColumn) return testing::AssertionFailure() << "gap left of column " << column;
    emptyColumn = emptyColumn || !block;
  }
  return testing::AssertionSuccess();
}

// The board rebuilt from exactly the fields a saved game keeps.
Board Restored(const Board& board) {
  Board restored;
  // Setup has to come before the cell loop, which writes through indices into cells and does not
  // grow it. Whatever else the steps might depend on is not carried over, so it would show as a
  // failure later in the motion.
  restored.Setup(board.blockSize);
  restored.columns = board.columns;
  restored.rows = board.rows;
  restored.cursorColumn = board.cursorColumn;
  restored.cursorRow = board.cursorRow;
  restored.step = board.step;
  restored.colours = board.colours;
  restored.levelScore = board.levelScore;
  for (std::size_t i = 0; i < board.cells.size(); ++i) {
    const Cell& from = board.cells[i];
    Cell& to = restored.cells[i];
    to.links = from.links;
    to.state = from.state;
    to.colour = from.colour;
    to.fallCounter = from.fallCounter;
    to.slideCounter = from.slideCounter;
    to.x = from.x;
    to.y = from.y;
  }
  return restored;
}

TEST(BoardPlay, RandomLevelsKeepEveryBlockAndEndAsTheRulesSay) {
  constexpr uint8_t kSizes[] = {32, 28, 25, 20, 18, 16, 14, 12, 10, 8};
  // The fixed seed makes every run pick the same moves and the same frames to restore at, so a
  // failure can be repeated.
  std::mt19937 choices(20240611);
  Surface surface(Board::screenWidth, Board::screenHeight);
  int levels = 0;
  for (uint8_t size : kSizes) {
    for (uint8_t colours = 3; colours <= 7; ++colours) {
      for (uint32_t tick : {1000u * size + colours, 77777u * colours + size}) {
        SCOPED_TRACE(testing::Message() << "block size " << int{size} << ", " << int{colours}
                                        << " colours, tick " << tick);
        Board board;
        ASSERT_TRUE(board.Setup(size));
        board.Generate(colours, tick);
        Model model = Model::Of(board);
        // Division rounded up, because the last step across a cell may be shorter: size 25 at
        // speed 4 gives (25 + 4 - 1) / 4 = 7 frames.
        const int32_t perCell = (size + board.Speed() - 1) / board.Speed();
        for (int move = 0;; ++move) {
          // Each move takes at least two blocks and the largest grid has 22 x 25 = 550, so 275
          // moves are the most a level can need; the limit stops a board that never ends.
          ASSERT_LT(move, 1000);
          int32_t remaining = -1;
          const bool any = board.ComputeLinks(remaining);
          ASSERT_EQ(remaining, model.Count());
          ASSERT_EQ(any, model.HasPair());
          if (!any) break;

          std::vector<int32_t> linked;
          for (int32_t i = 0; i < board.CellCount(); ++i) {
            if (board.cells[static_cast<std::size_t>(i)].links != 0) linked.push_back(i);
          }
          const int32_t pick = linked[choices() % linked.size()];
          const int32_t column = pick % board.columns;
          const int32_t row = pick / board.columns;
          const std::vector<int32_t> group = model.Group(column, row);
          const int32_t n = static_cast<int32_t>(group.size());
          board.cursorColumn = static_cast<int8_t>(column);
          board.cursorRow = static_cast<int8_t>(row);
          const int32_t before = board.levelScore;
          ASSERT_TRUE(board.Select());
          ASSERT_EQ(board.levelScore, before + colours + n * (n + 1) / 2);
          // Together the count and the loop over group prove that exactly the model's group is
          // marked, with no block missing and none extra.
          int32_t marked = 0;
          for (const Cell& cell : board.cells) marked += cell.IsBlock() && cell.Is(Cell::Marked);
          ASSERT_EQ(marked, n);
          for (int32_t index : group) ASSERT_TRUE(board.cells[static_cast<std::size_t>(index)].Is(Cell::Marked));
          board.ClearLinks();
          model.Remove(group);
          const std::array<int32_t, 7> counts = model.Counts();

          // Starts at 1 to count the last call too, the one that returns false: a block of 8
          // pixels gives seven true results and 8 frames.
          int frames = 1;
          while (board.ShrinkStep(surface)) ++frames;
          ASSERT_EQ(frames, size);
          ASSERT_TRUE(BlocksInPlace(board, counts));

          // A block falls at most rows - 1 cells, all of them together.
          for (frames = 1; board.FallStep(); ++frames) {
            ASSERT_LE(frames, (board.rows - 1) * perCell);
            ASSERT_TRUE(BlocksInPlace(board, counts));
            // In about one frame of 64 the board is swapped for its restored copy in mid-fall, and
            // the fall must go on as if nothing had happened.
            if (choices() % 64 == 0) board = Restored(board);
          }
          // The call that returned false may have moved blocks as well but skipped the loop body,
          // so its result is checked here.
          ASSERT_TRUE(BlocksInPlace(board, counts));
          ASSERT_TRUE(Anchored(board, false));

          // Each pass closes one empty column: a frame to start it and the frames of one cell.
          for (frames = 1; board.SlideStep(); ++frames) {
            ASSERT_LE(frames, 1 + (board.columns - 1) * perCell);
            ASSERT_TRUE(BlocksInPlace(board, counts));
            if (choices() % 64 == 0) board = Restored(board);
          }
          ASSERT_TRUE(BlocksInPlace(board, counts));
          ASSERT_TRUE(Anchored(board, true));
          ASSERT_EQ(Model::Of(board).colour, model.colour);
        }
        EXPECT_EQ(board.SingleColoursOnly(), model.SingleColours());
        ++levels;
      }
    }
  }
  EXPECT_EQ(levels, 100);
}

}  // namespace
}  // namespace zintaro
