// Scripted runs of the game on the headless machine, checked on what the player sees and on the
// files left behind: a new game, a lost level, saving in the middle of a fall and resuming it,
// quitting, and damaged saves.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/board.h"
#include "game/levels.h"
#include "gfx/font.h"
#include "platform/headless/headless_platform.h"
#include "platform/common/program.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/screen_factory.h"
#include "shell/script.h"
#include "store/saved_game.h"
#include "store/settings.h"
#include "game_play_harness.h"
#include "test_files.h"

namespace zintaro {
namespace {

using testing::Advance;
using testing::At;
using testing::CountInRow;
using testing::GamePlayTest;
using testing::kHeight;
using testing::kRed;
using testing::kWhite;
using testing::kWidth;
using testing::ReadScoreLine;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Open starts a new game right after the intro, and the checks read only the presented display, so
// they cover the drawing as well as the board. At difficulty 1 the blocks are 32 pixels wide: 5
// columns fill 160 of the 176 pixels and leave 8 on either side.
TEST_F(GamePlayTest, NewGameShowsTheGridAtItsMarginsUnderTheScoreLine) {
  Open(ScreenId::NewGame);
  Play("wait 3\n");
  ASSERT_NE(Game(), nullptr);
  const Board& board = Game()->GetBoard();
  ASSERT_EQ(board.columns, 5);
  ASSERT_EQ(board.rows, 6);
  const std::vector<uint16_t>& display = Display();
  EXPECT_EQ(ReadScoreLine(display), "0000000    0000    01    01");

  // Adding 16 samples the middle of each 32-pixel block, clear of the cursor's frame, which would
  // otherwise hide the colour of the cell it stands on.
  for (int32_t row = 0; row < 6; ++row)
    for (int32_t column = 0; column < 5; ++column)
      EXPECT_EQ(At(display, 8 + 32 * column + 16, 14 + 32 * row + 16),
                Board::palette[board.At(column, row).colour])
          << column << ", " << row;
  // Black around the grid: 8 pixels either side, the 14 rows below it.
  for (int32_t y = 14; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      // The grid covers x 8 to 167 and y 14 to 205, since 8 + 5 * 32 = 168 and 14 + 6 * 32 = 206.
      if (x >= 8 && x < 168 && y < 206) continue;
      ASSERT_EQ(At(display, x, y), 0) << x << ", " << y;
    }
  }
  // The cursor's white frame on the cell in the middle of the top rows, (2, 2).
  EXPECT_EQ(At(display, 8 + 64 + 1, 14 + 64 + 1), kWhite);
  EXPECT_EQ(At(display, 8 + 64 + 31, 14 + 64 + 31), kWhite);
}

TEST_F(GamePlayTest, LostLevelFreezesAndTheNextKeyPlaysItAgainFromZero) {
  // Level 2 with 19 points: removing the pair of colour 0 leaves 1 2 1, no move and a colour twice.
  Board board = testing::BottomRow("00121", 4);
  // The cursor goes on the second block of the pair; either block selects both.
  board.cursorColumn = 1;
  board.levelScore = 19;
  // The progress holds level index 2, difficulty 1, a total of 100 and phase 0, so no removal is
  // running when the game resumes.
  ASSERT_TRUE(SaveGame(SavePath().string(), GameProgress{2, 1, 0, 100, 0}, board));

  Open(ScreenId::ResumeGame);
  Play("wait 3\nkey Action\nwait 1\n");
  // The shrink keeps the last picture, yet the new score does not show through the old one.
  ASSERT_EQ(Game()->Phase(), 1);
  // With 4 colours the pair is worth 3 + 4 = 7 points, and 19 + 7 = 26 shows as soon as the
  // removal begins. The total stays at 100 because level points are banked only when the level is
  // left behind.
  EXPECT_EQ(ReadScoreLine(Display()), "0000100    0026    02    01");
  Play("wait 100\n");
  ASSERT_NE(Game(), nullptr);
  ASSERT_TRUE(Game()->Stopped());
  EXPECT_EQ(ReadScoreLine(Display()), "0000100    0026    02    01");

  // The count of presented frames and the picture are both compared, since redrawing an identical
  // picture would pass a comparison of pixels alone.
  const uint32_t presented = machine->FramesPresented();
  const std::vector<uint16_t> frozen = Display();
  Play("wait 30\n");
  EXPECT_EQ(machine->FramesPresented(), presented);
  EXPECT_EQ(Display(), frozen);

  // The key that restarts the level keeps the total of 100 and drops the 26 points of the lost
  // try.
  Play("key Down\nwait 1\n");
  EXPECT_FALSE(Game()->Stopped());
  EXPECT_EQ(ReadScoreLine(Display()), "0000100    0000    02    01");
  // A fresh board, full again.
  for (int32_t row = 0; row < 6; ++row)
    for (int32_t column = 0; column < 5; ++column)
      EXPECT_NE(At(Display(), 8 + 32 * column + 16, 14 + 32 * row + 16), 0);
}

TEST_F(GamePlayTest, SaveAndQuitDuringAFallAndResumingGoesOnWithTheFall) {
  Open(ScreenId::NewGame);
  Play("wait 3\n");
  ASSERT_NE(Game(), nullptr);

  // A group with blocks above it, so that its removal lets them fall; the cursor walks there.
  const Board start = Game()->GetBoard();
  int32_t target = -1;
  for (int32_t index = 0; index < start.CellCount() && target < 0; ++index) {
    // MarkGroup changes the cells' states, so each candidate is tried on its own copy and the
    // starting board stays as the screen shows it.
    Board trial = start;
    const int32_t column = index % trial.columns;
    const int32_t row = index / trial.columns;
    if (trial.MarkGroup(column, row) == 0) continue;
    for (const Cell& cell : trial.cells)
      if ((cell.state & Cell::Falling) != 0) target = index;
  }
  ASSERT_GE(target, 0) << "no group with blocks above it on this board";
  std::string walk;
  // The walk goes only right and down and relies on the cursor wrapping at the edges. From (2, 2),
  // target 11 on 5 columns is column 1, row 2: Right four times through 3, 4, 0 and 1, and no
  // Down.
  for (int32_t c = start.cursorColumn; c != target % start.columns; c = (c + 1) % start.columns)
    walk += "key Right\n";
  for (int32_t r = start.cursorRow; r != target / start.columns; r = (r + 1) % start.rows)
    walk += "key Down\n";
  // 32 frames of shrinking, then 4 of the 8 a block needs to fall one cell.
  Play(walk + "key Action\nwait 36\n");
  ASSERT_EQ(Game()->Phase(), 2);

  // The open menu holds the removal, so the blocks stay halfway through their fall until the game
  // is saved.
  Play("key Back\nwait 1\n");
  ASSERT_TRUE(Game()->Paused());
  EXPECT_GT(CountInRow(Display(), 80, kRed), 0) << "\"SAVE AND QUIT\" is not highlighted";
  for (const int32_t y : {94, 108, 122}) EXPECT_GT(CountInRow(Display(), y, kWhite), 0) << y;

  // The script ends right after the key, while the saving message is still on the display; the
  // frames waited below let the switch to the main menu happen.
  Play("key Action\n");
  EXPECT_GT(CountInRow(Display(), 152, kWhite), 0) << "no saving message";
  Play("wait 10\n");
  EXPECT_EQ(reached.back(), ScreenId::MainMenu);

  const Bytes saved = ReadFileBytes(SavePath());
  // The size is 18 bytes of header and 7 for each of the 30 cells: 18 + 210 = 228.
  ASSERT_EQ(saved.size(), 228u);
  GameProgress progress;
  Board stored;
  ASSERT_TRUE(DecodeSavedGame(saved.data(), saved.size(), progress, stored));
  EXPECT_EQ(progress.phase, 2);
  EXPECT_GT(stored.levelScore, 0);
  bool midway = false;
  for (int32_t index = 0; index < stored.CellCount(); ++index)
    midway = midway || (stored.cells[static_cast<size_t>(index)].state & Cell::Falling) != 0;
  EXPECT_TRUE(midway) << "no block was falling when the game was saved";

  // The resumed game takes one step while it is drawn at once, then one a frame, exactly as the
  // stored board does on its own.
  Open(ScreenId::ResumeGame);
  Play("wait 2\n");
  ASSERT_NE(Game(), nullptr);
  // ShrinkStep needs a surface to paint on; what lands on this one is not compared.
  Surface scratch(kWidth, kHeight);
  int8_t phase = progress.phase;
  Advance(phase, stored, scratch);
  // The limit of 60 frames makes a removal that does not end fail the check after the loop instead
  // of running on forever.
  for (int frame = 0; frame < 60 && phase != 4; ++frame) {
    ASSERT_EQ(Game()->Phase(), phase) << "frame " << frame;
    // Both boards are encoded with the same default progress, so a difference can come only from
    // the boards themselves.
    ASSERT_EQ(EncodeSavedGame(GameProgress{}, Game()->GetBoard()),
              EncodeSavedGame(GameProgress{}, stored))
        << "frame " << frame;
    Play("wait 1\n");
    Advance(phase, stored, scratch);
  }
  EXPECT_EQ(phase, 4) << "the removal did not end";
  EXPECT_EQ(ReadFileBytes(SavePath()), saved) << "resuming changed the save";
}

TEST_F(GamePlayTest, QuitGameLeavesTheOneByteSave) {
  struct Case {
    const char* name;
    ScreenId start;
    ScreenId next;
  };
  // Both cases begin with the same save of 300 points. A new game starts from 0 in spite of it and
  // has no score for the table, while the resumed game brings its 300.
  const Case cases[] = {{"new game, no points", ScreenId::NewGame, ScreenId::MainMenu},
                        {"resumed with 300 points", ScreenId::ResumeGame, ScreenId::Highscores}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.Setup(BlockSizeFor(1));
    board.Generate(3, 8);
    // These points belong to the unfinished level and quitting does not bank them, so the table
    // gets 300 and not 312.
    board.levelScore = 12;
    ASSERT_TRUE(SaveGame(SavePath().string(), GameProgress{1, 1, 0, 300, 0}, board));
    Open(c.start);
    // Back opens the menu on its first item, Down moves to the second, which quits, and the wait
    // lets the next screen open.
    Play("wait 3\nkey Back\nkey Down\nkey Action\nwait 10\n");
    EXPECT_EQ(reached.back(), c.next);
    EXPECT_EQ(ReadFileBytes(SavePath()), Bytes{0x01});
    EXPECT_FALSE(SavedGamePresent(SavePath().string()));
    if (c.next == ScreenId::Highscores) {
      EXPECT_EQ(app->highscores.newEntryIndex, 0);
      EXPECT_EQ(app->highscores.entries[0].score, 300);
    }
  }
}

TEST_F(GamePlayTest, ADamagedSaveStartsANewGame) {
  Settings settings;
  // The save is of difficulty 1, so starting at 2 tells the outcomes apart: a new game shows 6
  // columns and level 3, a resumed one 5 columns and level 2. The settings must be on disk before
  // Open, which builds the program anew for each case.
  settings.startingDifficulty = 2;
  ASSERT_TRUE(settings.Save(folder.PathOf("settings.dat")));

  Board board;
  board.Setup(BlockSizeFor(1));
  board.Generate(4, 77);
  board.levelScore = 41;
  const Bytes good = EncodeSavedGame(GameProgress{2, 1, 0, 500, 0}, board);
  ASSERT_EQ(good.size(), 228u);
  // Each damaged file is the good save with a single byte replaced, so a refusal can be put down
  // to that byte.
  auto changed = [&good](size_t offset, uint8_t value) {
    Bytes bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  auto cut = [&good](size_t size) {
    return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
  };
  constexpr size_t firstCell = 18;
  // The last of the 30 cells has index 29 and begins at 18 + 203 = 221.
  constexpr size_t lastCell = 18 + 7 * 29;
  struct Case {
    const char* name;
    bool present;
    Bytes file;
  };
  // The values lie just outside what this level allows: index 3 is the limit of difficulty 1,
  // colours run from 0 to 3, columns from 0 to 4, and 0xFF reads as row -1. The grid begins at x
  // 8, so 7 is left of it, and its last row begins at y 174, so 190 is too low.
  const Case cases[] = {
      {"no file", false, {}},
      {"empty", true, {}},
      {"the quit marker", true, {0x01}},
      {"three bytes", true, cut(3)},
      {"one byte short", true, cut(good.size() - 1)},
      {"difficulty 0", true, changed(1, 0)},
      {"difficulty 11", true, changed(1, 11)},
      {"level 0", true, changed(0, 0)},
      {"level at the difficulty's limit", true, changed(0, 3)},
      {"columns of another grid", true, changed(8, 6)},
      {"rows of another grid", true, changed(9, 7)},
      {"cursor right of the grid", true, changed(10, 5)},
      {"cursor above the grid", true, changed(11, 0xFF)},
      {"colour beyond the level's", true, changed(firstCell + 2, 4)},
      {"block left of the grid", true, changed(firstCell + 5, 7)},
      {"block below the grid", true, changed(lastCell + 6, 190)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the case before must go first, or "no file" would not hold; removing a file that
    // is not there does no harm.
    fs::remove(SavePath());
    if (c.present) WriteFileBytes(SavePath(), c.file);
    Open(ScreenId::ResumeGame);
    Play("wait 3\n");
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->Difficulty(), 2);
    EXPECT_EQ(Game()->LevelIndex(), 1);
    EXPECT_EQ(Game()->TotalScore(), 0);
    EXPECT_EQ(Game()->GetBoard().columns, 6);
    EXPECT_EQ(ReadScoreLine(Display()), "0000000    0000    03    02");
    // Falling back to a new game neither creates, deletes nor rewrites the save.
    EXPECT_EQ(fs::exists(SavePath()), c.present);
    if (c.present) {
      EXPECT_EQ(ReadFileBytes(SavePath()), c.file);
    }
  }

  // The undamaged save resumes.
  WriteFileBytes(SavePath(), good);
  // Without this check a loader that refused every file would pass all the cases above.
  Open(ScreenId::ResumeGame);
  Play("wait 3\n");
  ASSERT_NE(Game(), nullptr);
  EXPECT_EQ(ReadScoreLine(Display()), "0000500    0041    02    01");
  EXPECT_EQ(EncodeSavedGame(GameProgress{2, 1, 0, 500, 0}, Game()->GetBoard()), good);
}

// The program itself, from the intro through the main menu: a new game saved, then resumed and
// quit, as the files in the game folder tell.
TEST(GameProgramRun, NewGameSavedThenResumedAndQuitThroughTheMainMenu) {
  const TestFolder folder;
  LinkBuiltContent(folder.Path());
  // Each call runs the whole program from its start, so only the files in the folder carry over
  // from one run to the next. The strings home and path must outlive the call, because argv points
  // into them.
  auto run = [&folder](const char* script) {
    const std::string home = folder.Path().string();
    const std::string path = std::string(ZINTARO_TEST_DIR) + "/scripts/" + script;
    const char* argv[] = {"zintaro", "--headless", "--home", home.c_str(),
                          "--seed",  "2024",       "--script", path.c_str()};
    return platform::RunProgram(8, argv);
  };

  ASSERT_EQ(run("game_new_and_save.script"), 0);
  const Bytes saved = folder.Read("save.dat");
  ASSERT_EQ(saved.size(), 228u);
  GameProgress progress;
  Board board;
  ASSERT_TRUE(DecodeSavedGame(saved.data(), saved.size(), progress, board));
  EXPECT_EQ(progress.levelIndex, 1);
  EXPECT_EQ(progress.difficulty, 1);
  EXPECT_EQ(progress.totalScore, 0);
  EXPECT_EQ(board.colours, 3);
  EXPECT_EQ(board.levelScore, 0);

  // This run needs the save.dat of the first one, and quitting replaces it with the one-byte mark
  // of no save.
  ASSERT_EQ(run("game_resume_and_quit.script"), 0);
  EXPECT_EQ(folder.Read("save.dat"), Bytes{0x01});
}

}  // namespace
}  // namespace zintaro
