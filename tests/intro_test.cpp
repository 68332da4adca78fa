// The intro: the animation played frame by frame from (W/2, W/2), then the main menu; a key skips.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/animation.h"
#include "menu_harness.h"
#include "screens/intro_screen.h"
#include "screens/main_menu_screen.h"

namespace zintaro {
namespace {

using testing::MenuHarness;

constexpr Colour kFirst = 0x001F;
constexpr Colour kSecond = 0x07E0;

AnimCommand Command(int32_t type, int16_t param, int16_t x = 0, int16_t y = 0) {
  AnimCommand command;
  command.type = type;
  command.param = param;
  command.x = x;
  command.y = y;
  return command;
}

// Two 20 × 20 frames of plain colour, and sequence 0 of the animation as given.
void PlaceIntro(MenuHarness& harness, const std::vector<AnimCommand>& script) {
  SpriteSheet sheet;
  sheet.AddImage(Image(20, 20, std::vector<Colour>(400, kFirst)));
  sheet.AddImage(Image(20, 20, std::vector<Colour>(400, kSecond)));
  ASSERT_TRUE(sheet.Save(harness.Path("Game_Sprite/intro.spr")));
  Animation animation;
  animation.AddSequence(AnimSequence(script));
  ASSERT_TRUE(animation.Save(harness.Path("Game_Animation/intro.ani")));
}

TEST(Intro, PlaysItsFramesThenHandsOverToTheMenu) {
  MenuHarness harness;
  PlaceIntro(harness, {Command(AnimCommand::ShowFrame, 0, -10, 5), Command(AnimCommand::Emit, 7),
                       Command(AnimCommand::ShowFrame, 1), Command(AnimCommand::ShowFrame, 5)});
  harness.Start();
  harness.Frame();  // the first frame switches to the intro at once: the buffer is black
  ASSERT_NE(dynamic_cast<IntroScreen*>(harness.App().CurrentScreen()), nullptr);
  const Surface& buffer = harness.Buffer();

  // The first frame draws the first picture, anchored at (88 - 10, 88 + 5), not the centre.
  EXPECT_TRUE(harness.Frame());
  EXPECT_EQ(buffer.PixelAt(78, 93), kFirst);
  EXPECT_EQ(buffer.PixelAt(77, 93), 0);
  EXPECT_EQ(buffer.PixelAt(97, 112), kFirst);
  EXPECT_EQ(buffer.PixelAt(98, 113), 0);
  // It holds for the frame of the event, which keeps the intro running.
  EXPECT_TRUE(harness.Frame());
  EXPECT_FALSE(harness.App().SwitchPending());
  EXPECT_TRUE(harness.Frame());
  // The second picture is drawn over the first, which is not cleared away.
  EXPECT_TRUE(harness.Frame());
  EXPECT_EQ(buffer.PixelAt(88, 88), kSecond);
  EXPECT_EQ(buffer.PixelAt(80, 100), kFirst);
  // A picture the sheet does not hold draws nothing, and the step past the last command leads on.
  EXPECT_FALSE(harness.App().SwitchPending());
  EXPECT_FALSE(harness.Frame());
  EXPECT_EQ(buffer.PixelAt(88, 88), kSecond);
  EXPECT_TRUE(harness.App().SwitchPending());
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::MainMenu);
  EXPECT_NE(harness.FinishSwitch<MainMenuScreen>(), nullptr);
}

TEST(Intro, AnyKeySkipsToTheMenu) {
  for (KeyCode key : {KeyCode::Action, KeyCode::Key5, KeyCode::Back, KeyCode::LeftMenu}) {
    MenuHarness harness;
    PlaceIntro(harness, std::vector<AnimCommand>(40, Command(AnimCommand::ShowFrame, 0)));
    harness.Start();
    harness.Frame();
    harness.Frame();
    harness.Key(key);
    EXPECT_TRUE(harness.App().SwitchPending()) << static_cast<int>(key);
    EXPECT_NE(harness.FinishSwitch<MainMenuScreen>(), nullptr) << static_cast<int>(key);
  }
}

TEST(Intro, WithoutAnAnimationNothingHappensUntilAKey) {
  MenuHarness harness;
  harness.Start();
  harness.Frame();
  ASSERT_NE(dynamic_cast<IntroScreen*>(harness.App().CurrentScreen()), nullptr);
  for (int32_t frame = 0; frame < 50; ++frame) ASSERT_FALSE(harness.Frame());
  EXPECT_FALSE(harness.App().SwitchPending());
  harness.Key(KeyCode::Down);
  EXPECT_NE(harness.FinishSwitch<MainMenuScreen>(), nullptr);
}

TEST(Intro, AnEmptySequenceEndsAfterTheFirstFrame) {
  MenuHarness harness;
  PlaceIntro(harness, {});
  harness.Start();
  harness.Frame();
  EXPECT_FALSE(harness.Frame());
  EXPECT_TRUE(harness.App().SwitchPending());
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::MainMenu);
}

}  // namespace
}  // namespace zintaro
