// Scripted runs of the game with the desktop's mouse, typing, Escape, controller buttons and the
// window's close: each does what the keypad's keys do, and closing keeps a game in play.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/program.h"
#include "platform/headless/headless_platform.h"
#include "game/board.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/help_screen.h"
#include "screens/highscores_screen.h"
#include "screens/main_menu_screen.h"
#include "screens/online_scores_screen.h"
#include "screens/options_screen.h"
#include "shell/key_table.h"
#include "shell/script.h"
#include "store/highscore_table.h"
#include "store/saved_game.h"
#include "menu_harness.h"
#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// From the intro through the main menu's NEW GAME to a board at rest.
constexpr const char* kNewGame = "wait 5\nkey Action\nwait 40\nkey Action\nwait 40\n";
// A point on the board that holds a block of a group on the first board of seed 7.
constexpr const char* kBlock = "88 110";

// Runs the game on the headless machine in a game folder with the build's content.
class PointerPlay : public ::testing::Test {
 protected:
  PointerPlay() { LinkBuiltContent(folder.Path()); }

  // The last presented picture after `script`.
  std::vector<uint16_t> Play(const std::string& script) {
    std::vector<ScriptCommand> commands;
    ScriptError error;
    EXPECT_TRUE(ParseScript(script, commands, error)) << error.line << ": " << error.message;
    platform::HeadlessPlatform machine(folder.PathOf("zintaro"), 7);
    machine.SetScript(std::move(commands), "play");
    {
      GameApp app(machine);
      EXPECT_TRUE(app.Init());
      app.Run();
    }
    return machine.Display();
  }

  // The program itself on `script`: its exit code, with what it printed in `errors`.
  int Program(const std::string& script) {
    const std::string path = folder.PathOf("run.script");
    WriteFileBytes(path, Bytes(script.begin(), script.end()));
    const std::string home = folder.Path().string();
    const char* argv[] = {"zintaro", "--headless", "--home", home.c_str(),
                          "--seed",  "7",          "--script", path.c_str()};
    ::testing::internal::CaptureStderr();
    const int code = platform::RunProgram(8, argv);
    errors = ::testing::internal::GetCapturedStderr();
    return code;
  }

  static std::vector<uint16_t> ScoreStrip(const std::vector<uint16_t>& picture) {
    return {picture.begin(), picture.begin() + GameApp::kWidth * Board::topMargin};
  }

  const TestFolder folder;
  std::string errors;
};

TEST_F(PointerPlay, AClickOnABlockTakesItsGroupAsActionDoes) {
  const std::string game = kNewGame;
  const std::vector<uint16_t> pointed = Play(game + "move " + kBlock + "\nwait 30\n");
  const std::vector<uint16_t> action = Play(game + "move " + kBlock + "\nkey Action\nwait 30\n");
  const std::vector<uint16_t> clicked = Play(game + "click " + kBlock + "\nwait 30\n");
  EXPECT_EQ(clicked, action);
  EXPECT_NE(ScoreStrip(clicked), ScoreStrip(pointed));
  // Beside the grid there is no block: the click does nothing at all.
  EXPECT_EQ(Play(game + "move " + kBlock + "\nclick 175 219\nwait 30\n"), pointed);
}

TEST_F(PointerPlay, ThePointerMovesTheCursorOnlyWhenItMoves) {
  const std::string game = std::string(kNewGame) + "move " + kBlock + "\nkey Left\n";
  const std::vector<uint16_t> keyed = Play(game + "wait 2\n");
  EXPECT_NE(keyed, Play(std::string(kNewGame) + "move " + kBlock + "\nwait 2\n"));
  EXPECT_EQ(Play(game + "move " + kBlock + "\nwait 2\n"), keyed);
}

TEST_F(PointerPlay, EscapeOnTheOptionsReturnsToTheMainMenu) {
  const std::string options = "wait 5\nkey Action\nwait 40\nkey Down\nkey Down\nkey Action\nwait 40\n";
  const std::vector<uint16_t> done = Play(options + "key Left Menu\nwait 40\n");
  EXPECT_EQ(Play(options + "escape\nwait 40\n"), done);
  EXPECT_NE(Play(options + "wait 40\n"), done);
}

TEST_F(PointerPlay, TheMenusFollowThePointerAndAClickTakesTheRow) {
  // The options row of the main menu, then its difficulty row, clicked twice; the right plate
  // changes the row as CHANGE does, and a click beside the rows changes nothing.
  const std::string script =
      "wait 5\nclick 10 10\nwait 40\nclick 88 125\nwait 40\nclick 60 80\nclick 60 80\n"
      "click 134 214\nclick 2 2\nclick 42 214\nwait 40\n";
  ASSERT_EQ(Program(script), 0) << errors;
  Settings settings;
  settings.Load(folder.PathOf("settings.dat"));
  EXPECT_EQ(settings.startingDifficulty, 4);
}

