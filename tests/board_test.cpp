// Tests of the board: the grids, links, groups and their score, the drawing, and the frames of
// shrinking, falling and closing columns.
#include "game/board.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "game/block_symbols.h"

namespace zintaro {
namespace {

using Picture = std::vector<std::string>;

// A board whose bottom-left corner holds the picture ('.' no block, 'a' colour 0, 'b' colour 1,
// ...); every other cell is empty. The links are computed as after a removal.
Board Make(uint8_t blockSize, uint8_t colours, const Picture& picture) {
  Board board;
  EXPECT_TRUE(board.Setup(blockSize));
  // Generate fills the board as a whole level; the next line then changes only the states, so an
  // empty cell keeps a stale colour and IsBlock has to be asked before the colour is read.
  board.Generate(colours, 1);
  for (Cell& cell : board.cells) cell.state = Cell::Empty;
  // Two lines on a 6-row grid start at row 4. An empty picture gives top = rows and the loop does
  // not run. The picture must fit the grid, as nothing here checks its size.
  const int32_t top = board.rows - static_cast<int32_t>(picture.size());
  for (std::size_t line = 0; line < picture.size(); ++line) {
    for (std::size_t column = 0; column < picture[line].size(); ++column) {
      const char c = picture[line][column];
      if (c == '.') continue;
      Cell& cell = board.At(static_cast<int32_t>(column), top + static_cast<int32_t>(line));
      cell.state = 0;
      cell.colour = static_cast<uint8_t>(c - 'a');
    }
  }
  int32_t remaining = 0;
  board.ComputeLinks(remaining);
  return board;
}

// The bottom rows of the board in the notation of Make.
Picture Bottom(const Board& board, std::size_t lines) {
  // Shows which cell holds each block, not where it is drawn: a block partway through a fall or
  // slide still appears in the cell it is leaving.
  Picture picture;
  for (int32_t row = board.rows - static_cast<int32_t>(lines); row < board.rows; ++row) {
    std::string line;
    for (int32_t column = 0; column < board.columns; ++column) {
      const Cell& cell = board.At(column, row);
      line += cell.IsBlock() ? static_cast<char>('a' + cell.colour) : '.';
    }
    picture.push_back(line);
  }
  return picture;
}

// Sets the fields directly, without the wrapping of MoveCursor, so a test can also put the cursor
// outside the grid.
void PutCursor(Board& board, int32_t column, int32_t row) {
  board.cursorColumn = static_cast<int8_t>(column);
  board.cursorRow = static_cast<int8_t>(row);
}

// Runs the shrink to its end and returns the number of frames it took.
int Shrink(Board& board) {
  Surface surface(176, 220);
  // The last call, which returns false, is a frame too, hence the start at 1. The limit makes a
  // shrink that never ends return 1000 rather than hang.
  int frames = 1;
  while (board.ShrinkStep(surface) && frames < 1000) ++frames;
  return frames;
}

int Fall(Board& board) {
  int frames = 1;
  while (board.FallStep() && frames < 1000) ++frames;
  return frames;
}

// Runs all passes to the end: one emptied column on 32-pixel blocks takes 9 frames, two take 17.
int Slide(Board& board) {
  int frames = 1;
  while (board.SlideStep() && frames < 1000) ++frames;
  return frames;
}

struct Grid {
  uint8_t blockSize;
  uint8_t columns;
  uint8_t rows;
  uint8_t leftMargin;
  // 14 + rows * blockSize, for example 14 + 6 * 32 = 206; less than one block is left free below
  // it on the 220-pixel screen.
  int32_t bottom;
  // The block size divided by the pixels moved in a frame, rounded up: 25 pixels at 4 a frame take
  // 7. The two smallest sizes take one frame per pixel.
  int framesPerCell;
  // The last frame of a shrink in which the pixel at (blockSize - 1) / 2 still has the block's
  // colour: 15 for 32 pixels, as frame 16 blackens pixel 15.
  int lastShownShrinkFrame;
};

constexpr Grid kGrids[] = {
    {32, 5, 6, 8, 206, 8, 15},   {28, 6, 7, 4, 210, 7, 13},   {25, 7, 8, 0, 214, 7, 12},
    {20, 8, 10, 8, 214, 5, 9},   {18, 9, 11, 7, 212, 5, 8},   {16, 11, 12, 0, 206, 4, 7},
    {14, 12, 14, 4, 210, 4, 6},  {12, 14, 17, 4, 218, 3, 5},  {10, 17, 20, 3, 214, 10, 4},
    {8, 22, 25, 0, 214, 8, 3},
};

TEST(BoardLayout, EachBlockSizeGivesItsGrid) {
  for (const Grid& grid : kGrids) {
    SCOPED_TRACE(grid.blockSize);
    Board board;
    ASSERT_TRUE(board.Setup(grid.blockSize));
    EXPECT_EQ(board.columns, grid.columns);
    EXPECT_EQ(board.rows, grid.rows);
    EXPECT_EQ(board.leftMargin, grid.leftMargin);
    EXPECT_EQ(board.GridBottom(), grid.bottom);
    ASSERT_EQ(board.CellCount(), grid.columns * grid.rows);

    board.Generate(5, 1234);
    EXPECT_EQ(board.cursorColumn, grid.columns / 2);
    // The starting row is half the columns too, not half the rows: on the 22 x 25 grid it is 11.
    EXPECT_EQ(board.cursorRow, grid.columns / 2);
    EXPECT_EQ(board.levelScore, 0);
    EXPECT_TRUE(board.IsConsistent());
    bool used[5] = {};
    for (int32_t row = 0; row < board.rows; ++row) {
      for (int32_t column = 0; column < board.columns; ++column) {
        const Cell& cell = board.At(column, row);
        EXPECT_EQ(cell.state, 0);
        EXPECT_EQ(cell.x, grid.leftMargin + column * grid.blockSize);
        EXPECT_EQ(cell.y, 14 + row * grid.blockSize);
        ASSERT_LT(cell.colour, 5);
        used[cell.colour] = true;
      }
    }
    for (bool u : used) EXPECT_TRUE(u);
  }
}

TEST(BoardLayout, OtherBlockSizesLeaveNoCells) {
  // 7 and 33 lie just outside the range of sizes in kGrids, 0 and 255 are the ends of uint8_t.
  // After the refusal each call must cope with a grid of no cells.
  for (int size : {0, 7, 33, 255}) {
    Board board;
    EXPECT_FALSE(board.Setup(static_cast<uint8_t>(size)));
    EXPECT_TRUE(board.cells.empty());
    board.Generate(3, 1);
    EXPECT_FALSE(board.Select());
    EXPECT_FALSE(board.FallStep());
    EXPECT_FALSE(board.SlideStep());
    EXPECT_FALSE(board.IsConsistent());
  }
}

TEST(BoardLayout, SetupKeepsTheCursorAndTheTickChoosesTheColours) {
  Board board;
  board.Setup(8);
  board.Generate(7, 1);
  // Moves from the starting column 11 to 12, so that the expected 12 tells a kept cursor from one
  // reset to the middle.
  board.MoveCursor(1, 0);
  board.Setup(8);
  EXPECT_EQ(board.cursorColumn, 12);
  EXPECT_EQ(board.cursorRow, 11);

  Board other;
  other.Setup(8);
  other.Generate(7, 2);
  board.Generate(7, 1);
  int differing = 0;
  for (int32_t i = 0; i < board.CellCount(); ++i) differing += board.cells[i].colour != other.cells[i].colour;
  // Of 550 cells about six in seven would differ between two independent draws from 7 colours,
  // roughly 471; 100 is a wide margin below that.
  EXPECT_GT(differing, 100);
}

TEST(BoardCursor, WrapsAroundTheGrid) {
  struct Case {
    int32_t column, row, dColumn, dRow, wantColumn, wantRow;
  };
  const Case cases[] = {
      {0, 3, -1, 0, 21, 3}, {21, 3, 1, 0, 0, 3}, {5, 24, 0, 1, 5, 0},
      {5, 0, 0, -1, 5, 24}, {5, 7, 1, 0, 6, 7},  {5, 7, 0, 1, 5, 8},
  };
  Board board;
  board.Setup(8);  // 22 x 25
  for (const Case& c : cases) {
    PutCursor(board, c.column, c.row);
    board.MoveCursor(c.dColumn, c.dRow);
    EXPECT_EQ(board.cursorColumn, c.wantColumn) << c.column << "," << c.row;
    EXPECT_EQ(board.cursorRow, c.wantRow) << c.column << "," << c.row;
  }
}

TEST(BoardLinks, JoinSameColouredNeighboursOnly) {
  Board board = Make(32, 3, {
                                "ab...",
                                "aab.b",
                            });
  const Cell& top = board.At(0, 4);
  EXPECT_EQ(top.links, Cell::LinkDown);
  EXPECT_EQ(board.At(0, 5).links, Cell::LinkUp | Cell::LinkRight);
  EXPECT_EQ(board.At(1, 5).links, Cell::LinkLeft);
  EXPECT_EQ(board.At(1, 4).links, 0);  // b over a, and a's b neighbour is diagonal
  EXPECT_EQ(board.At(2, 5).links, 0);
  EXPECT_EQ(board.At(4, 5).links, 0);  // the gap between the two b's
  int32_t remaining = -1;
  EXPECT_TRUE(board.ComputeLinks(remaining));
  EXPECT_EQ(remaining, 6);
}

TEST(BoardLinks, CountBlocksWithoutPairs) {
  // 256 blocks in a chessboard of two colours on the 22 x 25 grid: no move.
  Board board = Make(8, 3, {});
  // Row by row from the top, 256 blocks fill 11 rows of 22 and 14 cells of the next. Neighbours
  // differ in row + column by one, so they never share a colour.
  int32_t placed = 0;
  for (int32_t row = 0; row < board.rows && placed < 256; ++row) {
    for (int32_t column = 0; column < board.columns && placed < 256; ++column) {
      Cell& cell = board.At(column, row);
      cell.state = 0;
      cell.colour = static_cast<uint8_t>((row + column) % 2);
      ++placed;
    }
  }
  int32_t remaining = -1;
  EXPECT_FALSE(board.ComputeLinks(remaining));
  EXPECT_EQ(remaining, 256);

  Board empty = Make(8, 3, {});
  // remaining still holds 256 from above, so the 0 shows that the call sets it even when there is
  // nothing to count.
  EXPECT_FALSE(empty.ComputeLinks(remaining));
  EXPECT_EQ(remaining, 0);
  for (const Cell& cell : empty.cells) EXPECT_EQ(cell.links, 0);
}

TEST(BoardSelect, FailsWithoutAGroupAndChangesOnlyStep) {
  struct Case {
    const char* what;
    int32_t column, row;
    bool clearLinks;
  };
  // The grid is 5 x 6. Column -1 of row 5 would, in row order, be index 24, an existing cell, so a
  // check on the index alone would not refuse it.
  const Case cases[] = {
      {"outside the grid", 5, 5, false}, {"outside the grid", 0, 6, false},
      {"outside the grid", -1, 5, false}, {"empty cell", 4, 5, false},
      {"lone block", 2, 5, false},        {"during a removal", 0, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board = Make(32, 3, {
                                  "a....",
                                  "aab..",
                              });
    // The cursor then stands on a block of a real group, so the missing links are the only reason
    // to refuse.
    if (c.clearLinks) board.ClearLinks();
    PutCursor(board, c.column, c.row);
    board.levelScore = 17;
    board.step = 9;
    const std::vector<Cell> before = board.cells;
    EXPECT_FALSE(board.Select());
    // The step is restarted even when the selection fails; the 9 set above makes that visible.
    EXPECT_EQ(board.step, 1);
    EXPECT_EQ(board.levelScore, 17);
    for (int32_t i = 0; i < board.CellCount(); ++i) {
      EXPECT_EQ(board.cells[i].state, before[i].state) << i;
      EXPECT_EQ(board.cells[i].links, before[i].links) << i;
    }
  }
}

TEST(BoardSelect, ScoresTheTriangularNumberPlusTheColours) {
  struct Case {
    uint8_t colours;
    int blocks;
    int32_t points;
  };
  // Two blocks with 3 colours give 2 * 3 / 2 + 3 = 6, and 21 blocks with 7 colours give 231 + 7 =
  // 238.
  const Case cases[] = {{3, 2, 6}, {4, 3, 10}, {5, 10, 60}, {7, 21, 238}};
  for (const Case& c : cases) {
    // With 21 blocks the picture and its closing b fill all 22 columns. That b touches the group
    // and must stay unmarked.
    Board board = Make(8, c.colours, {std::string(static_cast<std::size_t>(c.blocks), 'a') + "b"});
    PutCursor(board, c.blocks - 1, board.rows - 1);
    board.levelScore = 100;
    ASSERT_TRUE(board.Select());
    EXPECT_EQ(board.levelScore, 100 + c.points) << c.blocks;
    EXPECT_EQ(board.step, 1);
    EXPECT_FALSE(board.At(c.blocks, board.rows - 1).Is(Cell::Marked));
  }
}

TEST(BoardSelect, RemovesARingWholeAndDropsWhatItHeld) {
  Board board = Make(32, 4, {
                                "..d..",
                                ".aaa.",
                                ".aba.",
                                ".aaa.",
                                "ccccc",
                            });
  PutCursor(board, 2, 5 - 1);  // bottom of the ring
  ASSERT_TRUE(board.Select());
  EXPECT_EQ(board.levelScore, 4 + 8 * 9 / 2);
  int marked = 0;
  for (const Cell& cell : board.cells) marked += cell.Is(Cell::Marked);
  EXPECT_EQ(marked, 8);
  // The picture's top line is row 1, so the ring takes rows 2 to 4. Select itself already sets
  // Falling on blocks above a marked one, before anything shrinks.
  EXPECT_TRUE(board.At(2, 3).Is(Cell::Falling));  // the block inside the ring
  EXPECT_TRUE(board.At(2, 1).Is(Cell::Falling));
  EXPECT_EQ(board.At(2, 5).state, 0);

  board.ClearLinks();
  EXPECT_EQ(Shrink(board), 32);
  // The b drops one row and the d two, as two of the ring's blocks lay below it. Every column
  // keeps its c, so no slide follows.
  Fall(board);
  EXPECT_FALSE(board.SlideStep());
  EXPECT_EQ(Bottom(board, 6), (Picture{
                                  ".....",
                                  ".....",
                                  ".....",
                                  "..d..",
                                  "..b..",
                                  "ccccc",
                              }));
}

TEST(BoardSingleColours, HoldsWhileNoColourRepeats) {
  struct Case {
    Picture picture;
    bool single;
  };
  // "a...a" and the diagonal b's have no pair to remove and still fail: the test is about repeated
  // colours, not about neighbours. An empty board passes.
  const Case cases[] = {
      {{}, true},
      {{"ab..."}, true},
      {{"a....", "bcdef"}, true},
      {{"a...a"}, false},
      {{"b....", "ab..."}, false},
  };
  for (const Case& c : cases) {
    const Board board = Make(32, 6, c.picture);
    EXPECT_EQ(board.SingleColoursOnly(), c.single) << c.picture.size();
  }
}

TEST(BoardDraw, MergesGroupsOutlinesLoneBlocksAndFramesTheCursor) {
  // 32-pixel blocks: column c starts at x = 8 + 32c, row 4 at y = 142, row 5 at y = 174.
  Board board = Make(32, 3, {
                                "aa...",
                                "aab..",
                            });
  PutCursor(board, 1, 0);
  Surface surface(176, 220);
  surface.Clear(0x1234);
  board.Draw(surface);

  const Colour red = Board::palette[0];
  const Colour yellow = Board::palette[1];
  struct Pixel {
    int32_t x, y;
    Colour colour;
  };
  // The cursor's cell spans x 40 to 71 and y 14 to 45. Its frame leaves the first column and row
  // to the block lines and runs from 41 to 71 and from 15 to 45.
  const Pixel pixels[] = {
      {20, 190, red},     {40, 190, red},  // no line inside the square of four
      {20, 174, red},     {40, 174, red},  // not even on the corner where four blocks meet
      {8, 190, 0},        {50, 142, 0},    // the group's outline
      {72, 190, 0},       {73, 174, 0},    // the lone block's left and top lines
      {73, 190, yellow},  {120, 190, 0},   // a block and an empty cell
      {0, 0, 0},          {175, 219, 0},   // cleared
      {41, 15, 0xFFFF},   {71, 15, 0xFFFF},  // the cursor on column 1, row 0
      {71, 45, 0xFFFF},   {41, 45, 0xFFFF}, {56, 15, 0xFFFF}, {41, 30, 0xFFFF},
      {40, 15, 0},        {72, 46, 0},      {56, 30, 0},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(surface.PixelAt(p.x, p.y), p.colour) << p.x << "," << p.y;
}

constexpr uint8_t kBlockSizes[] = {32, 28, 25, 20, 18, 16, 14, 12, 10, 8};

TEST(BlockSymbols, EachColourHasItsOwnAtEveryBlockSizeInsideTheSquare) {
  for (const uint8_t size : kBlockSizes) {
    SCOPED_TRACE(static_cast<int>(size));
    // One mask of inked pixels per colour. Equal masks collapse in the set, so its size matches
    // the palette only if no two colours share a shape. The masks hold no colour, so shape alone
    // must tell the blocks apart.
    std::set<std::vector<bool>> shapes;
    for (uint8_t colour = 0; colour < Board::palette.size(); ++colour) {
      const Colour block = Board::palette[colour];
      Surface square(size, size);
      square.Clear(block);
      DrawBlockSymbol(square, 0, 0, size, colour);
      std::vector<bool> ink;
      int32_t inked = 0;
      for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
          const Colour pixel = square.PixelAt(x, y);
          ink.push_back(pixel != block);
          if (pixel == block) continue;
          // Ink may use x and y from 2 to size - 2, which at size 8 is a field of 5 x 5 pixels.
          ++inked;
          EXPECT_EQ(pixel, SymbolColour(colour));
          // Clear of the edge, where the lines between blocks and the cursor's frame run.
          EXPECT_TRUE(x > 1 && y > 1 && x < size - 1 && y < size - 1) << x << "," << y;
        }
      }
      EXPECT_GE(inked, 5) << static_cast<int>(colour);
      EXPECT_NE(SymbolColour(colour), block);
      shapes.insert(ink);
    }
    EXPECT_EQ(shapes.size(), Board::palette.size());
  }
}

TEST(BlockSymbols, LinkedBlocksStillReadAsOneShape) {
  for (const uint8_t size : kBlockSizes) {
    SCOPED_TRACE(static_cast<int>(size));
    Board board = Make(size, 3, {"aab"});
    PutCursor(board, 4, 0);
    Surface plain(176, 220);
    Surface marked(176, 220);
    board.Draw(plain);
    BoardLook look;
    look.symbols = true;
    board.Draw(marked, look);
    // Where the two red blocks meet there is no line, and no ink either; around them, the same
    // lines as without the symbols.
    const int32_t top = board.RowY(board.rows - 1);
    // The x of the second block's left edge, where a dividing line would run if the two were not
    // linked. Both it and the pixel before it must have the plain colour.
    const int32_t seam = board.ColumnX(1);
    for (int32_t y = top + 1; y < top + size; ++y) {
      EXPECT_EQ(marked.PixelAt(seam, y), Board::palette[0]) << y;
      EXPECT_EQ(marked.PixelAt(seam - 1, y), Board::palette[0]) << y;
    }
    int32_t differing = 0;
    for (int32_t y = 0; y < 220; ++y) {
      for (int32_t x = 0; x < 176; ++x) {
        if (plain.PixelAt(x, y) == marked.PixelAt(x, y)) continue;
        ++differing;
        EXPECT_TRUE(marked.PixelAt(x, y) == SymbolColour(0) ||
                    marked.PixelAt(x, y) == SymbolColour(1))
            << x << "," << y;
      }
    }
    // Without this the loop would also pass if no symbol were drawn at all.
    EXPECT_GT(differing, 0);
  }
}

TEST(BoardDraw, AWideCursorIsASecondFrameInsideTheFirst) {
  Board board = Make(8, 3, {"aab"});
  PutCursor(board, 2, board.rows - 1);
  Surface thin(176, 220);
  Surface wide(176, 220);
  board.Draw(thin);
  BoardLook look;
  look.cursorWidth = 2;
  board.Draw(wide, look);
  const int32_t x = board.ColumnX(2);
  const int32_t y = board.RowY(board.rows - 1);
  // The outer frame runs from offset 1 to 7 of the 8-pixel cell, the inner from 2 to 6, which
  // leaves 3 to 5 for the block.
  for (int32_t i = 1; i < 8; ++i) {
    EXPECT_EQ(wide.PixelAt(x + i, y + 1), 0xFFFF);
    EXPECT_EQ(wide.PixelAt(x + 1, y + i), 0xFFFF);
  }
  for (int32_t i = 2; i < 7; ++i) {
    EXPECT_EQ(wide.PixelAt(x + i, y + 2), 0xFFFF);
    EXPECT_EQ(wide.PixelAt(x + 6, y + i), 0xFFFF);
    EXPECT_NE(thin.PixelAt(x + i, y + 2), 0xFFFF);
  }
  // Inside the two frames the block shows.
  EXPECT_EQ(wide.PixelAt(x + 4, y + 4), Board::palette[1]);
}

TEST(BoardShrink, TakesOneFramePerPixelOfTheBlock) {
  for (const Grid& grid : kGrids) {
    SCOPED_TRACE(grid.blockSize);
    Board board = Make(grid.blockSize, 3, {"aab"});
    PutCursor(board, 0, board.rows - 1);
    ASSERT_TRUE(board.Select());
    board.ClearLinks();
    const int32_t x = board.ColumnX(0);
    const int32_t y = board.RowY(board.rows - 1);
    const int32_t centre = (grid.blockSize - 1) / 2;
    Surface surface(176, 220);
    board.Draw(surface);
    for (int frame = 1; frame <= grid.blockSize; ++frame) {
      const bool more = board.ShrinkStep(surface);
      EXPECT_EQ(more, frame < grid.blockSize) << frame;
      // The cell remains a block for the whole shrink and is emptied by the same call that returns
      // false.
      EXPECT_EQ(board.At(0, board.rows - 1).IsBlock(), frame < grid.blockSize) << frame;
      const Colour shown = frame <= grid.lastShownShrinkFrame ? Board::palette[0] : 0;
      EXPECT_EQ(surface.PixelAt(x + centre, y + centre), shown) << frame;
      // Black advances from the left by a pixel a frame: frame 1 clears offset 0, and the last
      // frame offset blockSize - 1.
      EXPECT_EQ(surface.PixelAt(x + frame - 1, y + centre), 0) << frame;
    }
    EXPECT_EQ(surface.PixelAt(board.ColumnX(2) + centre, y + centre), Board::palette[1]);
  }
}

TEST(BoardMotion, FallAndSlideTakeTheFramesPerCell) {
  for (const Grid& grid : kGrids) {
    SCOPED_TRACE(grid.blockSize);
    Board board = Make(grid.blockSize, 3, {});
    Cell& start = board.At(0, 0);
    // Changing the state is enough to start a fall through the empty grid; no removal is needed.
    // start stays bound to cell (0, 0), while the block moves on to the cells below.
    start.state = Cell::Falling;
    const int32_t bottom = board.rows - 1;
    int frames = 0;
    int framesToFirstRow = 0;
    int32_t lastY = start.y;
    std::vector<int32_t> steps;
    for (bool more = true; more && frames < 1000;) {
      more = board.FallStep();
      ++frames;
      int32_t row = 0;
      while (!board.At(0, row).IsBlock()) ++row;
      if (row == 1 && framesToFirstRow == 0) framesToFirstRow = frames;
      steps.push_back(board.At(0, row).y - lastY);
      lastY = board.At(0, row).y;
      EXPECT_EQ(more, row < bottom);
    }
    EXPECT_EQ(framesToFirstRow, grid.framesPerCell);
    EXPECT_EQ(frames, bottom * grid.framesPerCell);
    const Cell& landed = board.At(0, bottom);
    EXPECT_EQ(landed.state, 0);
    EXPECT_EQ(landed.y, board.RowY(bottom));
    EXPECT_EQ(landed.fallCounter, 1);
    // Six steps of 4 make 24, so the seventh is cut to 1 to end exactly on the cell; the next cell
    // begins with a full step.
    if (grid.blockSize == 25) {
      EXPECT_EQ(std::vector<int32_t>(steps.begin(), steps.begin() + 8),
                (std::vector<int32_t>{4, 4, 4, 4, 4, 4, 1, 4}));
    }

    // One block right of an empty first column: a frame to start, then the frames of one cell.
    Board sliding = Make(grid.blockSize, 3, {".a"});
    EXPECT_EQ(Slide(sliding), 1 + grid.framesPerCell);
    const Cell& moved = sliding.At(0, bottom);
    EXPECT_EQ(moved.state, 0);
    EXPECT_EQ(moved.x, sliding.ColumnX(0));
    EXPECT_EQ(moved.y, sliding.RowY(bottom));
    EXPECT_FALSE(sliding.At(1, bottom).IsBlock());
  }
}

TEST(BoardFall, AColumnFallsAsOneAndABlockCrossesTwoGapsWithoutStopping) {
  Board column = Make(32, 4, {
                                 "b....",
                                 "c....",
                                 "d....",
                                 "aa...",
                             });
  PutCursor(column, 0, 5);
  ASSERT_TRUE(column.Select());
  column.ClearLinks();
  Shrink(column);
  for (int frame = 1; frame <= 8; ++frame) {
    EXPECT_EQ(column.FallStep(), frame < 8) << frame;
    if (frame < 8) {
      // Until the eighth frame the blocks stay in their old cells and only y grows, 4 pixels a
      // frame; the eighth hands them all to the row below.
      for (int32_t row = 2; row <= 4; ++row) EXPECT_EQ(column.At(0, row).y, column.RowY(row) + 4 * frame);
    }
  }
  EXPECT_FALSE(column.SlideStep());  // nothing right of the emptied column
  EXPECT_EQ(Bottom(column, 4), (Picture{".....", "b....", "c....", "d...."}));

  Board gap = Make(32, 4, {
                              "b....",
                              "a....",
                              "ac...",
                          });
  PutCursor(gap, 0, 5);
  ASSERT_TRUE(gap.Select());
  gap.ClearLinks();
  Shrink(gap);
  const int32_t startY = gap.RowY(3);
  for (int frame = 1; frame <= 16; ++frame) {
    EXPECT_EQ(gap.FallStep(), frame < 16) << frame;
    int32_t row = 3;
    while (!gap.At(0, row).IsBlock()) ++row;
    // The b falls two rows, 64 pixels in 16 frames. An unbroken 4 pixels a frame shows that it
    // does not pause at frame 8, when it passes from one cell to the next.
    EXPECT_EQ(gap.At(0, row).y, startY + 4 * frame) << frame;
  }
  EXPECT_EQ(Bottom(gap, 3), (Picture{".....", ".....", "bc..."}));
}

TEST(BoardFall, NothingFallingEndsAtOnce) {
  Board board = Make(32, 3, {"ab..."});
  EXPECT_FALSE(board.FallStep());
  EXPECT_FALSE(board.SlideStep());
  EXPECT_EQ(Bottom(board, 1), Picture{"ab..."});
}

TEST(BoardSlide, EmptiedColumnsCloseOneColumnPerPass) {
  Board left = Make(32, 4, {
                               "ab...",
                               "acdb.",
                           });
  PutCursor(left, 0, 5);
  ASSERT_TRUE(left.Select());
  left.ClearLinks();
  Shrink(left);
  EXPECT_FALSE(left.FallStep());
  EXPECT_EQ(Slide(left), 1 + 8);
  EXPECT_EQ(Bottom(left, 2), (Picture{"b....", "cdb.."}));

  Board two = Make(32, 4, {
                              "aa...",
                              "aabcd",
                          });
  PutCursor(two, 1, 4);
  ASSERT_TRUE(two.Select());
  two.ClearLinks();
  Shrink(two);
  EXPECT_FALSE(two.FallStep());
  // The frame that ends the first pass also starts the second, so two columns take 1 + 8 + 8 = 17
  // frames: nine here and eight in the Slide below.
  for (int frame = 1; frame <= 9; ++frame) EXPECT_TRUE(two.SlideStep()) << frame;
  EXPECT_EQ(Bottom(two, 1), Picture{".bcd."});  // the first pass is over, the second begins
  EXPECT_EQ(two.At(1, 5).x, two.ColumnX(1));
  EXPECT_TRUE(two.At(1, 5).Is(Cell::Sliding));
  EXPECT_EQ(Slide(two), 8);
  EXPECT_EQ(Bottom(two, 2), (Picture{".....", "bcd.."}));
  for (int32_t column = 0; column < 3; ++column) EXPECT_EQ(two.At(column, 5).state, 0);
}

TEST(BoardConsistency, RejectsWhatNoPlayCouldLeave) {
  struct Case {
    const char* what;
    void (*damage)(Board&);
  };
  // Each case damages a copy of the sound board below. Cell 4 is the top right corner, whose
  // column lies at x 136, and cell 29 the bottom right, at y 174, so 137 and 175 are one pixel
  // outside.
  const Case cases[] = {
      {"cursor right of the grid", [](Board& b) { b.cursorColumn = 5; }},
      {"cursor above the grid", [](Board& b) { b.cursorRow = -1; }},
      {"no colours", [](Board& b) { b.colours = 0; }},
      {"more colours than the palette", [](Board& b) { b.colours = 8; }},
      {"colour not in the level", [](Board& b) { b.cells[3].colour = 3; }},
      {"left of the grid", [](Board& b) { b.cells[0].x = 7; }},
      {"right of the grid", [](Board& b) { b.cells[4].x = 137; }},
      {"above the grid", [](Board& b) { b.cells[0].y = 13; }},
      {"below the grid", [](Board& b) { b.cells[29].y = 175; }},
      {"counter at zero", [](Board& b) { b.cells[7].fallCounter = 0; }},
      {"counter past a cell", [](Board& b) { b.cells[7].slideCounter = 33; }},
      {"between two cells at rest", [](Board& b) { b.cells[5].x = 10; }},
      {"sliding further than its counter", [](Board& b) { b.cells[4].x = 129; }},
      {"falling less than its counter", [](Board& b) { b.cells[0].fallCounter = 8; }},
      {"counter running at rest", [](Board& b) { b.cells[9].fallCounter = 2; }},
      {"slide counter left in an empty cell", [](Board& b) {
         b.cells[9].state = Cell::Empty;
         b.cells[9].slideCounter = 2;
       }},
      {"grid of another size", [](Board& b) { b.rows = 7; }},
  };
  Board sound;
  sound.Setup(32);
  sound.Generate(3, 99);
  // Blocks between two cells in a fall or a slide are fine, as far as their counters say.
  sound.cells[4].state = Cell::Sliding;
  // Column 4 lies at x 136; a slide counter of 7 means 6 pixels moved, so 130. Below, row 0 at y
  // 14 gives 20 the same way.
  sound.cells[4].x = 130;
  sound.cells[4].slideCounter = 7;
  sound.cells[0].state = Cell::Falling;
  sound.cells[0].y = 20;
  sound.cells[0].fallCounter = 7;
  // If the undamaged board were refused, the rejections below would prove nothing.
  EXPECT_TRUE(sound.IsConsistent());
  for (const Case& c : cases) {
    Board board = sound;
    c.damage(board);
    EXPECT_FALSE(board.IsConsistent()) << c.what;
  }
}

}  // namespace
}  // namespace zintaro
