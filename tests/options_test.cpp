// The options screen: what the right soft key changes on each row, what is drawn, and which file
// is written when.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu_harness.h"
#include "screens/options_screen.h"
#include "store/highscore_table.h"
#include "store/player_aids.h"
#include "store/settings.h"

namespace zintaro {
namespace {

using testing::kHighlightColour;
using testing::kTextColour;
using testing::MenuHarness;

// The panel frame's header piece coming in from the left is the last to arrive.
constexpr int32_t kSlideInFrames = 26;

// Brings the screen up and runs it until it has nothing more to draw, so that a test's next key
// press is the sole cause of the next frame. The expectations here don't stop the test, so a
// failure is reported and the caller still runs on.
OptionsScreen* EnterOptions(MenuHarness& harness) {
  auto* options = harness.Reach<OptionsScreen>(ScreenId::Options);
  EXPECT_NE(options, nullptr);
  // 26 frames of sliding and one more that draws the rows make 27; the picture test below checks
  // the same split frame by frame.
  EXPECT_EQ(harness.FramesUntilIdle(), kSlideInFrames + 1);
  return options;
}

// Follows the selection through one full walk of the seven rows, with a frame drawn after each
// group of key presses.
TEST(Options, TheFinishedPictureShowsEveryRowWithTheSelectedOneInRed) {
  MenuHarness harness;
  harness.Start().settings.sound = 1;
  harness.App().settings.startingDifficulty = 4;
  harness.Reach<OptionsScreen>(ScreenId::Options);
  // While the frame slides in, no pixel may have either text colour, so the rows can't show early
  // or on a half-built panel. The rows come with the 27th frame.
  for (int32_t frame = 1; frame <= kSlideInFrames; ++frame) {
    ASSERT_TRUE(harness.Frame());
    ASSERT_EQ(harness.CountColour(kTextColour) + harness.CountColour(kHighlightColour), 0) << frame;
  }
  ASSERT_TRUE(harness.Frame());
  EXPECT_TRUE(harness.TextAt(16, 64, "Sound", kHighlightColour));
  EXPECT_TRUE(harness.TextAt(121, 64, "On", kHighlightColour));
  EXPECT_TRUE(harness.TextAt(16, 80, "Starting Difficulty", kTextColour));
  EXPECT_TRUE(harness.TextAt(121, 80, "4", kTextColour));
  EXPECT_TRUE(harness.TextAt(16, 96, "Reset Highscores", kTextColour));
  // The aids, with their defaults: only the hints are on.
  EXPECT_TRUE(harness.TextAt(16, 112, "Hints", kTextColour));
  EXPECT_TRUE(harness.TextAt(121, 112, "On", kTextColour));
  EXPECT_TRUE(harness.TextAt(16, 128, "Group Preview", kTextColour));
  EXPECT_TRUE(harness.TextAt(121, 128, "Off", kTextColour));
  EXPECT_TRUE(harness.TextAt(16, 144, "Block Symbols", kTextColour));
  EXPECT_TRUE(harness.TextAt(121, 144, "Off", kTextColour));
  EXPECT_TRUE(harness.TextAt(16, 160, "Undo", kTextColour));
  EXPECT_TRUE(harness.TextAt(121, 160, "Off", kTextColour));
  EXPECT_TRUE(harness.TextAt(34, 208, "DONE", kTextColour));
  EXPECT_TRUE(harness.TextAt(120, 208, "CHANGE", kTextColour));
  // A false result means there was nothing to redraw: the finished picture stands until a key is
  // pressed.
  EXPECT_FALSE(harness.Frame());

  // Up from the first row wraps to the last, the undo.
  harness.Key(KeyCode::Up);
  ASSERT_TRUE(harness.Frame());
  EXPECT_TRUE(harness.TextAt(16, 64, "Sound", kTextColour));
  EXPECT_TRUE(harness.TextAt(16, 160, "Undo", kHighlightColour));
  EXPECT_TRUE(harness.TextAt(120, 208, "CHANGE", kTextColour));
  // The reset's soft key reads RESET.
  harness.Key(KeyCode::Up);
  // Counting rows from 0, the undo is row 6, so the four presses go to 5, 4, 3 and 2, the reset.
  // No frame runs between them, so the selection has to move with each key and not with the
  // drawing.
  harness.Key(KeyCode::Up);
  harness.Key(KeyCode::Up);
  harness.Key(KeyCode::Up);
  ASSERT_TRUE(harness.Frame());
  EXPECT_TRUE(harness.TextAt(16, 96, "Reset Highscores", kHighlightColour));
  EXPECT_TRUE(harness.TextAt(120, 208, "RESET", kTextColour));
  // Down from the last row wraps to the first.
  for (int row = 2; row < 7; ++row) harness.Key(KeyCode::Down);
  // From row 2 the five presses go to 3, 4, 5, 6 and then 0.
  ASSERT_TRUE(harness.Frame());
  EXPECT_TRUE(harness.TextAt(16, 64, "Sound", kHighlightColour));
}

TEST(Options, DifficultyStepsFromOneToNineAndBack) {
  MenuHarness harness;
  EnterOptions(harness);
  harness.Key(KeyCode::Down);
  // Uses up the redraw that Down caused, so the frames asserted in the loop answer to the right
  // soft key.
  harness.Frame();
  // The difficulty starts at 1, so the first press gives 2. The ninth press goes from 9 to 1, not
  // to 0 or 10, and the tenth shows that stepping goes on as before.
  for (int expected : {2, 3, 4, 5, 6, 7, 8, 9, 1, 2}) {
    harness.Key(KeyCode::RightMenu);
    ASSERT_TRUE(harness.Frame());
    EXPECT_EQ(harness.App().settings.startingDifficulty, expected);
    EXPECT_TRUE(harness.TextAt(121, 80, std::to_string(expected), kHighlightColour)) << expected;
  }
}

TEST(Options, SoundTogglesBetweenOnAndOff) {
  MenuHarness harness;
  EnterOptions(harness);
  // Sound is off by default, so the first press turns it on.
  for (int expected : {1, 0, 1}) {
    harness.Key(KeyCode::RightMenu);
    ASSERT_TRUE(harness.Frame());
    EXPECT_EQ(harness.App().settings.sound, expected);
    EXPECT_TRUE(harness.TextAt(121, 64, expected != 0 ? "On" : "Off", kHighlightColour));
  }
}

TEST(Options, OtherKeysOnlyRedraw) {
  MenuHarness harness;
  EnterOptions(harness);
  const Settings before = harness.App().settings;
  for (KeyCode key : {KeyCode::Action, KeyCode::Back, KeyCode::Key5, KeyCode::Star}) {
    harness.Key(key);
    // Each key costs exactly one redraw, after which the screen is idle again.
    EXPECT_TRUE(harness.Frame());
    EXPECT_FALSE(harness.Frame());
  }
  EXPECT_FALSE(harness.App().SwitchPending());
  // Comparing the bytes covers whatever the settings file would hold, not just the rows on this
  // screen.
  EXPECT_EQ(harness.App().settings.ToBytes(), before.ToBytes());
}

TEST(Options, SettingsReachTheirFileWhenTheScreenIsLeft) {
  MenuHarness harness;
  EnterOptions(harness);
  harness.Key(KeyCode::RightMenu);  // sound on
  harness.Key(KeyCode::Down);
  harness.Key(KeyCode::RightMenu);  // difficulty 2
  // Until the screen is left, the changes live only in the application's settings.
  EXPECT_FALSE(std::filesystem::exists(harness.Path("settings.dat")));
  harness.Key(KeyCode::LeftMenu);
  // The left soft key only asks for the switch; FinishSwitch then carries it out, and the file is
  // checked after that.
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::MainMenu);
  harness.FinishSwitch<Screen>();

