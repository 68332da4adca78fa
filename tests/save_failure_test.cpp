// Tests of what the player is told when the game's files cannot be written: the pause menu, the
// options and the highscores each say so on the screen and once on the machine's problem line,
// stay where they are, and let the player go on; and what they hold when the window closes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "menu_harness.h"
#include "screens/game_screen.h"
#include "screens/highscores_screen.h"
#include "screens/options_screen.h"
#include "store/highscore_table.h"
#include "store/settings.h"

namespace zintaro {
namespace {

using testing::kHighlightColour;
using testing::MenuHarness;

class SaveFailure : public ::testing::Test {
 protected:
  // The data folder is a plain file, so that no write into it can succeed, root or not.
  void SetUp() override {
    harness.WriteFile("blocked", {1});
    harness.Start(CreateScreen, harness.Path("blocked"));
  }

  // Whether `text` stands centred at `y` in `colour`.
  bool CentredAt(int32_t y, std::string_view text, Colour colour) const {
    const int32_t x = GameApp::kWidth / 2 - harness.font.TextLineWidth(text) / 2;
    return harness.TextAt(x, y, text, colour);
  }
  bool PanelSays(std::string_view text) const {
    return CentredAt(34 + (11 - harness.font.LineSpacing()) / 2, text, kHighlightColour);
  }
  const std::vector<std::string>& Problems() { return harness.Machine().Problems(); }
  // The one line a failed save of `what` to the data folder's `file` gives.
  std::vector<std::string> SaveProblem(std::string_view what, std::string_view file) const {
    return {"zintaro: could not save " + std::string(what) + " to " + harness.Path("blocked") +
            "/" + std::string(file)};
  }

  MenuHarness harness;
};

TEST_F(SaveFailure, SaveAndQuitThatFailsKeepsThePauseMenuOpenAndSaysSo) {
  auto* game = harness.Reach<GameScreen>(ScreenId::NewGame);
  ASSERT_NE(game, nullptr);
  harness.FramesUntilIdle();
  harness.Key(KeyCode::Back);
  harness.Key(KeyCode::Action);  // "SAVE AND QUIT"
  harness.Frame();
  EXPECT_FALSE(harness.App().SwitchPending()) << "a save that failed left as if it had worked";
  EXPECT_TRUE(game->Paused());
  EXPECT_TRUE(CentredAt(152, "Could not save the game", 0xFFFF));
  EXPECT_EQ(Problems(), SaveProblem("the game", "save.dat"));

  // The menu works on; closing it takes the message away, and the game goes on.
  harness.Key(KeyCode::Down);
  harness.Frame();
  EXPECT_TRUE(CentredAt(152, "Could not save the game", 0xFFFF));
  EXPECT_EQ(game->MenuSelection(), 1);
  harness.Key(KeyCode::Back);
  EXPECT_FALSE(game->Paused());
  EXPECT_FALSE(game->SaveFailed());
  harness.Key(KeyCode::Back);
  harness.Frame();
  EXPECT_FALSE(CentredAt(152, "Could not save the game", 0xFFFF));
  EXPECT_EQ(Problems().size(), 1u);
}

TEST_F(SaveFailure, QuitGameThatCannotMarkTheSaveUsedUpSaysSo) {
  ASSERT_NE(harness.Reach<GameScreen>(ScreenId::NewGame), nullptr);
  harness.FramesUntilIdle();
  harness.Key(KeyCode::Back);
  harness.Key(KeyCode::Down);
  harness.Key(KeyCode::Action);  // "QUIT GAME"
  EXPECT_TRUE(harness.App().SwitchPending());
  EXPECT_EQ(Problems(), SaveProblem("the end of the game", "save.dat"));
}

TEST_F(SaveFailure, OptionsThatCannotBeSavedSaySoAndDoneAgainLeaves) {
  auto* options = harness.Reach<OptionsScreen>(ScreenId::Options);
  ASSERT_NE(options, nullptr);
  harness.FramesUntilIdle();
  harness.Key(KeyCode::RightMenu);  // sound on
  harness.Key(KeyCode::LeftMenu);
  harness.FramesUntilIdle();
  EXPECT_FALSE(harness.App().SwitchPending());
  EXPECT_TRUE(PanelSays("Could not save the options"));
  EXPECT_EQ(Problems(), SaveProblem("the options", "settings.dat"));

  // Resetting the table fails too, and says so in the same place.
  harness.Key(KeyCode::Down);
  harness.Key(KeyCode::Down);
  harness.Key(KeyCode::RightMenu);
  harness.FramesUntilIdle();
  EXPECT_TRUE(PanelSays("Could not save the highscores"));
  EXPECT_EQ(Problems().size(), 2u);

  harness.Key(KeyCode::LeftMenu);
  EXPECT_TRUE(harness.App().SwitchPending());
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::MainMenu);
  harness.FinishSwitch<Screen>();
  EXPECT_EQ(Problems().size(), 2u) << "leaving tried the failed save again";
  EXPECT_EQ(harness.App().settings.sound, 1) << "the options are kept for the rest of the run";
}

TEST_F(SaveFailure, ATableThatCannotBeSavedSaysSoAndASoftKeyAgainLeaves) {
  harness.App().highscores.newEntryIndex = harness.App().highscores.Insert(500);
  auto* table = harness.Reach<HighscoresScreen>(ScreenId::Highscores);
  ASSERT_NE(table, nullptr);
  harness.FramesUntilIdle();
  harness.Key(KeyCode::Key2);  // "A"
  harness.Key(KeyCode::RightMenu);
  harness.FramesUntilIdle();
  EXPECT_FALSE(harness.App().SwitchPending());
  EXPECT_TRUE(PanelSays("Could not save the highscores"));
  EXPECT_EQ(Problems(), SaveProblem("the highscores", "highscores.dat"));
  EXPECT_EQ(testing::NameOf(harness.App().highscores.entries[0].name), "A");

  harness.Key(KeyCode::RightMenu);
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::OnlineScores);
  harness.FinishSwitch<Screen>();
  EXPECT_EQ(Problems().size(), 1u);
}

