// Tests of the settings record and its 13-byte file "settings.dat", and of the aids' file beside it.
#include "store/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/player_aids.h"
#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Gives each test its own fixture object, with one folder for the settings file and the aids file.
// GoogleTest builds a new fixture for each TEST_F, so no record or path is carried from one test
// to the next.
class SettingsFileTest : public testing::Test {
 protected:
  TestFolder folder;
  // Members are initialised in the order they are declared, so folder must stay above path, which
  // is built from it.
  const std::string path = folder.PathOf("settings.dat");
};

// Copies what ToBytes returns into a vector, so a whole record can be compared with a byte list in
// one check.
Bytes BytesOf(const Settings& settings) {
  const auto bytes = settings.ToBytes();
  return Bytes(bytes.begin(), bytes.end());
}

// The order is sound, startingDifficulty, the two reserved bytes, then the nine entries of
// keyTable: 1 + 1 + 2 + 9 = 13.
const Bytes kDefaults = {0, 1, 0, 0, 3, 4, 1, 2, 17, 18, 19, 15, 16};

TEST_F(SettingsFileTest, MissingFileLeavesSoundOffAtDifficultyOne) {
  Settings settings;
  settings.Load(path);
  EXPECT_EQ(settings.sound, 0);
  EXPECT_EQ(settings.startingDifficulty, 1);
  EXPECT_EQ(BytesOf(settings), kDefaults);
}

// A file is laid over the defaults from the front. With {1, 7}, sound becomes 1 and
// startingDifficulty 7, while the other eleven bytes keep their defaults. Of the fifteen bytes in
// the last row only the first thirteen count, so 99 and 98 are dropped.
TEST_F(SettingsFileTest, ShortFileFillsOnlyTheBytesItHolds) {
  struct Case {
    Bytes file;
    Bytes expected;
  };
  const Case cases[] = {
      {{}, kDefaults},
      {{1, 7}, {1, 7, 0, 0, 3, 4, 1, 2, 17, 18, 19, 15, 16}},
      {{1, 0, 9, 9, 5, 5}, {1, 0, 9, 9, 5, 5, 1, 2, 17, 18, 19, 15, 16}},
      {{2, 200, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99, 98},
       {2, 200, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path, c.file);
    // A new record for each case, so the bytes a short file leaves alone are the defaults and not
    // what the previous case loaded.
    Settings settings;
    settings.Load(path);
    EXPECT_EQ(BytesOf(settings), c.expected) << c.file.size() << " bytes";
  }
}

TEST_F(SettingsFileTest, SaveAndLoadKeepAllThirteenBytes) {
  Settings saved;
  saved.sound = 1;
  saved.startingDifficulty = 0;  // out of range values stay as they are
  saved.reserved = {0xA5, 0x5A};
  // Entry 8 is the last of the table and lands at byte 4 + 8 = 12, where the expected list below
  // has 32.
  saved.keyTable[8] = KeyCode::F10;
  ASSERT_TRUE(saved.Save(path));
  EXPECT_EQ(fs::file_size(path), 13u);

  Settings loaded;
  loaded.Load(path);
  EXPECT_EQ(BytesOf(loaded), (Bytes{1, 0, 0xA5, 0x5A, 3, 4, 1, 2, 17, 18, 19, 15, 32}));
}

// Compares field by field, so an aid added to PlayerAids must be added here too, or a difference
// in it goes unnoticed.
bool SameAids(const PlayerAids& a, const PlayerAids& b) {
  return a.hints == b.hints && a.groupPreview == b.groupPreview &&
         a.blockSymbols == b.blockSymbols && a.undo == b.undo;
}

TEST_F(SettingsFileTest, TheAidsStartWithHintsOnlyAndAMissingFileKeepsThat) {
  PlayerAids aids;
  aids.Load(folder.PathOf("aids.txt"));
  EXPECT_TRUE(aids.hints);
  EXPECT_FALSE(aids.groupPreview);
  EXPECT_FALSE(aids.blockSymbols);
  EXPECT_FALSE(aids.undo);
}

TEST_F(SettingsFileTest, TheAidsFileIsOneLineEachAndComesBackAsWritten) {
  PlayerAids aids;
  aids.hints = false;
  aids.blockSymbols = true;
  aids.undo = true;
  ASSERT_TRUE(aids.Save(folder.PathOf("aids.txt")));
  const Bytes bytes = folder.Read("aids.txt");
  // Pins the names, their order and the line feed after each line. groupPreview was not set above,
  // so it is written with its starting value, off.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "hints=off\ngroup_preview=off\nblock_symbols=on\nundo=on\n");
  PlayerAids loaded;
  loaded.Load(folder.PathOf("aids.txt"));
  EXPECT_TRUE(SameAids(loaded, aids));
}

TEST_F(SettingsFileTest, TheAidsFileSkipsWhatItDoesNotKnow) {
  struct Case {
    // A view with an explicit length, because one row holds a zero byte. Without the 20, that text
    // would end after "undo=on" and turn undo on; with it, the line is "undo=on\0x", which is no
    // valid value, and the next line is still read.
    std::string_view text;
    bool hints;
    bool undo;
  };
  const Case cases[] = {
      {"undo=on\n", true, true},
      {"undo=on", true, true},                       // no line feed at the end
      {" undo = on \r\nhints=off\r\n", false, true},  // blanks, and lines from elsewhere
      {"undo=yes\nhints=1\n", true, false},         // values that are neither on nor off
      {"Undo=on\nundo\n=on\nspeed=on\n", true, false},
      {"undo=on=on\n\n\nundo=off\nundo=on\n", true, true},  // the last valid line counts
      {std::string_view("undo=on\0x\nhints=off\n", 20), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    PlayerAids aids;
    aids.FromText(c.text);
    // Hints start on and undo starts off, so only hints=false or undo=true shows that a line was
    // accepted. The other values show that a line was skipped.
    EXPECT_EQ(aids.hints, c.hints);
    EXPECT_EQ(aids.undo, c.undo);
    EXPECT_FALSE(aids.groupPreview);
  }
  // Bytes of any kind, and a file longer than any the game writes, leave it standing.
  std::string noise(PlayerAids::kLargestFile * 2, '\xFF');
  noise += "\nundo=on\n";
  PlayerAids aids;
  aids.FromText(noise);
  EXPECT_TRUE(aids.undo);
  // The same text gives the opposite result through a file: its undo line starts after twice
  // kLargestFile bytes, which Load does not reach, while FromText above went through the whole
  // text.
  ASSERT_TRUE(folder.Write("aids.txt", Bytes(noise.begin(), noise.end())));
  PlayerAids loaded;
  loaded.Load(folder.PathOf("aids.txt"));
  EXPECT_FALSE(loaded.undo);  // beyond what is read
  EXPECT_TRUE(loaded.hints);
}

}  // namespace
}  // namespace zintaro
