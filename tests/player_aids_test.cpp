// Scripted runs of the game with each of the player's aids on and off, checked on what the player
// sees and on the files left behind: the messages over a lost and a cleared level, the pause
// menu's band, the wider cursor, the group preview, and undo with its mark on the game.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/board.h"
#include "game/levels.h"
#include "game_play_harness.h"
#include "screens/game_screen.h"
#include "store/saved_game.h"
#include "store/settings.h"

namespace zintaro {
namespace {

using testing::At;
using testing::BottomRow;
using testing::CountInRow;
using testing::GamePlayTest;
using testing::kWhite;
using testing::ReadScoreLine;
using Bytes = std::vector<uint8_t>;

constexpr Colour kPreviewColour = 0xFFE0;
// The stand-in font's lines are 5 pixels apart; the messages start at y 100.
constexpr int32_t kMessageY = 100;
constexpr int32_t kSecondLineY = 105;

constexpr const char* kAllOff = "hints=off\ngroup_preview=off\nblock_symbols=off\nundo=off\n";

// The keys that take the cursor to a cell, going right and down with the wrap-around.
std::string WalkTo(const Board& board, int32_t column, int32_t row) {
  std::string keys;
  for (int32_t c = board.cursorColumn; c != column; c = (c + 1) % board.columns)
    keys += "key Right\n";
  for (int32_t r = board.cursorRow; r != row; r = (r + 1) % board.rows) keys += "key Down\n";
  return keys;
}

// The first cell, in index order, that holds a group, and the group's size; -1 when none does.
int32_t FirstGroup(const Board& board, int32_t& size) {
  for (int32_t index = 0; index < board.CellCount(); ++index) {
    std::array<bool, Board::maxCells> group{};
    size = board.FindGroup(index % board.columns, index / board.columns, group);
    if (size > 0) return index;
  }
  return -1;
}

// The board as a save holds it: the cursor, the inset, the level score and every cell.
Bytes BoardBytes(const Board& board) { return EncodeSavedGame(GameProgress{}, board); }

class AidsRun : public GamePlayTest {
 protected:
  // Frames until the removal is over or the level has ended.
  void WaitForRest() {
    for (int frame = 0; frame < 400 && Game()->Phase() != 0 && !Game()->Stopped(); ++frame)
      Play("wait 1\n");
    ASSERT_TRUE(Game()->Phase() == 0 || Game()->Stopped());
  }

  // Takes the first group of the board in play; its board before the removal goes into `before`.
  void TakeFirstGroup(std::vector<Bytes>& before) {
    int32_t size = 0;
    const Board& board = Game()->GetBoard();
    const int32_t index = FirstGroup(board, size);
    ASSERT_GE(index, 0) << "no group left";
    Play(WalkTo(board, index % board.columns, index / board.columns) + "wait 1\n");
    before.push_back(BoardBytes(Game()->GetBoard()));
    Play("key Action\n");
    WaitForRest();
  }