TEST_F(PointerPlay, TypedLettersAndMultiTapMakeTheNameThatIsStored) {
  // A group taken, the level given up to bank it, and QUIT GAME from the pause menu; then a
  // name typed, the last letter by multi-tap, and DONE clicked on its plate.
  const std::string script = std::string(kNewGame) + "click " + kBlock +
                             "\nwait 40\nkey 1\nwait 3\nkey Back\nwait 1\nclick 88 96\nwait 40\n"
                             "type zo\nkey 3\nkey 3\nwait 40\nclick 42 214\nwait 30\n";
  ASSERT_EQ(Program(script), 0) << errors;
  HighscoreTable table;
  table.Load(folder.PathOf("highscores.dat"));
  EXPECT_EQ(testing::NameOf(table.entries[0].name), "ZOE");
  EXPECT_GT(table.entries[0].score, 0);
}

TEST_F(PointerPlay, ClosingTheWindowSavesTheGameAndTheNextStartResumesIt) {
  const std::vector<uint16_t> before = Play(std::string(kNewGame) + "key Down\nwait 2\nclose\n");
  ASSERT_TRUE(SavedGamePresent(folder.PathOf("save.dat")));
  // RESUME is offered: Down stops on it.
  const std::vector<uint16_t> resumed = Play("wait 5\nkey Action\nwait 40\nkey Down\nkey Action\n"
                                             "wait 40\n");
  EXPECT_EQ(resumed, before);
}

TEST_F(PointerPlay, ClosingDuringARemovalSavesTheStageAsThePauseMenuWould) {
  const std::string removing = std::string(kNewGame) + "click " + kBlock + "\nwait 3\n";
  Play(removing + "key Back\nkey Action\nwait 20\n");
  const Bytes paused = folder.Read("save.dat");
  Play(removing + "close\n");
  const Bytes closed = folder.Read("save.dat");
  EXPECT_EQ(closed, paused);
  GameProgress progress;
  Board board;
  ASSERT_TRUE(DecodeSavedGame(closed.data(), closed.size(), progress, board));
  EXPECT_NE(progress.phase, 0);
}

TEST_F(PointerPlay, ASaveThatFailsOnCloseIsReported) {
  fs::create_directory(folder.Path() / "save.dat");
  EXPECT_EQ(Program(std::string(kNewGame) + "close\n"), 0);
  EXPECT_EQ(errors, "zintaro: could not save the game to " + folder.PathOf("save.dat") + "\n");
}

TEST_F(PointerPlay, TheControllerPlaysTheGame) {
  // Start opens the pause menu in the game, as Back does; A takes the group as Action does.
  const std::string game = kNewGame;
  EXPECT_EQ(Play(game + "pad start\nwait 2\n"), Play(game + "key Back\nwait 2\n"));
  EXPECT_EQ(Play(game + "pad dpleft\npad a\nwait 30\n"),
            Play(game + "key Left\nkey Action\nwait 30\n"));
}

// What Escape and a controller's Start stand for on each screen.
TEST(DesktopKeysOnScreens, EscapeLeavesOnlyWhereBackDoesNothing) {
  struct Case {
    ScreenId screen;
    bool newEntry;
    KeyCode escape;
    KeyCode start;
  };
  const Case cases[] = {
      {ScreenId::MainMenu, false, KeyCode::Back, KeyCode::Action},
      {ScreenId::NewGame, false, KeyCode::Back, KeyCode::Back},
      {ScreenId::Options, false, KeyCode::LeftMenu, KeyCode::Action},
      {ScreenId::Help, false, KeyCode::LeftMenu, KeyCode::Action},
      {ScreenId::Highscores, false, KeyCode::LeftMenu, KeyCode::Action},
      {ScreenId::Highscores, true, KeyCode::Back, KeyCode::Action},
      {ScreenId::OnlineScores, false, KeyCode::LeftMenu, KeyCode::Action},
  };
  for (const Case& c : cases) {
    testing::MenuHarness harness;
    harness.Start();
    if (c.newEntry) harness.App().highscores.newEntryIndex = 0;
    harness.Reach<Screen>(c.screen);
    EXPECT_EQ(harness.App().ContextKey(kEscapeVirtualKey), c.escape)
        << static_cast<int>(c.screen);
    EXPECT_EQ(harness.App().ContextKey(kStartVirtualKey), c.start) << static_cast<int>(c.screen);
  }
}

}  // namespace
}  // namespace zintaro
