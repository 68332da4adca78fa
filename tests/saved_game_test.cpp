// Tests of "save.dat": its layout, resuming in the middle of a removal, and damaged saves refused.
#include "store/saved_game.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/levels.h"
#include "gfx/surface.h"
#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class SavedGameTest : public testing::Test {
 protected:
  // The folder has to be declared before path, because members are initialised in declaration
  // order and path asks the folder for its name.
  TestFolder folder;
  const std::string path = folder.PathOf("save.dat");
};

// A 5 x 6 board at difficulty 1 whose left column and bottom row form one group of colour 0
// (the cursor stands on it) among a checkerboard of colours 1 and 2: removing it lets every
// other column fall one cell and then closes the emptied left column.
Board GroupedBoard() {
  Board board;
  board.Setup(BlockSizeFor(1));
  // The 3 is the number of colours, which the save stores at offset 13. Colours 0 to 2 are
  // therefore valid, and the repainting below stays within them.
  board.Generate(3, 12345);
  // Neighbours in the checkerboard differ, so the L of 6 + 4 = 10 cells is the only group and 30 -
  // 10 = 20 blocks outlive it. Cell (1, 0), for example, gets (1 + 0) % 2 + 1 = 2.
  for (int32_t row = 0; row < board.rows; ++row)
    for (int32_t column = 0; column < board.columns; ++column)
      board.At(column, row).colour =
          column == 0 || row == board.rows - 1 ? 0 : static_cast<uint8_t>((column + row) % 2 + 1);
  // Links must agree with the new colours, so earlier ones are cleared before the repainted cells
  // are linked again.
  board.ClearLinks();
  int32_t remaining = 0;
  board.ComputeLinks(remaining);
  board.cursorColumn = 0;
  board.cursorRow = 2;
  board.levelScore = 41;
  return board;
}

// One frame of the removal, as the game screen runs it.
void Advance(GameProgress& progress, Board& board, Surface& surface) {
  // A step that returns false ends its phase, and the following phase takes its first step only on
  // the next call. Phase 4 falls through to the default, so calls after the end change nothing;
  // the 100-frame comparison below depends on that.
  switch (progress.phase) {
    case 1:
      if (!board.ShrinkStep(surface)) progress.phase = 2;
      break;
    case 2:
      if (!board.FallStep()) progress.phase = 3;
      break;
    case 3:
      if (!board.SlideStep()) progress.phase = 4;
      break;
    default:
      break;
  }
}

TEST_F(SavedGameTest, LayoutAtDifficultyOne) {
  Board board = GroupedBoard();
  // The links and y are the first and last of a cell's seven bytes. Known values in both make a
  // shift by one byte visible.
  board.At(1, 0).links = 0x0F;
  board.At(1, 0).y = 200;
  // The score has four different bytes, so the expected 4, 3, 2, 1 shows that the lowest byte is
  // stored first.
  const GameProgress progress{2, 1, 0x5C, 0x01020304, 0};
  ASSERT_TRUE(SaveGame(path, progress, board));

  const Bytes bytes = ReadFileBytes(path);
  // 18 header bytes and 7 for each of the 5 * 6 cells: 18 + 210 = 228.
  ASSERT_EQ(bytes.size(), 228u);
  // In order: level, difficulty, the reserved byte, the score in four bytes, phase, columns, rows,
  // cursor column, cursor row, shrink inset, colour count and the level score in four bytes. The
  // damaged saves below address these by offset.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 18),
            (Bytes{2, 1, 0x5C, 4, 3, 2, 1, 0, 5, 6, 0, 2, 0, 3, 41, 0, 0, 0}));
  const Cell& cell = board.At(1, 0);  // index 1, so the second run of seven bytes
  // Cells follow the header row by row, so cell 1 starts at 18 + 7 * 1 = 25.
  EXPECT_EQ(
      Bytes(bytes.begin() + 25, bytes.begin() + 32),
      (Bytes{0x0F, cell.state, cell.colour, cell.fallCounter, cell.slideCounter, cell.x, 200}));
  // The same sum for a 22 x 25 grid: 18 + 7 * 550 = 3868.
  EXPECT_EQ(SavedGameSize(22, 25), 3868u);
}