// Closing the window leaves a screen without its Leave, and so may a page left out of sight;
// what the screen holds is kept all the same.
class SaveUnseen : public ::testing::TestWithParam<bool> {
 protected:
  // The window closes, or the page is hidden.
  static void LeaveUnseen(MenuHarness& harness) {
    if (GetParam()) {
      harness.App().Close();
    } else {
      harness.App().Hidden();
    }
  }
};

TEST_P(SaveUnseen, TheOptionsAreKept) {
  MenuHarness harness;
  harness.Start();
  ASSERT_NE(harness.Reach<OptionsScreen>(ScreenId::Options), nullptr);
  harness.FramesUntilIdle();
  harness.Key(KeyCode::RightMenu);  // sound on
  LeaveUnseen(harness);
  Settings settings;
  settings.Load(harness.Path("settings.dat"));
  EXPECT_EQ(settings.sound, 1);
}

TEST_P(SaveUnseen, ANewEntryKeepsItsScoreAndTypedName) {
  MenuHarness harness;
  harness.Start();
  harness.App().highscores.newEntryIndex = harness.App().highscores.Insert(700);
  ASSERT_NE(harness.Reach<HighscoresScreen>(ScreenId::Highscores), nullptr);
  harness.FramesUntilIdle();
  harness.Key(KeyCode::Key2);
  harness.Key(KeyCode::Key2);  // "B"
  LeaveUnseen(harness);
  HighscoreTable table;
  table.Load(harness.Path("highscores.dat"));
  EXPECT_EQ(testing::NameOf(table.entries[0].name), "B");
  EXPECT_EQ(table.entries[0].score, 700);
  EXPECT_TRUE(harness.Machine().Problems().empty());
}

// Back in sight, the name is typed on and DONE stores the whole of it.
TEST(HiddenNewEntry, TakesTheNameTypedOnAfterwards) {
  MenuHarness harness;
  harness.Start();
  harness.App().highscores.newEntryIndex = harness.App().highscores.Insert(700);
  ASSERT_NE(harness.Reach<HighscoresScreen>(ScreenId::Highscores), nullptr);
  harness.FramesUntilIdle();
  harness.App().Typed('B');
  harness.App().Hidden();
  harness.App().Shown();
  harness.App().Typed('O');
  harness.Key(KeyCode::LeftMenu);
  harness.FinishSwitch<Screen>();
  HighscoreTable table;
  table.Load(harness.Path("highscores.dat"));
  EXPECT_EQ(testing::NameOf(table.entries[0].name), "BO");
  EXPECT_EQ(table.entries[1].score, 0);
}

INSTANTIATE_TEST_SUITE_P(WindowOrPage, SaveUnseen, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& closed) {
                           return std::string(closed.param ? "Closed" : "Hidden");
                         });

}  // namespace
}  // namespace zintaro
