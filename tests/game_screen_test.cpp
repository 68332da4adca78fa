// Tests of the game screen's rules, driven key by key and frame by frame on the headless machine:
// the start of a game, the end of a level, the key "1", the pause menu and the sounds.
#include "screens/game_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/levels.h"
#include "game/undo_history.h"
#include "platform/headless/headless_platform.h"
#include "screens/game_app.h"
#include "store/saved_game.h"
#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Screens other than the game's show nothing, so that a switch away from it can run its course.
std::unique_ptr<Screen> BlankScreens(GameApp& app, ScreenId) {
  return std::make_unique<Screen>(app);
}

// A WAV file whose data chunk holds `length` samples, so that clips can be told apart.
void WriteWav(const fs::path& path, uint32_t length) {
  Bytes bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a'};
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
  bytes.resize(bytes.size() + length, 128);
  fs::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

// A board of a difficulty with blocks only in its bottom rows: `bottom` lists them top to
// bottom, a digit a colour, anything else (or a short row) an empty cell. The cursor stands on
// the bottom-left cell.
Board Sparse(uint8_t difficulty, const std::vector<std::string>& bottom) {
  Board board;
  board.Setup(BlockSizeFor(difficulty));
  board.Generate(3, 1);
  for (int32_t row = 0; row < board.rows; ++row) {
    const int32_t line = row - (board.rows - static_cast<int32_t>(bottom.size()));
    for (int32_t column = 0; column < board.columns; ++column) {
      Cell& cell = board.At(column, row);
      const std::string& marks = line >= 0 ? bottom[static_cast<size_t>(line)] : std::string();
      const char mark =
          column < static_cast<int32_t>(marks.size()) ? marks[static_cast<size_t>(column)] : '.';
      if (mark >= '0' && mark <= '9') {
        cell.colour = static_cast<uint8_t>(mark - '0');
      } else {
        cell.colour = 0;
        cell.state = Cell::Empty;
      }
    }
  }
  int32_t remaining = 0;
  board.ComputeLinks(remaining);
  board.cursorColumn = 0;
  board.cursorRow = static_cast<int8_t>(board.rows - 1);
  return board;
}

class GameScreenTest : public testing::Test {
 protected:
  static constexpr uint32_t kSeed = 4242;

  GameScreenTest() : machine(folder.PathOf("zintaro"), kSeed), app(machine, BlankScreens) {
    app.Init();
    Settle();
  }

  fs::path SavePath() const { return folder.Path() / "save.dat"; }

  void Start(uint8_t mode) {
    Settle();
    if (screen) screen->Leave();
    screen = std::make_unique<GameScreen>(app, mode);
    screen->Enter();
  }

  // Resumes a game of the given progress on `board` through "save.dat".
  void Resume(const GameProgress& progress, const Board& board) {
    ASSERT_TRUE(SaveGame(SavePath().string(), progress, board));
    Start(GameScreen::kResume);
    ASSERT_EQ(screen->TotalScore(), progress.totalScore) << "the save was not resumed";
  }

  void Press(KeyCode code) { screen->KeyDown(code); }

  // Lets a requested switch of screens happen, as the frames of its fade would.
  void Settle() {
    for (int frame = 0; frame < 10 && app.SwitchPending(); ++frame) app.Frame();
    ASSERT_FALSE(app.SwitchPending());
  }

  // Frames until the removal is over or the level has ended.
  void RunRemoval() {
    for (int frame = 0; frame < 2000 && screen->Phase() != 0 && !screen->Stopped(); ++frame)
      screen->Frame();
    ASSERT_TRUE(screen->Phase() == 0 || screen->Stopped());
  }

  Colour BlockPixel(int32_t column, int32_t row) const {
    const Board& board = screen->GetBoard();
    return app.backBuffer.PixelAt(board.ColumnX(column) + board.blockSize / 2,
                                  board.RowY(row) + board.blockSize / 2);
  }

  TestFolder folder;
  platform::HeadlessPlatform machine;
  GameApp app;
  std::unique_ptr<GameScreen> screen;
};

TEST_F(GameScreenTest, NewGameStartsOnTheGridOfTheStartingDifficulty) {
  struct Case {
    uint8_t starting;
    uint8_t difficulty;
    uint8_t columns, rows;
    const char* scoreLine;
  };
  const Case cases[] = {
      {1, 1, 5, 6, "0000000    0000    01    01"},
      {4, 4, 8, 10, "0000000    0000    09    04"},
      {10, 10, 22, 25, "0000000    0000    29    10"},
      {0, 1, 5, 6, "0000000    0000    01    01"},
      {11, 1, 5, 6, "0000000    0000    01    01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.starting));
    app.settings.startingDifficulty = c.starting;
    Start(GameScreen::kNewGame);
    const Board& board = screen->GetBoard();
    EXPECT_EQ(screen->Difficulty(), c.difficulty);
    EXPECT_EQ(screen->LevelIndex(), 1);
    EXPECT_EQ(screen->TotalScore(), 0);
    EXPECT_EQ(screen->ScoreLine(), c.scoreLine);
    EXPECT_EQ(board.columns, c.columns);
    EXPECT_EQ(board.rows, c.rows);
    EXPECT_EQ(board.colours, 3);
    EXPECT_FALSE(screen->Stopped());
    // Drawn at once: every block in its colour, the margins black.
    EXPECT_EQ(BlockPixel(0, 0), Board::palette[board.At(0, 0).colour]);
    EXPECT_EQ(BlockPixel(board.columns - 1, board.rows - 1),
              Board::palette[board.At(board.columns - 1, board.rows - 1).colour]);
    EXPECT_EQ(app.backBuffer.PixelAt(board.ColumnX(0) + 3, board.GridBottom()), 0);
    if (board.leftMargin > 0) {
      EXPECT_EQ(app.backBuffer.PixelAt(board.leftMargin - 1, 100), 0);
    }
  }
}

// Banking every level with "1" from the first: the numbers 2 to 33 in order, each with its
// difficulty's block size and one more colour a level, then the end of the game.
TEST_F(GameScreenTest, KeyOneWalksEveryLevelToTheEndOfTheGame) {
  Start(GameScreen::kNewGame);
  for (int number = 2; number <= 33; ++number) {
    Press(KeyCode::Key1);
    SCOPED_TRACE(number);
    const Board& board = screen->GetBoard();
    EXPECT_EQ(LevelNumber(screen->Difficulty(), screen->LevelIndex()), number);
    EXPECT_EQ(board.blockSize, BlockSizeFor(screen->Difficulty()));
    EXPECT_EQ(board.colours, screen->LevelIndex() + 2);
    EXPECT_FALSE(screen->Stopped());
    if (number == 3) {
      EXPECT_EQ(screen->Difficulty(), 2);
      EXPECT_EQ(board.blockSize, 28);
      EXPECT_EQ(board.colours, 3);
      EXPECT_EQ(screen->ScoreLine(), "0000000    0000    03    02");
    }
  }
  EXPECT_EQ(screen->ScoreLine(), "0000000    0000    33    10");

  const uint32_t presented = machine.FramesPresented();
  Press(KeyCode::Key1);
  EXPECT_TRUE(screen->Finished());
  EXPECT_TRUE(screen->Stopped());
  // The message goes to the display at once.
  EXPECT_EQ(machine.FramesPresented(), presented + 1);
  Press(KeyCode::Key1);
  EXPECT_TRUE(screen->Finished());
  EXPECT_FALSE(app.SwitchPending());
}

TEST_F(GameScreenTest, FinishedGameLeadsToTheTableOnlyWithAScoreThatEntersIt) {
  struct Case {
    int32_t total;
    ScreenId next;
    int32_t entry;
  };
  for (const Case& c : {Case{0, ScreenId::MainMenu, -1}, Case{640, ScreenId::Highscores, 0}}) {
    SCOPED_TRACE(c.total);
    app.highscores.Reset();
    app.highscores.newEntryIndex = -1;
    Resume(GameProgress{5, 10, 0, c.total, 0}, Sparse(10, {"0101"}));
    Press(KeyCode::Key1);
    ASSERT_TRUE(screen->Finished());
    screen->Frame();
    EXPECT_FALSE(app.SwitchPending());
    Press(KeyCode::Back);
    EXPECT_TRUE(app.SwitchPending());
    EXPECT_EQ(app.PendingScreen(), c.next);
    EXPECT_EQ(app.highscores.newEntryIndex, c.entry);
    EXPECT_EQ(app.highscores.entries[0].score, c.total);
  }
}

// The end of a level once the removal is over, from a total of 100 and a level score of 20.
// The two blocks of colour 0 under the cursor are worth 3 + colours.
TEST_F(GameScreenTest, LevelEndAddsTheBonusOnlyForAnEmptyBoard) {
  struct Case {
    const char* name;
    GameProgress progress;
    std::vector<std::string> layout;
    int32_t total;  // afterwards
    uint8_t levelIndex, difficulty;
    bool stopped, finished;
  };
  const Case cases[] = {
      {"emptied at difficulty 1", {1, 1, 0, 100, 0}, {"00"}, 100 + 20 + 6 + 10, 2, 1, false, false},
      {"emptied at difficulty 4", {2, 4, 0, 100, 0}, {"00"}, 100 + 20 + 7 + 40, 3, 4, false, false},
      {"one of each colour left", {1, 1, 0, 100, 0}, {"0012"}, 100 + 20 + 6, 2, 1, false, false},
      {"a colour twice: lost", {1, 1, 0, 100, 0}, {"00121"}, 100, 1, 1, true, false},
      {"moves left", {1, 1, 0, 100, 0}, {"1", "0011"}, 100, 1, 1, false, false},
      {"level 33 emptied", {5, 10, 0, 100, 0}, {"00"}, 100 + 20 + 10 + 100, 6, 10, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board = Sparse(c.progress.difficulty, c.layout);
    board.colours = static_cast<uint8_t>(c.progress.levelIndex + 2);
    board.levelScore = 20;
    Resume(c.progress, board);
    Press(KeyCode::Action);
    ASSERT_EQ(screen->Phase(), 1);
    RunRemoval();
    EXPECT_EQ(screen->TotalScore(), c.total);
    EXPECT_EQ(screen->LevelIndex(), c.levelIndex);
    EXPECT_EQ(screen->Difficulty(), c.difficulty);
    EXPECT_EQ(screen->Stopped(), c.stopped);
    EXPECT_EQ(screen->Finished(), c.finished);
  }
}

// Still means the frames before the next key would change nothing, so the desktop may sleep
// through them: never while a removal runs, the picture is behind or "Level cleared" counts down.
TEST_F(GameScreenTest, StillOnlyWhileItsFramesWouldChangeNothing) {
  const auto frame = [this] {
    screen->Frame();
    return screen->Still();
  };
  Resume(GameProgress{1, 1, 0, 100, 0}, Sparse(1, {"1", "00"}));
  EXPECT_TRUE(screen->Still()) << "entering drew the board";
  Press(KeyCode::Right);
  EXPECT_FALSE(screen->Still()) << "the cursor moved";
  EXPECT_TRUE(frame());
  Press(KeyCode::Back);
  EXPECT_FALSE(screen->Still()) << "the pause menu is not drawn yet";
  EXPECT_TRUE(frame());
  Press(KeyCode::Back);
  EXPECT_TRUE(frame());

  // The two blocks of colour 0 go, the 1 falls and stays alone: the next level begins, with its
  // message for a while.
  Press(KeyCode::Left);
  Press(KeyCode::Action);
  int32_t busyFrames = 0;
  while (screen->LevelIndex() == 1 && busyFrames < 2000) {
    EXPECT_FALSE(frame());
    ++busyFrames;
  }
  ASSERT_EQ(screen->LevelIndex(), 2);
  ASSERT_GT(screen->ClearedFrames(), 0);
  while (screen->ClearedFrames() > 0 && busyFrames < 4000) {
    EXPECT_FALSE(screen->Still()) << "the message counts down";
    screen->Frame();
    ++busyFrames;
  }
  EXPECT_TRUE(screen->Still());

  // A lost level waits for a key.
  Resume(GameProgress{2, 1, 0, 100, 0}, Sparse(1, {"00121"}));
  Press(KeyCode::Action);
  RunRemoval();
  ASSERT_TRUE(screen->Stopped());
  EXPECT_TRUE(screen->Still());
}

TEST_F(GameScreenTest, LostLevelFreezesAndAnyKeyPlaysItAgainWithoutItsPoints) {
  for (const KeyCode key : {KeyCode::Back, KeyCode::Action, KeyCode::Left}) {
    SCOPED_TRACE(static_cast<int>(key));
    Board board = Sparse(1, {"00121"});
    board.levelScore = 20;
    Resume(GameProgress{2, 1, 0, 100, 0}, board);
    Press(KeyCode::Action);
    RunRemoval();
    ASSERT_TRUE(screen->Stopped());
    EXPECT_EQ(screen->GetBoard().levelScore, 26);

    app.backBuffer.SetPixel(0, 0, 0x1234);
    for (int frame = 0; frame < 5; ++frame) screen->Frame();
    EXPECT_EQ(app.backBuffer.PixelAt(0, 0), 0x1234) << "the picture did not stay";

    Press(key);
    EXPECT_FALSE(screen->Stopped());
    EXPECT_FALSE(screen->Paused());
    EXPECT_EQ(screen->LevelIndex(), 2);
    EXPECT_EQ(screen->TotalScore(), 100);
    EXPECT_EQ(screen->ScoreLine(), "0000100    0000    02    01");
    // A fresh board: full again.
    int32_t remaining = 0;
    Board fresh = screen->GetBoard();
    fresh.ComputeLinks(remaining);
    EXPECT_EQ(remaining, 30);
  }
}

// "1" banks the level score and moves on from every state but the finished game. The level
// holds 20 points; the two blocks of colour 0 are worth 6 more once selected.
TEST_F(GameScreenTest, KeyOneMovesOnFromEveryStateButTheEnd) {
  struct Case {
    const char* name;
    GameProgress progress;
    std::function<void()> reach;
    int32_t total;
    uint8_t levelIndex, difficulty;
    bool stopped, paused, finished;
  };
  auto fall = [this] {
    Press(KeyCode::Action);
    while (screen->Phase() == 1) screen->Frame();
    ASSERT_EQ(screen->Phase(), 2);
  };
  auto lose = [this] {
    Press(KeyCode::Action);
    RunRemoval();
    ASSERT_TRUE(screen->Stopped());
  };
  auto pause = [this] { Press(KeyCode::Back); };
  auto loseAndBank = [&] {
    lose();
    Press(KeyCode::Key1);
  };
  const Case cases[] = {
      {"idle", {1, 1, 0, 100, 0}, [] {}, 120, 2, 1, false, false, false},
      {"falling", {1, 1, 0, 100, 0}, fall, 126, 2, 1, false, false, false},
      {"paused", {1, 1, 0, 100, 0}, pause, 120, 2, 1, false, true, false},
      {"lost", {1, 1, 0, 100, 0}, lose, 126, 2, 1, true, false, false},
      // The lost level's points were banked by the first "1"; the second moves on with nothing.
      {"lost, then 1 twice", {1, 1, 0, 100, 0}, loseAndBank, 126, 1, 2, true, false, false},
      {"last of a difficulty", {2, 1, 0, 100, 0}, [] {}, 120, 1, 2, false, false, false},
      {"total at the top", {1, 1, 0, 2147483640, 0}, [] {}, 2147483647, 2, 1, false, false,
       false},
      {"last level", {5, 10, 0, 100, 0}, [] {}, 120, 6, 10, true, false, true},
      // The end of the game closes the menu, so the next key leaves the screen.
      {"last level paused", {5, 10, 0, 100, 0}, pause, 120, 6, 10, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board = Sparse(c.progress.difficulty, {"00121"});
    board.colours = 3;
    board.levelScore = 20;
    Resume(c.progress, board);
    c.reach();
    Press(KeyCode::Key1);
    EXPECT_EQ(screen->TotalScore(), c.total);
    EXPECT_EQ(screen->LevelIndex(), c.levelIndex);
    EXPECT_EQ(screen->Difficulty(), c.difficulty);
    EXPECT_EQ(screen->Stopped(), c.stopped);
    EXPECT_EQ(screen->Paused(), c.paused);
    EXPECT_EQ(screen->Finished(), c.finished);
    EXPECT_EQ(screen->GetBoard().blockSize, BlockSizeFor(c.difficulty));
    if (!c.stopped) {
      EXPECT_EQ(screen->Phase(), 0);
      EXPECT_EQ(screen->GetBoard().levelScore, 0);
      EXPECT_EQ(screen->GetBoard().colours, c.levelIndex + 2);
    }
    if (c.finished) {
      // Once finished, "1" does nothing more.
      Press(KeyCode::Key1);
      EXPECT_EQ(screen->TotalScore(), c.total);
      EXPECT_EQ(screen->LevelIndex(), c.levelIndex);
      EXPECT_FALSE(app.SwitchPending());
    } else if (c.stopped) {
      // After a lost level the next key starts the level "1" moved on to.
      Press(KeyCode::Left);
      EXPECT_FALSE(screen->Stopped());
      EXPECT_EQ(screen->LevelIndex(), c.levelIndex);
      EXPECT_EQ(screen->GetBoard().levelScore, 0);
    }
  }
}

TEST_F(GameScreenTest, PauseMenuDimsTheBoardWrapsAndHoldsTheRemoval) {
  Board board = Sparse(1, {"1", "0011"});
  Resume(GameProgress{1, 1, 0, 0, 0}, board);
  const Colour bright = BlockPixel(3, 5);
  ASSERT_EQ(bright, Board::palette[1]);

  Press(KeyCode::Action);
  while (screen->Phase() == 1) screen->Frame();
  Press(KeyCode::Back);
  ASSERT_TRUE(screen->Paused());
  const Rgb dimmed = UnpackRgb565(BlockPixel(3, 5));
  const Rgb lit = UnpackRgb565(bright);
  EXPECT_LT(dimmed.red + dimmed.green + dimmed.blue, lit.red + lit.green + lit.blue);

  // The fall waits while the menu is open.
  const Bytes before = EncodeSavedGame(GameProgress{}, screen->GetBoard());
  for (int frame = 0; frame < 20; ++frame) screen->Frame();
  EXPECT_EQ(EncodeSavedGame(GameProgress{}, screen->GetBoard()), before);
  EXPECT_EQ(screen->Phase(), 2);

  const struct {
    KeyCode key;
    uint8_t selection;
  } moves[] = {{KeyCode::Up, 3}, {KeyCode::Up, 2}, {KeyCode::Down, 3},
               {KeyCode::Down, 0}, {KeyCode::Down, 1}, {KeyCode::Left, 1}};
  for (const auto& move : moves) {
    Press(move.key);
    EXPECT_EQ(screen->MenuSelection(), move.selection);
  }
  EXPECT_EQ(screen->GetBoard().cursorColumn, 0) << "the cursor moved under the menu";

  Press(KeyCode::Back);
  EXPECT_FALSE(screen->Paused());
  screen->Frame();
  EXPECT_NE(screen->Phase(), 1);
  EXPECT_EQ(BlockPixel(3, 5), Board::palette[1]) << "the board is not bright again";
}

// A shrink frame paints only the shrinking blocks; the rest of the board must come from
// somewhere when the picture behind is not the board's.
TEST_F(GameScreenTest, ShrinkAfterTheMenuOrAResumeShowsTheWholeBoard) {
  Board board = Sparse(1, {"1", "0011"});
  for (const bool resumed : {false, true}) {
    SCOPED_TRACE(resumed ? "resumed" : "menu closed");
    if (resumed) {
      Board marked = board;
      ASSERT_TRUE(marked.Select());
      marked.ClearLinks();
      app.backBuffer.Clear(0);
      Resume(GameProgress{1, 1, 0, 0, 1}, marked);
    } else {
      Resume(GameProgress{1, 1, 0, 0, 0}, board);
      Press(KeyCode::Action);
      screen->Frame();
      Press(KeyCode::Back);
      Press(KeyCode::Back);
      screen->Frame();
    }
    ASSERT_EQ(screen->Phase(), 1);
    EXPECT_EQ(BlockPixel(3, 5), Board::palette[1]);
    EXPECT_EQ(BlockPixel(0, 4), Board::palette[1]);
  }
}

TEST_F(GameScreenTest, SaveAndQuitWritesTheGameAndLeavesForTheMenu) {
  Board board = Sparse(1, {"1", "0011"});
  board.levelScore = 33;
  Resume(GameProgress{2, 1, 7, 500, 0}, board);
  Press(KeyCode::Action);
  for (int frame = 0; frame < 35; ++frame) screen->Frame();
  ASSERT_EQ(screen->Phase(), 2);
  const uint32_t presented = machine.FramesPresented();
  Press(KeyCode::Back);
  Press(KeyCode::Action);  // "SAVE AND QUIT" is highlighted first
  EXPECT_EQ(machine.FramesPresented(), presented + 1) << "the saving message was not shown";
  EXPECT_TRUE(app.SwitchPending());
  EXPECT_EQ(app.PendingScreen(), ScreenId::MainMenu);

  const Bytes saved = ReadFileBytes(SavePath());
  ASSERT_EQ(saved.size(), 228u);
  EXPECT_EQ(saved, EncodeSavedGame(GameProgress{2, 1, 7, 500, 2}, screen->GetBoard()));
}

// Out of sight the game in play is saved as closing the window saves it; back in sight the file
// holds again what it held before, and the game goes on as it stood.
TEST_F(GameScreenTest, HidingSavesTheGameAndShowingPutsBackWhatTheFileHeld) {
  const Bytes otherGame = EncodeSavedGame(GameProgress{3, 1, 0, 900, 0}, Sparse(1, {"0101"}));
  struct Case {
    const char* before;
    bool file;
    Bytes bytes;
  };
  for (const Case& c : {Case{"no file", false, {}}, Case{"the mark of no save", true, {0x01}},
                        Case{"another game", true, otherGame}}) {
    SCOPED_TRACE(c.before);
    fs::remove(SavePath());
    if (c.file) WriteFileBytes(SavePath(), c.bytes);
    Start(GameScreen::kNewGame);
    Press(KeyCode::Right);
    screen->Frame();
    const auto inPlay = [this] {
      return EncodeSavedGame(GameProgress{screen->LevelIndex(), screen->Difficulty(), 0,
                                          screen->TotalScore(), screen->Phase()},
                             screen->GetBoard());
    };
    const Bytes game = inPlay();
    screen->Hiding();
    EXPECT_EQ(ReadFileBytes(SavePath()), game);
    screen->Showing();
    EXPECT_EQ(ReadFileBytes(SavePath()), c.bytes);
    EXPECT_EQ(inPlay(), game);
    // Shown once more, or again without a hiding before, it writes nothing.
    fs::remove(SavePath());
    screen->Showing();
    EXPECT_FALSE(fs::exists(SavePath()));
  }
}

TEST_F(GameScreenTest, QuitGameHandsOverTheTotalAndMarksNoSave) {
  struct Case {
    int32_t total;
    ScreenId next;
    int32_t entry;
  };
  for (const Case& c : {Case{0, ScreenId::MainMenu, -1}, Case{250, ScreenId::Highscores, 0}}) {
    SCOPED_TRACE(c.total);
    app.highscores.Reset();
    app.highscores.newEntryIndex = -1;
    Board board = Sparse(1, {"0011"});
    board.levelScore = 40;  // not banked by quitting
    Resume(GameProgress{1, 1, 0, c.total, 0}, board);
    Press(KeyCode::Back);
    Press(KeyCode::Down);
    Press(KeyCode::Action);
    EXPECT_EQ(ReadFileBytes(SavePath()), Bytes{0x01});
    EXPECT_TRUE(app.SwitchPending());
    EXPECT_EQ(app.PendingScreen(), c.next);
    EXPECT_EQ(app.highscores.newEntryIndex, c.entry);
    EXPECT_EQ(app.highscores.entries[0].score, c.total);
    // A second press during the fade puts nothing more into the table.
    Press(KeyCode::Action);
    EXPECT_EQ(app.highscores.entries[1].score, 0);
  }
}

TEST_F(GameScreenTest, RestartAndBackToGameCloseTheMenu) {
  Board board = Sparse(1, {"0011"});
  board.levelScore = 40;
  Resume(GameProgress{2, 1, 0, 90, 0}, board);
  Press(KeyCode::Back);
  Press(KeyCode::Up);
  Press(KeyCode::Action);  // "BACK TO GAME"
  EXPECT_FALSE(screen->Paused());
  EXPECT_EQ(screen->GetBoard().levelScore, 40);

  Press(KeyCode::Back);
  EXPECT_EQ(screen->MenuSelection(), 3) << "the menu forgot its item";
  Press(KeyCode::Up);
  Press(KeyCode::Action);  // "RESTART LEVEL"
  EXPECT_FALSE(screen->Paused());
  EXPECT_FALSE(app.SwitchPending());
  EXPECT_EQ(screen->LevelIndex(), 2);
  EXPECT_EQ(screen->TotalScore(), 90);
  EXPECT_EQ(screen->GetBoard().levelScore, 0);
  EXPECT_EQ(screen->GetBoard().colours, 4);
  Board fresh = screen->GetBoard();
  int32_t remaining = 0;
  fresh.ComputeLinks(remaining);
  EXPECT_EQ(remaining, 30);
}

TEST_F(GameScreenTest, CursorKeysMoveTheCursorWithWrap) {
  Start(GameScreen::kNewGame);  // 5 x 6, cursor at (2, 2)
  const struct {
    KeyCode key;
    int column, row;
  } moves[] = {{KeyCode::Left, 1, 2},  {KeyCode::Left, 0, 2}, {KeyCode::Left, 4, 2},
               {KeyCode::Right, 0, 2}, {KeyCode::Up, 0, 1},   {KeyCode::Down, 0, 2},
               {KeyCode::Down, 0, 3},  {KeyCode::Down, 0, 4}, {KeyCode::Down, 0, 5},
               {KeyCode::Down, 0, 0}};
  for (const auto& move : moves) {
    Press(move.key);
    EXPECT_EQ(screen->GetBoard().cursorColumn, move.column);
    EXPECT_EQ(screen->GetBoard().cursorRow, move.row);
  }
}

TEST_F(GameScreenTest, SelectionPlaysItsSound) {
  WriteWav(folder.Path() / "Game_Sound" / "select.wav", 300);
  WriteWav(folder.Path() / "Game_Sound" / "slide.wav", 100);
  auto playing = [this] {
    for (int voice = 0; voice < SoundDevice::kVoiceCount; ++voice)
      if (const SoundClip* clip = app.sound.VoiceAt(voice).clip) return clip->Length();
    return 0u;
  };
  struct Case {
    const char* name;
    uint8_t sound;
    int8_t cursorColumn;
    bool duringRemoval;
    uint32_t played;  // length of the clip, 0 for none
  };
  const Case cases[] = {
      {"group", 1, 0, false, 300},
      {"lone block", 1, 4, false, 100},
      {"during a removal", 1, 0, true, 100},
      {"sound off", 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.settings.sound = c.sound;
    Board board = Sparse(1, {"00121"});
    board.cursorColumn = c.cursorColumn;
    Resume(GameProgress{1, 1, 0, 5, 0}, board);
    if (c.duringRemoval) {
      Press(KeyCode::Action);
      app.sound.StopAll();
    }
    Press(KeyCode::Action);
    EXPECT_EQ(playing(), c.played);
    app.sound.StopAll();
  }
}

TEST_F(GameScreenTest, MissingSoundFilesPlayNothing) {
  app.settings.sound = 1;
  Resume(GameProgress{1, 1, 0, 5, 0}, Sparse(1, {"00121"}));
  Press(KeyCode::Action);
  Press(KeyCode::Action);
  for (int voice = 0; voice < SoundDevice::kVoiceCount; ++voice)
    EXPECT_EQ(app.sound.VoiceAt(voice).clip, nullptr);
}

// Blocks of each colour on a board; marked blocks still shrinking count as there.
std::array<int32_t, 8> ColourCounts(const std::vector<Cell>& cells) {
  std::array<int32_t, 8> counts{};
  for (const Cell& cell : cells) {
    if (cell.IsBlock()) ++counts[cell.colour < 7 ? cell.colour : 7];
  }
  return counts;
}

// Random play with the undo key pressed at random moments, during removals and after lost levels
// too: every removal takes exactly its group's blocks, no block is ever lost or made, and each
// undo brings back exactly the board, the cursor and the level score from before the removal.
TEST_F(GameScreenTest, RandomPlayWithUndoKeepsEveryBlockAndTakesBackExactly) {
  app.aids.undo = true;
  std::mt19937 random(8128);
  int32_t undone = 0;
  for (const uint8_t difficulty : std::array<uint8_t, 5>{1, 3, 6, 8, 10}) {
    SCOPED_TRACE(static_cast<int>(difficulty));
    app.settings.startingDifficulty = difficulty;
    Start(GameScreen::kNewGame);
    // What the screen ought to hold: the boards before each removal of the level in play, and
    // how many blocks of each colour are on the board.
    std::vector<BoardState> before;
    std::array<int32_t, 8> counts = ColourCounts(screen->GetBoard().cells);
    uint32_t level = 0;
    const auto levelOf = [this] {
      return static_cast<uint32_t>(screen->Difficulty()) << 8 | screen->LevelIndex();
    };
    level = levelOf();
    for (int step = 0; step < 3000; ++step) {
      const Board& board = screen->GetBoard();
      const auto choice = static_cast<uint32_t>(random() % 20);
      if (choice < 6) {
        constexpr KeyCode kMoves[] = {KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down};
        Press(kMoves[random() % 4]);
      } else if (choice < 10) {
        const bool lost = screen->Stopped();
        const BoardState state = StateOf(board);
        std::array<bool, Board::maxCells> group{};
        const int32_t size = board.FindGroup(board.cursorColumn, board.cursorRow, group);
        const int8_t phaseBefore = screen->Phase();
        Press(KeyCode::Action);
        if (lost) {
          // Any key plays a lost level again on a fresh board.
          before.clear();
          counts = ColourCounts(screen->GetBoard().cells);
        } else if (phaseBefore == 0 && size > 0) {
          ASSERT_EQ(screen->Phase(), 1);
          before.push_back(state);
          for (std::size_t i = 0; i < state.cells.size(); ++i) {
            if (group[i]) --counts[state.cells[i].colour];
          }
        } else {
          ASSERT_EQ(StateOf(screen->GetBoard()).cells, state.cells) << "nothing to take";
        }
      } else if (choice < 14) {
        const BoardState state = StateOf(board);
        Press(KeyCode::Undo);
        if (before.empty()) {
          ASSERT_EQ(StateOf(screen->GetBoard()), state) << "nothing to take back";
        } else {
          ASSERT_EQ(StateOf(screen->GetBoard()), before.back()) << "step " << step;
          ASSERT_EQ(screen->Phase(), 0);
          ASSERT_FALSE(screen->Stopped());
          counts = ColourCounts(before.back().cells);
          before.pop_back();
          ++undone;
        }
      } else {
        const auto frames = static_cast<int>(random() % 60);
        for (int frame = 0; frame < frames && !screen->Stopped(); ++frame) screen->Frame();
      }
      if (screen->Finished()) break;
      if (levelOf() != level) {
        // A cleared level: the next one starts on a fresh board with nothing to take back.
        level = levelOf();
        before.clear();
        counts = ColourCounts(screen->GetBoard().cells);
      }
      ASSERT_EQ(screen->History().Size(), before.size()) << "step " << step;
      if (screen->Phase() == 0) {
        ASSERT_EQ(ColourCounts(screen->GetBoard().cells), counts) << "step " << step;
      }
    }
  }
  EXPECT_GT(undone, 100);
}

}  // namespace
}  // namespace zintaro
