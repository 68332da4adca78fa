// The main menu: the selection that skips a resume with nothing to resume, the switches, the
// slide-in with its markers, and an idle menu that neither draws nor presents.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "menu_harness.h"
#include "screens/main_menu_screen.h"
#include "shell/script.h"

namespace zintaro {
namespace {

using testing::MenuHarness;
using testing::SpriteColour;
using testing::TestApp;

constexpr uint32_t kMarker = 15;
constexpr int32_t kSlideInFrames = 22;

int32_t RowY(int32_t row) { return 67 + 29 * row; }

// A colour as the menu dims the resume label when there is nothing to resume.
Colour Dimmed(Colour colour) {
  Surface one(1, 1);
  one.Clear(colour);
  one.Darken(96, true, true, true);
  return one.PixelAt(0, 0);
}

// Writes a save.dat of `size` bytes, or none for a negative size.
void PlaceSave(MenuHarness& harness, int size) {
  if (size >= 0) harness.WriteFile("save.dat", std::vector<uint8_t>(static_cast<size_t>(size), 7));
}

struct SaveCase {
  int saveSize;  // -1: no file
  bool present;
};

class MenuSaveSize : public ::testing::TestWithParam<SaveCase> {};

TEST_P(MenuSaveSize, OnlyAFileOfMoreThanTwoBytesIsASave) {
  MenuHarness harness;
  PlaceSave(harness, GetParam().saveSize);
  auto* menu = harness.Reach<MainMenuScreen>(ScreenId::MainMenu);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->SavedGamePresent(), GetParam().present);
  // The file is looked at without being cut, and one that was missing is left behind empty.
  ASSERT_TRUE(std::filesystem::exists(harness.Path("save.dat")));
  EXPECT_EQ(std::filesystem::file_size(harness.Path("save.dat")),
            static_cast<uintmax_t>(std::max(GetParam().saveSize, 0)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuSaveSize,
                         ::testing::Values(SaveCase{-1, false}, SaveCase{0, false},
                                           SaveCase{1, false}, SaveCase{2, false},
                                           SaveCase{3, true}, SaveCase{200, true}));

struct DimCase {
  int saveSize;
  const char* aids;
  bool dimmed;
};

class ResumeLabel : public ::testing::TestWithParam<DimCase> {};

TEST_P(ResumeLabel, IsDimmedOnlyWithNothingToResumeAndTheHintsOn) {
  MenuHarness harness;
  // The stand-in labels are too dark to dim; the resume label here is white.
  constexpr Colour kLabel = 0xFFFF;
  SpriteSheet sheet;
  for (uint32_t i = 0; i < testing::kInterfaceImages; ++i)
    sheet.AddImage(Image(6, 4, std::vector<Colour>(24, i == 11 ? kLabel : SpriteColour(i))));
  ASSERT_TRUE(sheet.Save(harness.Path("Game_Sprite/interface.spr")));
  PlaceSave(harness, GetParam().saveSize);
  const std::string aids = GetParam().aids;
  harness.WriteFile("aids.txt", std::vector<uint8_t>(aids.begin(), aids.end()));
  harness.Reach<MainMenuScreen>(ScreenId::MainMenu);
  // Dimmed also while the rows slide in, wherever the label has got to.
  for (int32_t frame = 0; frame < 10; ++frame) ASSERT_TRUE(harness.Frame());
  const Colour label = kLabel;
  const Colour shown = GetParam().dimmed ? Dimmed(label) : label;
  EXPECT_GT(harness.CountColour(shown), 0);
  EXPECT_EQ(harness.CountColour(GetParam().dimmed ? label : Dimmed(label)), 0);
  harness.FramesUntilIdle();
  EXPECT_EQ(harness.Buffer().PixelAt(88, RowY(1) + 1), shown);
  // The other labels keep their colour.
  EXPECT_EQ(harness.Buffer().PixelAt(88, RowY(2) + 1), SpriteColour(12));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeLabel,
                         ::testing::Values(DimCase{-1, "", true}, DimCase{1, "hints=on\n", true},
                                           DimCase{200, "", false},
                                           DimCase{-1, "hints=off\n", false},
                                           DimCase{200, "hints=off\n", false}));

struct SelectionCase {
  bool saved;
  std::vector<KeyCode> keys;
  int8_t selection;
  ScreenId target;  // where Action then leads
};

class MenuSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(MenuSelection, UpAndDownStepOverResumeWithoutASave) {
  const SelectionCase& c = GetParam();
  MenuHarness harness;
  PlaceSave(harness, c.saved ? 40 : -1);
  auto* menu = harness.Reach<MainMenuScreen>(ScreenId::MainMenu);
  ASSERT_NE(menu, nullptr);
  for (KeyCode key : c.keys) harness.Key(key);
  EXPECT_EQ(menu->Selection(), c.selection);
  harness.Key(KeyCode::Action);
  EXPECT_TRUE(harness.App().SwitchPending());
  EXPECT_EQ(harness.App().PendingScreen(), c.target);
}

using K = KeyCode;
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuSelection,
    ::testing::Values(SelectionCase{false, {}, 0, ScreenId::NewGame},
                      SelectionCase{false, {K::Down}, 2, ScreenId::Options},
                      SelectionCase{false, {K::Down, K::Up}, 0, ScreenId::NewGame},
                      SelectionCase{false, {K::Up}, 4, ScreenId::Help},
                      SelectionCase{false, {K::Up, K::Down}, 0, ScreenId::NewGame},
                      SelectionCase{false, {K::Down, K::Down}, 3, ScreenId::Highscores},
                      SelectionCase{true, {K::Down}, 1, ScreenId::ResumeGame},
                      SelectionCase{true, {K::Down, K::Down, K::Up}, 1, ScreenId::ResumeGame},
                      SelectionCase{true, {K::Up, K::Up, K::Up, K::Up}, 1, ScreenId::ResumeGame},
                      SelectionCase{true, {K::Up, K::Down}, 0, ScreenId::NewGame},
                      // The soft keys and the rest do nothing here.
                      SelectionCase{false, {K::LeftMenu, K::RightMenu, K::Key2, K::Left}, 0,
                                    ScreenId::NewGame}));

TEST(MainMenu, MarkersAppearOnceTheSlideInIsOverAndIdleFramesPresentNothing) {
  MenuHarness harness;
  harness.Reach<MainMenuScreen>(ScreenId::MainMenu);
  for (int32_t frame = 1; frame <= kSlideInFrames; ++frame) {
    ASSERT_TRUE(harness.Frame()) << "frame " << frame;
    ASSERT_EQ(harness.CountColour(SpriteColour(kMarker)), 0) << "frame " << frame;
    // A selection moved during the slide-in shows once the picture is in place.
    if (frame == 5) harness.Key(KeyCode::Down);
  }
  ASSERT_TRUE(harness.Frame());
  const auto& buffer = harness.Buffer();
  EXPECT_EQ(buffer.PixelAt(28, RowY(2)), SpriteColour(kMarker));
  EXPECT_EQ(buffer.PixelAt(148, RowY(2)), SpriteColour(kMarker));
  EXPECT_EQ(harness.CountColour(SpriteColour(kMarker)), 2 * 24);
  // The finished picture: title, header pieces and every row in place.
  EXPECT_EQ(buffer.PixelAt(88, 19), SpriteColour(0));
  EXPECT_EQ(buffer.PixelAt(25, 46), SpriteColour(7));
  EXPECT_EQ(buffer.PixelAt(151, 46), SpriteColour(7));
  for (int32_t k = 0; k < 5; ++k) {
    // With no game saved, the resume label is dimmed.
    const Colour label = SpriteColour(10 + static_cast<uint32_t>(k));
    EXPECT_EQ(buffer.PixelAt(88, RowY(k) + 1), k == 1 ? Dimmed(label) : label) << k;
    EXPECT_EQ(buffer.PixelAt(25, RowY(k) + 3), SpriteColour(8)) << k;
  }

  EXPECT_EQ(harness.FramesUntilIdle(), 0);
  for (int32_t frame = 0; frame < 30; ++frame) ASSERT_FALSE(harness.Frame());

  // A selection move draws one frame, markers on the new row, then the menu is idle again.
  harness.Key(KeyCode::Down);
  EXPECT_TRUE(harness.Frame());
  EXPECT_EQ(buffer.PixelAt(28, RowY(3)), SpriteColour(kMarker));
  EXPECT_EQ(harness.CountColour(SpriteColour(kMarker)), 2 * 24);
  EXPECT_FALSE(harness.Frame());
  harness.Key(KeyCode::RightMenu);
  EXPECT_FALSE(harness.Frame());
}

TEST(MainMenu, WithoutTheInterfaceSheetTheKeysStillWork) {
  MenuHarness harness;
  std::filesystem::remove(harness.Path("Game_Sprite/interface.spr"));
  harness.Reach<MainMenuScreen>(ScreenId::MainMenu);
  EXPECT_EQ(harness.FramesUntilIdle(), kSlideInFrames + 1);
  harness.Key(KeyCode::Down);
  harness.Key(KeyCode::Action);
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::Options);
}

TEST(MainMenu, ReachingTheMenuDropsTheNewEntry) {
  MenuHarness harness;
  harness.Start().highscores.newEntryIndex = 4;
  harness.Reach<MainMenuScreen>(ScreenId::MainMenu);
  EXPECT_EQ(harness.App().highscores.newEntryIndex, -1);
}

TEST(MainMenu, BackEndsTheProgram) {
  MenuHarness harness;
  harness.Reach<MainMenuScreen>(ScreenId::MainMenu);
  harness.Key(KeyCode::Back);
  platform::Message message;
  ASSERT_TRUE(harness.Machine().PeekMessage(message));
  EXPECT_EQ(message.type, platform::Message::Type::Quit);
}

// Through the real frame loop: the intro (with no animation here) waits for a key, the menu then
// presents its slide-in and nothing more however long it stands.
TEST(MainMenu, IdleMenuPresentsNoFrameInTheLoop) {
  MenuHarness harness;
  TestApp& app = harness.Start();
  std::vector<ScriptCommand> commands;
  ScriptError error;
  ASSERT_TRUE(ParseScript("wait 3\nkey Action\nwait 200\n", commands, error)) << error.message;
  harness.Machine().SetScript(commands, "menu");
  ASSERT_TRUE(app.Init());
  // Opening the display shows it once, before any frame.
  const uint32_t shownAtInit = harness.Machine().FramesPresented();
  app.Run();
  ASSERT_FALSE(harness.Machine().Failed()) << harness.Machine().Failure();
  ASSERT_NE(dynamic_cast<MainMenuScreen*>(app.CurrentScreen()), nullptr);
  EXPECT_EQ(harness.Machine().FramesStarted(), 203u);
  EXPECT_EQ(harness.Machine().FramesPresented() - shownAtInit,
            static_cast<uint32_t>(kSlideInFrames + 1));
}

}  // namespace
}  // namespace zintaro