TEST_F(SavedGameTest, ResumesEveryStageOfARemovalWhereItStood) {
  struct Case {
    int8_t phase;
    int framesInPhase;
  };
  // Each case stops the removal after some frames of a phase: early and late in shrinking, in the
  // fall, in the slide, and in phase 4, where the removal is over.
  const Case cases[] = {{1, 5}, {1, 20}, {2, 3}, {3, 6}, {4, 0}};
  for (const Case& c : cases) {
    Surface surface(176, 220);
    Board board = GroupedBoard();
    board.Draw(surface);
    ASSERT_TRUE(board.Select());
    // A board in the middle of a removal carries no links, so they go before the first frame, just
    // as in TwoRemovals.
    board.ClearLinks();
    GameProgress progress{2, 1, 0, 77, 1};
    while (progress.phase < c.phase) Advance(progress, board, surface);
    for (int i = 0; i < c.framesInPhase; ++i) Advance(progress, board, surface);
    ASSERT_EQ(progress.phase, c.phase);
    ASSERT_TRUE(SaveGame(path, progress, board));

    Board resumed;
    GameProgress resumedProgress;
    ASSERT_TRUE(LoadGame(path, resumedProgress, resumed)) << "phase " << int{c.phase};
    // The header holds neither value, so loading has to work them out again: five 32-pixel columns
    // take 160 of the 176 pixels and leave 8 on each side.
    EXPECT_EQ(resumed.blockSize, 32);
    EXPECT_EQ(resumed.leftMargin, 8);
    Surface resumedSurface(176, 220);
    // Both games advance in step and are compared through their encodings, which cover progress,
    // counters and block positions. A field lost in the save would make them part within some
    // frame.
    for (int frame = 0; frame < 100; ++frame) {
      ASSERT_EQ(EncodeSavedGame(resumedProgress, resumed), EncodeSavedGame(progress, board))
          << "phase " << int{c.phase} << ", frame " << frame;
      Advance(progress, board, surface);
      Advance(resumedProgress, resumed, resumedSurface);
    }
    // The removal ran to its end: the group is gone and the left column closed.
    EXPECT_EQ(resumedProgress.phase, 4);
    // The links were cleared for the removal, so they are computed afresh here, which also counts
    // the blocks left.
    int32_t remaining = 0;
    resumed.ComputeLinks(remaining);
    EXPECT_EQ(remaining, 20);
    // Columns 1 to 4 fell onto rows 1 to 5 and moved into columns 0 to 3.
    EXPECT_TRUE(resumed.At(0, 5).IsBlock());
    EXPECT_FALSE(resumed.At(3, 0).IsBlock());
    EXPECT_FALSE(resumed.At(4, 5).IsBlock());
  }
}

TEST_F(SavedGameTest, ResumingLeavesTheSaveToResumeAgain) {
  const Board board = GroupedBoard();
  ASSERT_TRUE(SaveGame(path, GameProgress{1, 1, 0, 9, 0}, board));
  const Bytes saved = ReadFileBytes(path);
  // Loading twice shows that a load neither consumes nor rewrites the file, and encoding the
  // result gives the same bytes back.
  for (int i = 0; i < 2; ++i) {
    Board resumed;
    GameProgress progress;
    ASSERT_TRUE(LoadGame(path, progress, resumed));
    EXPECT_EQ(EncodeSavedGame(progress, resumed), saved);
  }
  EXPECT_EQ(ReadFileBytes(path), saved);
}

