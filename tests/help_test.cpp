// The help screen: the page appears, complete, once the frame is in place, and only Left Menu
// does anything.
#include <gtest/gtest.h>

#include <string>

#include "menu_harness.h"
#include "screens/help_screen.h"

namespace zintaro {
namespace {

using testing::kTextColour;
using testing::MenuHarness;
using testing::SpriteColour;

// Drives the help screen through a menu harness one frame at a time, looking at the pixels in its
// buffer and at the pending screen switch. Aids are set on the harness before the screen is
// reached, then frames are counted. Twenty-six of them pass without any text, the next one draws
// the whole page, and after that a frame reports nothing drawn until a key changes something.
constexpr int32_t kSlideInFrames = 26;

constexpr const char* kPage =
    "Clear the grid by selecting two or more\n"
    "blocks that are merged together.\n"
    "\n"
    "One colour of each block may be left to\n"
    "clear the level.\n"
    "\n"
    "In game text left to right\n"
    "  - Total Score\n"
    "  - Level Score\n"
    "  - Level\n"
    "  - Difficulty\n"
    "\n"
    "Arrows move, Enter takes, Esc pauses,\n";

// The Undo key is named only while the aid makes it work.
class HelpPage : public ::testing::TestWithParam<bool> {};

// Runs once with the Undo aid on and once with it off. The two pages differ only in their last
// line, which is joined to the shared text here.
TEST_P(HelpPage, IsDrawnCompleteInTheFirstFrameWithoutMovement) {
  const bool undo = GetParam();
  const std::string page = std::string(kPage) + (undo ? "1 skips, U undoes, F1 F2 soft keys."
                                                      : "1 skips, F1 F2 soft keys.");
  MenuHarness harness;
  harness.Start().aids.undo = undo;
  harness.Reach<HelpScreen>(ScreenId::Help);
  for (int32_t frame = 1; frame <= kSlideInFrames; ++frame) {
    ASSERT_TRUE(harness.Frame()) << frame;
    ASSERT_EQ(harness.CountColour(kTextColour), 0) << frame;
  }
  // Frame 27 must bring the whole text at once.
  ASSERT_TRUE(harness.Frame());
  EXPECT_TRUE(harness.TextAt(14, 60, page, kTextColour));
  EXPECT_TRUE(harness.TextAt(34, 208, "DONE", kTextColour));
  // The panel stands behind it, with one plate only.
  const auto& buffer = harness.Buffer();
  EXPECT_EQ(buffer.PixelAt(88, 19), SpriteColour(3));
  EXPECT_EQ(buffer.PixelAt(88, 52), SpriteColour(19));
  EXPECT_EQ(buffer.PixelAt(88, 148), SpriteColour(20));
  EXPECT_EQ(buffer.PixelAt(88, 196), SpriteColour(21));
  EXPECT_EQ(buffer.PixelAt(46, 214), SpriteColour(17));
  // The right-hand plate's place keeps colour 0, since this screen offers nothing on Right Menu.
  EXPECT_EQ(buffer.PixelAt(134, 214), 0);
  EXPECT_FALSE(harness.Frame());
}

std::string UndoName(const ::testing::TestParamInfo<bool>& undo) {
  return undo.param ? "UndoOn" : "UndoOff";
}

INSTANTIATE_TEST_SUITE_P(Undo, HelpPage, ::testing::Bool(), UndoName);

TEST(Help, KeysOtherThanLeftMenuNeitherRedrawNorLeave) {
  MenuHarness harness;
  harness.Reach<HelpScreen>(ScreenId::Help);
  // The slide and the one page frame are used up first, so a later true from Frame could only come
  // from a key.
  EXPECT_EQ(harness.FramesUntilIdle(), kSlideInFrames + 1);
  for (KeyCode key : {KeyCode::Back, KeyCode::Action, KeyCode::RightMenu, KeyCode::Up,
                      KeyCode::Key2}) {
    harness.Key(key);
    EXPECT_FALSE(harness.Frame()) << static_cast<int>(key);
    EXPECT_FALSE(harness.App().SwitchPending()) << static_cast<int>(key);
  }
  // The switch is pending straight after the key, with no frame in between.
  harness.Key(KeyCode::LeftMenu);
  EXPECT_TRUE(harness.App().SwitchPending());
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::MainMenu);
}

}  // namespace
}  // namespace zintaro
