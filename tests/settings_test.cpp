// Tests of the settings record and its 13-byte file "settings.dat".
#include "store/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class SettingsFileTest : public testing::Test {
 protected:
  TestFolder folder;
  const std::string path = folder.PathOf("settings.dat");
};

Bytes BytesOf(const Settings& settings) {
  const auto bytes = settings.ToBytes();
  return Bytes(bytes.begin(), bytes.end());
}

const Bytes kDefaults = {0, 1, 0, 0, 3, 4, 1, 2, 17, 18, 19, 15, 16};

TEST_F(SettingsFileTest, MissingFileLeavesSoundOffAtDifficultyOne) {
  Settings settings;
  settings.Load(path);
  EXPECT_EQ(settings.sound, 0);
  EXPECT_EQ(settings.startingDifficulty, 1);
  EXPECT_EQ(BytesOf(settings), kDefaults);
}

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
  saved.keyTable[8] = KeyCode::F10;
  ASSERT_TRUE(saved.Save(path));
  EXPECT_EQ(fs::file_size(path), 13u);

  Settings loaded;
  loaded.Load(path);
  EXPECT_EQ(BytesOf(loaded), (Bytes{1, 0, 0xA5, 0x5A, 3, 4, 1, 2, 17, 18, 19, 15, 32}));
}

}  // namespace
}  // namespace zintaro