TEST_F(SavedGameTest, DamagedSavesAreRefusedWhole) {
  Board board = GroupedBoard();  // difficulty 1: 5 x 6, 32-pixel blocks, left margin 8
  const Bytes good = EncodeSavedGame(GameProgress{2, 1, 0, 500, 0}, board);
  Board big;
  // Difficulty 10 has the largest grid and a higher last level, so the size and level limits are
  // tested at both ends of the range.
  big.Setup(BlockSizeFor(10));
  big.Generate(7, 1);
  const Bytes goodBig = EncodeSavedGame(GameProgress{5, 10, 0, 500, 0}, big);

  // Both helpers take the bytes by value, so the good save stays intact for the next case.
  auto changed = [](Bytes bytes, size_t offset, uint8_t value) {
    bytes[offset] = value;
    return bytes;
  };
  auto cut = [](Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
  };
  // Cell 29 is column 4, row 5, the bottom right corner. Its colour is at + 2, its x at + 5 and
  // its y at + 6.
  const size_t lastCell = 18 + 7 * 29;
  struct Case {
    const char* name;
    Bytes file;
  };
  // Most cases miss a limit by one. Three colours allow 0 to 2, so 3 is refused; the last column
  // stands at x 8 + 4 * 32 = 136, so 137 is refused; a block can shrink by 32 at most, so an inset
  // of 33 is refused. The byte 0xFF is read as -1 for the phase and cursor row.
  const Case cases[] = {
      {"empty", {}},
      {"quit marker", {0x01}},
      {"three bytes", cut(good, 3)},
      {"header only", cut(good, 18)},
      {"one byte short", cut(good, good.size() - 1)},
      {"largest grid one byte short", cut(goodBig, goodBig.size() - 1)},
      {"difficulty 0", changed(good, 1, 0)},
      {"difficulty 11", changed(good, 1, 11)},
      {"level 0", changed(good, 0, 0)},
      {"level at the difficulty's limit", changed(good, 0, 3)},
      {"level beyond the last of difficulty 10", changed(goodBig, 0, 6)},
      {"phase 5", changed(good, 7, 5)},
      {"phase -1", changed(good, 7, 0xFF)},
      {"columns of another grid", changed(good, 8, 6)},
      {"rows of another grid", changed(good, 9, 7)},
      {"cursor right of the grid", changed(good, 10, 5)},
      {"cursor above the grid", changed(good, 11, 0xFF)},
      {"cursor below the grid", changed(good, 11, 6)},
      {"no colours", changed(good, 13, 0)},
      {"colour beyond the level's", changed(good, lastCell + 2, 3)},
      {"block left of the grid", changed(good, lastCell + 5, 7)},
      {"block right of the grid", changed(good, lastCell + 5, 137)},
      {"block below the grid", changed(good, lastCell + 6, 175)},
      {"block above the grid", changed(good, 18 + 6, 13)},
      {"shrinking with no inset", changed(changed(good, 7, 1), 12, 0)},
      {"shrinking past the block size", changed(changed(good, 7, 1), 12, 33)},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path, c.file);
    Board target = GroupedBoard();
    // These values differ from those in the files, so a load that failed only after storing
    // something would show up in the comparison below.
    GameProgress progress{9, 9, 9, 9, 3};
    const Bytes before = EncodeSavedGame(progress, target);
    EXPECT_FALSE(LoadGame(path, progress, target)) << c.name;
    EXPECT_EQ(EncodeSavedGame(progress, target), before) << c.name;
  }

  // The untouched saves, and the edges of what is allowed, do load. During a removal the links
  // are clear.
  Bytes withoutLinks = good;
  // The links are the first byte of each cell, hence the start at 18 and the stride of 7.
  for (size_t cell = 18; cell < withoutLinks.size(); cell += 7) withoutLinks[cell] = 0;
  // These are the partners of the refused cases: level 2 against 3, x 136 against 137, inset 32
  // against 33.
  const Case accepted[] = {
      {"good", good},
      {"largest grid", goodBig},
      {"last level of difficulty 1", changed(good, 0, 2)},
      {"block at the grid's right edge", changed(good, lastCell + 5, 136)},
      {"shrinking, last frame", changed(changed(withoutLinks, 7, 1), 12, 32)},
      {"trailing bytes",
       [&] {
         Bytes longer = good;
         longer.push_back(0);
         return longer;
       }()},
  };
  for (const Case& c : accepted) {
    WriteFileBytes(path, c.file);
    Board target;
    GameProgress progress;
    EXPECT_TRUE(LoadGame(path, progress, target)) << c.name;
  }
}

TEST_F(SavedGameTest, FailedSaveKeepsTheEarlierOne) {
  ASSERT_TRUE(SaveGame(path, GameProgress{}, GroupedBoard()));
  const Bytes saved = ReadFileBytes(path);
  // The bad board goes to the path of the good save, so the comparison at the end proves that a
  // refused board does not touch the file.
  EXPECT_FALSE(SaveGame(path, GameProgress{}, Board()));  // no grid yet
  EXPECT_FALSE(SaveGame(folder.PathOf("missing/save.dat"), GameProgress{}, GroupedBoard()));
  EXPECT_EQ(ReadFileBytes(path), saved);
}

// A board of difficulty 1 after two removals, each of the first group in index order, and the
// board before each of them.
UndoHistory TwoRemovals(Board& board) {
  board.Setup(BlockSizeFor(1));
  board.Generate(3, 999);
  UndoHistory history;
  Surface surface(176, 220);
  for (int removal = 0; removal < 2; ++removal) {
    // Index is row * columns + column. Cells for which FindGroup gives 0 are passed over, and the
    // cursor lands on the first cell that belongs to a group.
    for (int32_t index = 0; index < board.CellCount(); ++index) {
      std::array<bool, Board::maxCells> group{};
      if (board.FindGroup(index % board.columns, index / board.columns, group) == 0) continue;
      board.cursorColumn = static_cast<int8_t>(index % board.columns);
      board.cursorRow = static_cast<int8_t>(index / board.columns);
      break;
    }
    // The state is taken once the cursor is placed but before Select, so it holds the full board
    // with its links.
    history.Push(StateOf(board));
    // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
    // void.
    EXPECT_TRUE(board.Select()) << removal;
    board.ClearLinks();
    GameProgress progress;
    progress.phase = 1;
    while (progress.phase != 4) Advance(progress, board, surface);
    int32_t remaining = 0;
    // The next state pushed must carry the links that its blocks give, or loading would drop the
    // history.
    board.ComputeLinks(remaining);
  }
  return history;
}