  // Writes the aids and the starting difficulty and opens the program on a new game.
  void NewGame(const char* aids, uint8_t difficulty = 1) {
    WriteAids(aids);
    Settings settings;
    settings.startingDifficulty = difficulty;
    ASSERT_TRUE(settings.Save(folder.PathOf("settings.dat")));
    Open(ScreenId::NewGame);
    Play("wait 3\n");
    ASSERT_NE(Game(), nullptr);
  }
};

struct HintCase {
  const char* name;
  const char* aids;
  bool hints;
};

class HintsRun : public AidsRun, public ::testing::WithParamInterface<HintCase> {
 protected:
  // A resumed level 1 with one group left, taken: level 2 has just begun.
  void ClearLevel1() {
    ASSERT_TRUE(SaveGame(SavePath().string(), GameProgress{1, 1, 0, 100, 0}, BottomRow("001")));
    WriteAids(GetParam().aids);
    Open(ScreenId::ResumeGame);
    Play("wait 3\nkey Action\n");
    for (int frame = 0; frame < 200 && Game()->LevelIndex() == 1; ++frame) Play("wait 1\n");
    ASSERT_EQ(Game()->LevelIndex(), 2);
  }
};

TEST_P(HintsRun, ALostLevelSaysSoOnlyWithHints) {
  ASSERT_TRUE(SaveGame(SavePath().string(), GameProgress{1, 1, 0, 100, 0}, BottomRow("00121")));
  WriteAids(GetParam().aids);
  Open(ScreenId::ResumeGame);
  Play("wait 3\nkey Action\nwait 100\n");
  ASSERT_TRUE(Game()->Stopped());
  // "No moves left" over "Any key: try again", in the empty rows above the last blocks.
  const int32_t expected = GetParam().hints ? 1 : 0;
  EXPECT_EQ(CountInRow(Display(), kMessageY, kWhite) > 0, expected == 1);
  EXPECT_EQ(CountInRow(Display(), kSecondLineY, kWhite) > 0, expected == 1);
  // The picture stays as it is until a key.
  const uint32_t presented = machine->FramesPresented();
  Play("wait 30\n");
  EXPECT_EQ(machine->FramesPresented(), presented);
  Play("key Down\nwait 1\n");
  EXPECT_FALSE(Game()->Stopped());
}

TEST_P(HintsRun, AClearedLevelSaysSoForAboutASecondOnlyWithHints) {
  ASSERT_NO_FATAL_FAILURE(ClearLevel1());
  // Left of the words, on the band, where the new board would show a block.
  const Colour beside = At(Display(), 58, 102);
  EXPECT_EQ(beside == 0, GetParam().hints) << beside;
  // The words, beside the two pixels of the cursor's frame in that row.
  EXPECT_EQ(CountInRow(Display(), kMessageY, kWhite) > 2, GetParam().hints);
  const uint32_t presented = machine->FramesPresented();
  Play("wait 70\n");
  // Gone again, and the frame without it was shown.
  EXPECT_NE(At(Display(), 58, 102), 0);
  EXPECT_EQ(Game()->ClearedFrames(), 0);
  EXPECT_EQ(machine->FramesPresented() > presented, GetParam().hints);
}

// Back while "Level cleared" stands opens the pause menu over the new board alone, as it would
// once the message has gone, and the level goes on from there the same.
TEST_P(HintsRun, ThePauseMenuOverAJustClearedLevelLeavesNoMessageBehind) {
  std::vector<std::vector<uint16_t>> pictures;
  const auto pausedAndBack = [this, &pictures](const char* wait) {
    ASSERT_NO_FATAL_FAILURE(ClearLevel1());
    Play(std::string(wait) + "key Back\nwait 1\n");
    pictures.push_back(Display());
    Play("key Back\nwait 1\nkey Action\nwait 30\n");
    pictures.push_back(Display());
  };
  pausedAndBack("wait 70\n");
  pausedAndBack("wait 1\n");
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_EQ(pictures[2], pictures[0]) << "the paused pictures differ";
  EXPECT_EQ(pictures[3], pictures[1]) << "the level went on differently";
}

TEST_P(HintsRun, ThePauseMenuStandsOnADarkBandOnlyWithHints) {
  NewGame(GetParam().aids);
  Play("key Back\nwait 1\n");
  ASSERT_TRUE(Game()->Paused());
  // Left of the widest item, between its lines: a dimmed block, or the band.
  EXPECT_EQ(At(Display(), 58, 91) == 0, GetParam().hints);
  EXPECT_EQ(At(Display(), 58, 126) == 0, GetParam().hints);
  EXPECT_GT(CountInRow(Display(), 80, testing::kRed), 0);
  for (const int32_t y : {94, 108, 122}) EXPECT_GT(CountInRow(Display(), y, kWhite), 0) << y;
}

INSTANTIATE_TEST_SUITE_P(Aids, HintsRun,
                         ::testing::Values(HintCase{"Default", "", true},
                                           HintCase{"On", "hints=on\n", true},
                                           HintCase{"Off", "hints=off\n", false}),
                         [](const ::testing::TestParamInfo<HintCase>& run) {
                           return std::string(run.param.name);
                         });

TEST_F(AidsRun, TheCursorFrameIsTwoPixelsWideOnSmallBlocksOnlyWithHints) {
  struct Case {
    uint8_t difficulty;
    const char* aids;
    bool wide;
  };
  // Blocks of 14, 12 and 8 pixels; the cursor stands on the middle column.
  const Case cases[] = {{7, "", false},           {8, "", true},  {10, "", true},
                        {8, "hints=off\n", false}, {10, "hints=off\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.difficulty) + " " + c.aids);
    NewGame(c.aids, c.difficulty);
    const Board& board = Game()->GetBoard();
    const int32_t x = board.ColumnX(board.cursorColumn);
    const int32_t y = board.RowY(board.cursorRow);
    EXPECT_EQ(At(Display(), x + 1, y + 1), kWhite);
    EXPECT_EQ(At(Display(), x + 2, y + 2) == kWhite, c.wide);
    EXPECT_EQ(At(Display(), x + board.blockSize - 2, y + board.blockSize - 2) == kWhite, c.wide);
  }
}

TEST_F(AidsRun, ThePreviewShowsThePointsTheGroupThenScores) {
  NewGame("group_preview=on\n");
  for (int removal = 0; removal < 4; ++removal) {
    SCOPED_TRACE(removal);
    int32_t size = 0;
    const Board& board = Game()->GetBoard();
    const int32_t index = FirstGroup(board, size);
    ASSERT_GE(index, 0);
    const int32_t column = index % board.columns;
    const int32_t row = index / board.columns;
    Play(WalkTo(board, column, row) + "wait 1\n");
    const int32_t before = Game()->GetBoard().levelScore;
    const int64_t points = Board::GroupPoints(size, Game()->GetBoard().colours);
    EXPECT_EQ(Game()->PreviewPoints(), points);

    // The points in the level score's place, in their own colour; the rest of the line in white.
    char field[24];
    std::snprintf(field, sizeof field, "%.4lld", static_cast<long long>(points));
    const std::string coloured = ReadScoreLine(Display(), kPreviewColour);
    EXPECT_EQ(coloured.substr(11, 4), field) << coloured;
    EXPECT_EQ(ReadScoreLine(Display()).substr(11, 4), "    ");
    // The group's outline: the top edge of the cell the cursor is on, where no member is above.
    int32_t top = row;
    std::array<bool, Board::maxCells> group{};
    Game()->GetBoard().FindGroup(column, row, group);
    while (top > 0 && group[static_cast<size_t>((top - 1) * board.columns + column)]) --top;
    EXPECT_EQ(At(Display(), board.ColumnX(column) + 16, board.RowY(top)), kWhite);

    Play("key Action\n");
    WaitForRest();
    if (Game()->Stopped() || Game()->LevelIndex() != 1) break;
    EXPECT_EQ(Game()->GetBoard().levelScore - before, points);
  }
}

TEST_F(AidsRun, ThePreviewShowsNothingOnALoneBlock) {
  ASSERT_TRUE(SaveGame(SavePath().string(), GameProgress{1, 1, 0, 100, 0}, BottomRow("0100")));
  WriteAids("group_preview=on\n");
  Open(ScreenId::ResumeGame);
  Play("wait 3\n");
  EXPECT_EQ(Game()->PreviewPoints(), -1);
  EXPECT_EQ(ReadScoreLine(Display()), "0000100    0000    01    01");
  // Two blocks of colour 0 in a level of three colours: 3 + 3 points.
  Play("key Right\nkey Right\nwait 1\n");
  EXPECT_EQ(Game()->PreviewPoints(), 6);
  EXPECT_EQ(ReadScoreLine(Display(), kPreviewColour), "           0006            ");
  Play("key Right\nkey Right\nwait 1\n");
  EXPECT_EQ(Game()->PreviewPoints(), -1);
  EXPECT_EQ(ReadScoreLine(Display()), "0000100    0000    01    01");
}

TEST_F(AidsRun, WithoutThePreviewTheScoreLineKeepsTheLevelScore) {
  NewGame(kAllOff);
  int32_t size = 0;
  const Board& board = Game()->GetBoard();
  const int32_t index = FirstGroup(board, size);
  ASSERT_GE(index, 0);
  Play(WalkTo(board, index % board.columns, index / board.columns) + "wait 1\n");
  EXPECT_EQ(Game()->PreviewPoints(), -1);
  EXPECT_EQ(ReadScoreLine(Display()), "0000000    0000    01    01");
  for (int32_t y = 0; y < testing::kHeight; ++y)
    ASSERT_EQ(CountInRow(Display(), y, kPreviewColour), 0) << y;
}

TEST_F(AidsRun, UndoTakesBackEveryRemovalExactlyAndMarksTheGame) {
  for (const int removals : {1, 3}) {
    SCOPED_TRACE(removals);
    NewGame("undo=on\n");
    std::vector<Bytes> before;
    for (int i = 0; i < removals; ++i) TakeFirstGroup(before);
    ASSERT_EQ(Game()->LevelIndex(), 1);
    EXPECT_FALSE(Game()->Assisted());
    for (int i = removals - 1; i >= 0; --i) {
      Play("key Undo\nwait 1\n");
      EXPECT_EQ(BoardBytes(Game()->GetBoard()), before[static_cast<size_t>(i)]) << i;
      // The picture is the board's as it stood, score line and all.
      Board shown;
      GameProgress ignored;
      const Bytes& bytes = before[static_cast<size_t>(i)];
      ASSERT_TRUE(DecodeSavedGame(bytes.data(), bytes.size(), ignored, shown));
      char line[40];
      std::snprintf(line, sizeof line, "0000000    %.4d    01    01", shown.levelScore);
      EXPECT_EQ(ReadScoreLine(Display()), line);
    }
    EXPECT_TRUE(Game()->Assisted());
    // Nothing more to take back.
    Play("key Undo\nwait 1\n");
    EXPECT_EQ(BoardBytes(Game()->GetBoard()), before.front());
  }
}

TEST_F(AidsRun, WithoutUndoTheKeyIsNoKey) {
  NewGame(kAllOff);
  std::vector<Bytes> before;
  TakeFirstGroup(before);
  const Bytes after = BoardBytes(Game()->GetBoard());
  const uint32_t presented = machine->FramesPresented();
  Play("key Undo\nwait 5\n");
  EXPECT_EQ(BoardBytes(Game()->GetBoard()), after);
  EXPECT_EQ(machine->FramesPresented(), presented);
  EXPECT_FALSE(Game()->Assisted());
  EXPECT_TRUE(Game()->History().Empty());
  // Not even the "any key" of a lost level.
  ASSERT_TRUE(SaveGame(SavePath().string(), GameProgress{1, 1, 0, 100, 0}, BottomRow("00121")));
  Open(ScreenId::ResumeGame);
  Play("wait 3\nkey Action\nwait 100\nkey Undo\nwait 2\n");
  EXPECT_TRUE(Game()->Stopped());
}

TEST_F(AidsRun, UndoTakesALostLevelBack) {
  const Board board = BottomRow("00121");
  ASSERT_TRUE(SaveGame(SavePath().string(), GameProgress{1, 1, 0, 100, 0}, board));
  WriteAids("undo=on\n");
  Open(ScreenId::ResumeGame);
  Play("wait 3\nkey Action\nwait 100\n");
  ASSERT_TRUE(Game()->Stopped());
  Play("key Undo\nwait 1\n");
  EXPECT_FALSE(Game()->Stopped());
  EXPECT_EQ(BoardBytes(Game()->GetBoard()), BoardBytes(board));
  EXPECT_EQ(ReadScoreLine(Display()), "0000100    0000    01    01");
}

TEST_F(AidsRun, TheRemovalsToTakeBackAndTheMarkSurviveSaveAndResume) {
  NewGame("undo=on\n");
  std::vector<Bytes> before;
  TakeFirstGroup(before);
  TakeFirstGroup(before);
  ASSERT_EQ(Game()->LevelIndex(), 1);
  Play("key Back\nkey Action\nwait 10\n");
  ASSERT_EQ(reached.back(), ScreenId::MainMenu);
  // The save, then the two boards to go back to; nothing was taken back yet.
  const Bytes saved = ReadFileBytes(SavePath());
  EXPECT_EQ(saved.size(), 228u + 2u * (7u + 7u * 30u));
  EXPECT_EQ(saved[2], 0);

  Open(ScreenId::ResumeGame);
  Play("wait 3\nkey Undo\nwait 1\n");
  EXPECT_EQ(BoardBytes(Game()->GetBoard()), before[1]);
  Play("key Undo\nwait 1\n");
  EXPECT_EQ(BoardBytes(Game()->GetBoard()), before[0]);
  EXPECT_TRUE(Game()->Assisted());

  // Saved again: marked, with nothing left to take back, and marked still when resumed.
  Play("key Back\nkey Action\nwait 10\n");
  const Bytes marked = ReadFileBytes(SavePath());
  EXPECT_EQ(marked.size(), 228u);
  EXPECT_EQ(marked[2], kAssistedGame);
  Open(ScreenId::ResumeGame);
  Play("wait 3\n");
  EXPECT_TRUE(Game()->Assisted());
  EXPECT_TRUE(Game()->History().Empty());

  // Its score enters the table, but is not to be sent.
  std::vector<Bytes> ignored;
  TakeFirstGroup(ignored);
  Play("key 1\nwait 2\nkey Back\nkey Down\nkey Action\nwait 10\n");
  ASSERT_EQ(reached.back(), ScreenId::Highscores);
  EXPECT_EQ(app->highscores.newEntryIndex, 0);
  EXPECT_TRUE(app->highscores.newEntryAssisted);
  EXPECT_FALSE(app->highscores.SubmitPending());
}

TEST_F(AidsRun, AGameWithoutUndoIsOfferedForSubmission) {
  ASSERT_TRUE(SaveGame(SavePath().string(), GameProgress{1, 1, 0, 300, 0}, BottomRow("00121")));
  WriteAids("undo=on\n");
  Open(ScreenId::ResumeGame);
  Play("wait 3\nkey Back\nkey Down\nkey Action\nwait 10\n");
  ASSERT_EQ(reached.back(), ScreenId::Highscores);
  EXPECT_FALSE(app->highscores.newEntryAssisted);
  EXPECT_TRUE(app->highscores.SubmitPending());
}

}  // namespace
}  // namespace zintaro