  Settings stored;
  // A value the screen never sets, so reading back 1 proves that Load took it from the file.
  stored.sound = 9;
  stored.Load(harness.Path("settings.dat"));
  EXPECT_EQ(stored.sound, 1);
  EXPECT_EQ(stored.startingDifficulty, 2);
}

TEST(Options, SettingsAreWrittenAlsoWhenNothingChanged) {
  MenuHarness harness;
  EnterOptions(harness);
  harness.Key(KeyCode::LeftMenu);
  harness.FinishSwitch<Screen>();
  // file_size throws when the file is missing, so this also fails if nothing was written.
  EXPECT_EQ(std::filesystem::file_size(harness.Path("settings.dat")), Settings::kFileSize);
}

TEST(Options, EachAidSwitchesOnItsRowAndReachesItsFileOnLeaving) {
  struct Row {
    int32_t y;
    // A pointer to member lets one loop read a different flag for each row.
    bool PlayerAids::*aid;
  };
  // Must stay in the order of the screen, because the loop goes down one row for each entry.
  const Row rows[] = {{112, &PlayerAids::hints},
                      {128, &PlayerAids::groupPreview},
                      {144, &PlayerAids::blockSymbols},
                      {160, &PlayerAids::undo}};
  MenuHarness harness;
  EnterOptions(harness);
  // Past the difficulty and the reset to the hints, the first of the aids.
  for (int down = 0; down < 3; ++down) harness.Key(KeyCode::Down);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    const bool before = harness.App().aids.*row.aid;
    harness.Key(KeyCode::RightMenu);
    ASSERT_TRUE(harness.Frame());
    EXPECT_EQ(harness.App().aids.*row.aid, !before);
    EXPECT_TRUE(harness.TextAt(121, row.y, before ? "Off" : "On", kHighlightColour));
    EXPECT_TRUE(harness.TextAt(120, 208, "CHANGE", kTextColour));
    harness.Key(KeyCode::Down);
  }
  EXPECT_FALSE(std::filesystem::exists(harness.Path("aids.txt")));
  harness.Key(KeyCode::LeftMenu);
  harness.FinishSwitch<Screen>();
  // settings.dat stays as it was, 13 bytes; the aids have their own file.
  EXPECT_EQ(std::filesystem::file_size(harness.Path("settings.dat")), Settings::kFileSize);
  PlayerAids kept;
  kept.Load(harness.Path("aids.txt"));
  // Every aid now differs from its default, so a Load that read nothing would fail all four
  // checks.
  EXPECT_FALSE(kept.hints);
  EXPECT_TRUE(kept.groupPreview);
  EXPECT_TRUE(kept.blockSymbols);
  EXPECT_TRUE(kept.undo);
}

TEST(Options, ResetWritesTheDefaultTableAtOnce) {
  MenuHarness harness;
  HighscoreTable& table = harness.Start().highscores;
  table.Insert(500);
  table.Insert(300);
  // Naming the entry also makes KEEP the last name given, which the reset has to leave alone.
  table.SetName(0, "KEEP");
  EnterOptions(harness);
  harness.Key(KeyCode::Down);
  harness.Key(KeyCode::Down);
  harness.Key(KeyCode::RightMenu);
  // The reset leaves the screen open, so the file read below was written by the key press itself.
  EXPECT_FALSE(harness.App().SwitchPending());

  HighscoreTable stored;
  // Gives the table a score other than 0, so the zeros checked below must come from the file.
  stored.Insert(77);
  stored.Load(harness.Path("highscores.dat"));
  for (const HighscoreEntry& entry : stored.entries) {
    EXPECT_EQ(testing::NameOf(entry.name), "AAAAAAAAAAAAAAA");
    EXPECT_EQ(entry.score, 0);
  }
  // The last name given still offers itself for the next entry.
  EXPECT_EQ(testing::NameOf(stored.lastName), "KEEP");
}

}  // namespace
}  // namespace zintaro