TEST_F(SavedGameTest, TheRemovalsToTakeBackFollowTheSaveAndComeBackExactly) {
  Board board;
  const UndoHistory history = TwoRemovals(board);
  const GameProgress progress{1, 1, kAssistedGame, 77, 0};
  ASSERT_TRUE(SaveGame(path, progress, board, &history));
  const Bytes bytes = ReadFileBytes(path);
  // Each state takes 7 bytes and 7 for each of the 30 cells, 217 in all, so the file has 228 + 434
  // = 662 bytes.
  ASSERT_EQ(bytes.size(), 228u + 2u * (7u + 7u * 30u));
  // The save proper is what it would be without them.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 228), EncodeSavedGame(progress, board));

  GameProgress loadedProgress;
  Board loaded;
  UndoHistory loadedHistory;
  ASSERT_TRUE(LoadGame(path, loadedProgress, loaded, &loadedHistory));
  EXPECT_EQ(loadedProgress.reserved, kAssistedGame);
  EXPECT_EQ(EncodeSavedGame(progress, loaded), EncodeSavedGame(progress, board));
  EXPECT_EQ(loadedHistory.States(), history.States());
  // Read without a history, the file is the plain save it starts with.
  ASSERT_TRUE(LoadGame(path, loadedProgress, loaded));
  EXPECT_EQ(EncodeSavedGame(progress, loaded), EncodeSavedGame(progress, board));
}

TEST_F(SavedGameTest, DamagedRemovalsAreDroppedAndTheGameStillLoads) {
  Board board;
  const UndoHistory history = TwoRemovals(board);
  const Bytes good = EncodeSavedGame(GameProgress{}, board, &history);
  // The second state starts at 228 + 217 = 445 and its first cell 7 bytes later. Damage there
  // shows that the intact first state is dropped along with it.
  const size_t second = 228 + 7 + 7 * 30;
  auto changed = [&good](size_t offset, uint8_t value) {
    Bytes bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Unlike a load without a history, which ignores trailing bytes, a single byte over costs the
  // whole history here.
  const Case cases[] = {
      {"one byte short", Bytes(good.begin(), good.end() - 1)},
      {"one byte over", [&good] {
         Bytes bytes = good;
         bytes.push_back(0);
         return bytes;
       }()},
      {"cursor outside the grid", changed(second, 9)},
      {"colour beyond the level's", changed(second + 7 + 2, 5)},
      {"a block away from its cell", changed(second + 7 + 5, 200)},
      {"links the blocks do not give", changed(second + 7, 0x0F)},
      {"a block still falling", changed(second + 7 + 1, Cell::Falling)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameProgress progress;
    Board loaded;
    // Starts out filled, so finding it empty proves that the decoder cleared it.
    UndoHistory loadedHistory = history;
    ASSERT_TRUE(DecodeSavedGame(c.file.data(), c.file.size(), progress, loaded, &loadedHistory));
    EXPECT_TRUE(loadedHistory.Empty());
    EXPECT_EQ(EncodeSavedGame(GameProgress{}, loaded), EncodeSavedGame(GameProgress{}, board));
  }
}

TEST_F(SavedGameTest, QuitMarkerAndTheMenusSizeCheck) {
  EXPECT_FALSE(SavedGamePresent(path));
  ASSERT_TRUE(fs::exists(path));  // the look leaves an empty file behind
  EXPECT_EQ(fs::file_size(path), 0u);

  struct Case {
    Bytes file;
    bool present;
  };
  // The menu's check looks at the size alone: three bytes count as a save, although LoadGame
  // refuses such a file.
  const Case cases[] = {{{1}, false}, {{1, 2}, false}, {{1, 2, 3}, true}};
  for (const Case& c : cases) {
    WriteFileBytes(path, c.file);
    EXPECT_EQ(SavedGamePresent(path), c.present) << c.file.size() << " bytes";
    EXPECT_EQ(ReadFileBytes(path), c.file);
  }

  ASSERT_TRUE(SaveGame(path, GameProgress{}, GroupedBoard()));
  EXPECT_TRUE(SavedGamePresent(path));
  // The marker has to replace the whole file, since a save that kept its 228 bytes would still
  // count as present.
  ASSERT_TRUE(MarkNoSavedGame(path));
  EXPECT_EQ(ReadFileBytes(path), Bytes{0x01});
  EXPECT_FALSE(SavedGamePresent(path));
}

}  // namespace
}  // namespace zintaro
