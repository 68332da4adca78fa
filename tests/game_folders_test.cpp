// Where the program looks for its resources and keeps its files: a build folder, an installed
// prefix, a folder it may not write, a game folder named on the command line.
#include "platform/common/game_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_files.h"

namespace zintaro {
namespace {

using platform::ChooseGameFolders;
using platform::GameFolders;
using platform::PrepareDataFolder;

TEST(GameFolders, ResourcesAndFilesFollowTheLayoutAroundTheProgram) {
  const TestFolder folder;
  const std::filesystem::path& top = folder.Path();
  // A build folder: the resources beside the program.
  std::filesystem::create_directories(top / "build" / "Game_Sprite");
  // An installed prefix: the program in bin/, the resources in share/zintaro.
  std::filesystem::create_directories(top / "usr" / "bin");
  std::filesystem::create_directories(top / "usr" / "share" / "zintaro" / "Game_Sprite");
  // A build folder that also sits in a prefix-like tree still uses its own resources.
  std::filesystem::create_directories(top / "both" / "bin" / "Game_Sprite");
  std::filesystem::create_directories(top / "both" / "share" / "zintaro" / "Game_Sprite");
  const std::string t = top.string();

  struct Case {
    const char* name;
    std::string home;
    std::string executable;
    const char* xdg;
    const char* userHome;
    std::string resources;
    std::string data;
    bool installed;
  } cases[] = {
      {"build folder", "", t + "/build", "/x", "/h", t + "/build", t + "/build", false},
      {"installed", "", t + "/usr/bin", "/x", "/h", t + "/usr/share/zintaro", "/x/zintaro", true},
      {"installed, default data folder", "", t + "/usr/bin", nullptr, "/h",
       t + "/usr/share/zintaro", "/h/.local/share/zintaro", true},
      {"relative XDG_DATA_HOME is ignored", "", t + "/usr/bin", "rel", "/h",
       t + "/usr/share/zintaro", "/h/.local/share/zintaro", true},
      {"installed, no data folder at all", "", t + "/usr/bin", nullptr, nullptr,
       t + "/usr/share/zintaro", "", true},
      {"own resources win", "", t + "/both/bin", "/x", "/h", t + "/both/bin", t + "/both/bin",
       false},
      // procfs refuses writes even to root, whom permission bits would not stop.
      {"folder not writable", "", "/proc/self", "/x", "/h", "/proc/self", "/x/zintaro", false},
      {"named game folder", "/games/z", t + "/usr/bin", "/x", "/h", "/games/z", "/games/z", false},
  };
  for (const Case& c : cases) {
    const GameFolders chosen =
        ChooseGameFolders(c.home, c.executable, "../share/zintaro", c.xdg, c.userHome);
    EXPECT_EQ(chosen.resources, c.resources) << c.name;
    EXPECT_EQ(chosen.data, c.data) << c.name;
    EXPECT_EQ(chosen.installed, c.installed) << c.name;
  }
}

TEST(GameFolders, TheDataFolderIsMadeOnFirstStartOrTheReasonGiven) {
  const TestFolder folder;
  const std::string data = folder.PathOf("share/zintaro");
  std::string error;
  EXPECT_TRUE(PrepareDataFolder(data, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(data));
  for (const std::string& made : {folder.PathOf("share"), data})
    EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all)
        << made << " is the user's alone";
  EXPECT_TRUE(PrepareDataFolder(data, error)) << "a second start finds it made";

  ASSERT_TRUE(folder.Write("file", {1}));
  for (const std::string& bad :
       {folder.PathOf("file/zintaro"), std::string("/proc/self"), std::string()}) {
    error.clear();
    EXPECT_FALSE(PrepareDataFolder(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace zintaro
