// The highscores screen: the table as drawn, the name field on the row of a new entry, the name
// that reaches "highscores.dat", and the soft keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu_harness.h"
#include "screens/highscores_screen.h"
#include "store/highscore_table.h"

namespace zintaro {
namespace {

using testing::kHighlightColour;
using testing::kTextColour;
using testing::MenuHarness;
using testing::NameOf;

constexpr int32_t kSlideInFrames = 26;

int32_t RowY(int32_t row) { return 48 + 16 * row; }

HighscoreTable StoredTable(const MenuHarness& harness) {
  HighscoreTable stored;
  stored.Insert(1);  // so that a missing file shows
  stored.Load(harness.Path("highscores.dat"));
  return stored;
}

// A table with a game just finished at row 3, as the game screen leaves it.
void FinishGameAtRow3(HighscoreTable& table, std::string_view lastName) {
  for (int32_t score : {9000, 8000, 7000, 100}) table.Insert(score);
  table.Insert(1234);
  table.newEntryIndex = 3;
  CopyHighscoreName(table.lastName, lastName);
}

TEST(Highscores, FromTheMenuTheTableIsShownWithoutANameField) {
  MenuHarness harness;
  harness.Start().highscores.Insert(1234);
  harness.Reach<HighscoresScreen>(ScreenId::Highscores);
  for (int32_t frame = 1; frame <= kSlideInFrames; ++frame) ASSERT_TRUE(harness.Frame()) << frame;
  ASSERT_TRUE(harness.Frame());
  for (int32_t row = 0; row < 10; ++row) {
    EXPECT_TRUE(harness.TextAt(18, RowY(row), "AAAAAAAAAAAAAAA", kTextColour)) << row;
    const char* score = row == 0 ? "0000001234" : "0000000000";
    EXPECT_TRUE(harness.TextAt(118, RowY(row), score, kTextColour)) << row;
  }
  EXPECT_EQ(harness.CountColour(kHighlightColour), 0);
  EXPECT_TRUE(harness.TextAt(34, 208, "DONE", kTextColour));
  EXPECT_TRUE(harness.TextAt(120, 208, "FETCH", kTextColour));
  EXPECT_FALSE(harness.Frame());

  // Typing redraws but shows nothing, and leaving stores no name, yet writes the file.
  harness.Key(KeyCode::Key2);
  EXPECT_TRUE(harness.Frame());
  EXPECT_EQ(harness.CountColour(kHighlightColour), 0);
  EXPECT_FALSE(std::filesystem::exists(harness.Path("highscores.dat")));
  harness.Key(KeyCode::LeftMenu);
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::MainMenu);
  harness.FinishSwitch<Screen>();
  const HighscoreTable stored = StoredTable(harness);
  EXPECT_EQ(NameOf(stored.entries[0].name), "AAAAAAAAAAAAAAA");
  EXPECT_EQ(stored.entries[0].score, 1234);
  EXPECT_EQ(NameOf(stored.lastName), "");
}

TEST(Highscores, ANewEntryShowsTheFieldOnItsRowAndTakesATypedName) {
  MenuHarness harness;
  FinishGameAtRow3(harness.Start().highscores, "");
  auto* screen = harness.Reach<HighscoresScreen>(ScreenId::Highscores);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(harness.FramesUntilIdle(), kSlideInFrames + 1);
  // An empty field shows its cursor mark alone, in red; the score keeps the table's colour.
  EXPECT_TRUE(harness.TextAt(18, RowY(3), "_", kHighlightColour));
  EXPECT_TRUE(harness.TextAt(118, RowY(3), "0000001234", kTextColour));
  EXPECT_TRUE(harness.TextAt(18, RowY(4), "AAAAAAAAAAAAAAA", kTextColour));
  EXPECT_TRUE(harness.TextAt(120, 208, "SUBMIT", kTextColour));

  // "2" twice gives B; the pause fixes it without a key, and that frame is drawn.
  harness.Key(KeyCode::Key2);
  harness.Key(KeyCode::Key2);
  EXPECT_TRUE(harness.Frame());
  int32_t quiet = 0;
  // Not still while the pending letter waits: the loop must keep counting frames for it.
  while (!screen->Still() && !harness.Frame() && quiet < 100) ++quiet;
  EXPECT_EQ(quiet, 30);
  EXPECT_TRUE(harness.TextAt(18, RowY(3), "B_", kHighlightColour));
  EXPECT_TRUE(screen->Still());
  harness.Key(KeyCode::Key3);
  harness.Key(KeyCode::Key6);
  harness.Key(KeyCode::Key6);
  harness.Key(KeyCode::Key6);
  EXPECT_TRUE(harness.Frame());
  EXPECT_STREQ(screen->NameField().Text(), "BDO");

  // Right Menu stores the name (the pending letter with it) and keeps the entry to submit.
  harness.Key(KeyCode::RightMenu);
  EXPECT_EQ(harness.App().PendingScreen(), ScreenId::OnlineScores);
  harness.FinishSwitch<Screen>();
  EXPECT_EQ(harness.App().highscores.newEntryIndex, 3);
  const HighscoreTable stored = StoredTable(harness);
  EXPECT_EQ(NameOf(stored.entries[3].name), "BDO");
  EXPECT_EQ(stored.entries[3].score, 1234);
  EXPECT_EQ(NameOf(stored.lastName), "BDO");
  EXPECT_EQ(NameOf(stored.entries[2].name), "AAAAAAAAAAAAAAA");
}

TEST(Highscores, AnAssistedEntryTakesItsNameButIsOfferedFetchNotSubmit) {
  MenuHarness harness;
  HighscoreTable& table = harness.Start().highscores;
  FinishGameAtRow3(table, "");
  table.newEntryAssisted = true;
  harness.Reach<HighscoresScreen>(ScreenId::Highscores);
  harness.FramesUntilIdle();
  EXPECT_TRUE(harness.TextAt(18, RowY(3), "_", kHighlightColour));
  EXPECT_TRUE(harness.TextAt(120, 208, "FETCH", kTextColour));
}

TEST(Highscores, TheLastNameFillsTheField) {
  MenuHarness harness;
  FinishGameAtRow3(harness.Start().highscores, "ZED");
  auto* screen = harness.Reach<HighscoresScreen>(ScreenId::Highscores);
  ASSERT_NE(screen, nullptr);
  harness.FramesUntilIdle();
  EXPECT_STREQ(screen->NameField().Text(), "ZED");
  // The cursor stands on the first character.
  EXPECT_EQ(screen->NameField().Cursor(), 0);
  // The cursor mark covers the first letter.
  const int32_t afterZ = 18 + harness.font.TextLineWidth("Z");
  EXPECT_TRUE(harness.TextAt(afterZ, RowY(3), "ED", kHighlightColour));
}

struct NameCase {
  const char* lastName;
  std::vector<KeyCode> keys;
  const char* stored;
  const char* typed = "";  // on the keyboard, after the keys
};

class StoredName : public ::testing::TestWithParam<NameCase> {};

TEST_P(StoredName, ReachesTheFileOnDone) {
  const NameCase& c = GetParam();
  MenuHarness harness;
  HighscoreTable& table = harness.Start().highscores;
  FinishGameAtRow3(table, c.lastName);
  CopyHighscoreName(table.entries[3].name, "OLD");
  harness.Reach<HighscoresScreen>(ScreenId::Highscores);
  harness.FramesUntilIdle();
  for (KeyCode key : c.keys) harness.Key(key);
  for (const char* typed = c.typed; *typed != '\0'; ++typed) harness.App().Typed(*typed);
  harness.Key(KeyCode::LeftMenu);
  harness.FinishSwitch<Screen>();
  const HighscoreTable stored = StoredTable(harness);
  EXPECT_EQ(NameOf(stored.entries[3].name), c.stored);
  EXPECT_EQ(NameOf(stored.lastName), c.stored);
}

using K = KeyCode;
INSTANTIATE_TEST_SUITE_P(
    Names, StoredName,
    ::testing::Values(NameCase{"", {}, "AAAAAAAAAAAAAAA"},
                      NameCase{"ZED", {}, "ZED"},
                      // Back with the cursor at the start empties the field: lastName stands in.
                      NameCase{"ZED", {K::Back}, "ZED"},
                      NameCase{"ZED", {K::Key9, K::Key9, K::Right, K::Right}, "XED"},
                      NameCase{"", {K::Star, K::Key1, K::Key0}, "10"},
                      // Sixteen letters: the field keeps fifteen, the last overwritten.
                      NameCase{"",
                               {K::Key2, K::Key3, K::Key4, K::Key5, K::Key6, K::Key7, K::Key8,
                                K::Key9, K::Key2, K::Key3, K::Key4, K::Key5, K::Key6, K::Key7,
                                K::Key8, K::Key9},
                               "ADGJMPTWADGJMPW"},
                      // Spaces after the name are no part of it; a field of spaces is empty.
                      NameCase{"", {}, "ZO", "ZO  "},
                      NameCase{"", {K::Key2, K::Key2}, "B A", " A "},
                      NameCase{"ZED", {}, "ZED", "   "},
                      NameCase{"", {}, "AAAAAAAAAAAAAAA", " "},
                      NameCase{"ZED  ", {}, "ZED"}));

}  // namespace
}  // namespace zintaro
