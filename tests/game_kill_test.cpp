// Tests of the stored files when the game itself, run headless on a script that saves games,
// changes the options and names new highscores over and over, is killed at random moments.
//
// After every kill each file the game keeps is absent or whole, as its own loader reads it, and
// the next run starts from them. ZINTARO_KILLS sets how many kills (300 by default).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/board.h"
#include "game/undo_history.h"
#include "platform/common/registry_file.h"
#include "store/highscore_table.h"
#include "store/player_aids.h"
#include "store/saved_game.h"
#include "store/settings.h"
#include "test_files.h"

extern char** environ;

namespace zintaro {
namespace {

#ifdef ZINTARO_PROGRAM_PATH

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The name the script types for every new entry: B, D and N by multi-tap.
constexpr const char* kTypedName = "BDN";

// One round of play from the main menu back to it, whatever the files held when it began: a
// game saved, resumed, banked and quit (naming a new entry when its score made the table), the
// options changed, and the table visited. Keys that find another screen than the one meant for
// them do nothing harmful there, and the main menu never sees Back.
constexpr const char* kRound = R"(key Action
wait 20
key Action
wait 30
key Right
key Action
wait 30
key Back
key Action
wait 20
key Down
key Action
wait 20
key Down
key Action
wait 30
key 1
wait 5
key Back
key Down
key Action
wait 20
key 2
key 2
key 3
key 6
key 6
wait 30
key Left Menu
wait 20
key Up
key Up
key Up
key Action
wait 20
key Right Menu
key Down
key Right Menu
key Down
key Down
key Right Menu
key Left Menu
wait 20
key Up
key Up
key Action
wait 20
key Left Menu
wait 20
)";

std::string PlayScript() {
  std::string script = "wait 5\nkey Action\nwait 20\n";
  for (int round = 0; round < 40; ++round) script += kRound;
  return script;
}

// The files' faults, one line each; empty when every file is absent or whole.
std::string StoredFileFaults(const fs::path& dir) {
  std::string faults;
  const auto fault = [&faults](const std::string& text) { faults += text + "\n"; };
  const auto present = [&dir](const char* name) { return fs::exists(dir / name); };
  const auto path = [&dir](const char* name) { return (dir / name).string(); };

  if (present("settings.dat")) {
    Settings settings;
    settings.Load(path("settings.dat"));
    if (fs::file_size(dir / "settings.dat") != Settings::kFileSize) fault("settings.dat is cut");
    if (settings.sound > 1 || settings.startingDifficulty < 1 || settings.startingDifficulty > 9)
      fault("settings.dat holds options the game never sets");
  }
  if (present(PlayerAids::kFileName)) {
    PlayerAids aids;
    aids.Load(path(PlayerAids::kFileName));
    const std::vector<uint8_t> text = ReadFileBytes(dir / PlayerAids::kFileName);
    if (std::string(text.begin(), text.end()) != aids.ToText())
      fault(std::string(PlayerAids::kFileName) + " is not one whole set of aids");
  }
  if (present("highscores.dat")) {
    HighscoreTable table;
    table.Load(path("highscores.dat"));
    if (fs::file_size(dir / "highscores.dat") != HighscoreTable::kFileSize)
      fault("highscores.dat is cut");
    for (size_t i = 0; i < table.entries.size(); ++i) {
      const std::string_view name = HighscoreNameText(table.entries[i].name);
      if (name != kTypedName && name != HighscoreTable::kDefaultName)
        fault("highscores.dat names entry " + std::to_string(i) + " " + std::string(name));
      if (i > 0 && table.entries[i].score > table.entries[i - 1].score)
        fault("highscores.dat is out of order at entry " + std::to_string(i));
    }
    const std::string_view last = HighscoreNameText(table.lastName);
    if (!last.empty() && last != kTypedName) fault("highscores.dat has a last name never typed");
  }
  if (present("save.dat") && fs::file_size(dir / "save.dat") > 2) {
    GameProgress progress;
    Board board;
    UndoHistory history;
    if (!LoadGame(path("save.dat"), progress, board, &history))
      fault("save.dat is neither a save nor the mark of none");
  }
  if (present("device-settings")) {
    platform::RegistryFile registry(path("device-settings"));
    if (!registry.OpenKey("ControlPanel\\Sounds\\Keypress"))
      fault("device-settings lost the key-click setting");
  }
  return faults;
}

std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".tmp") || name.ends_with(".new")) found.push_back(name);
  }
  return found;
}

// The headless game on `script` in `dir`, its output thrown away.
pid_t StartGame(const fs::path& dir, const fs::path& script, uint32_t seed) {
  std::string program = ZINTARO_PROGRAM_PATH;
  std::string home = dir.string();
  std::string seedText = std::to_string(seed);
  std::string scriptPath = script.string();
  std::string headless = "--headless";
  std::string homeFlag = "--home";
  std::string seedFlag = "--seed";
  std::string scriptFlag = "--script";
  std::vector<char*> argv = {program.data(),  headless.data(), homeFlag.data(),
                             home.data(),     seedFlag.data(), seedText.data(),
                             scriptFlag.data(), scriptPath.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int KillCount() {
  const char* wanted = std::getenv("ZINTARO_KILLS");
  const int count = wanted != nullptr ? std::atoi(wanted) : 0;
  return count > 0 ? count : 300;
}

TEST(GameKill, EveryStoredFileIsWholeAfterTheGameIsKilledAtAnyMoment) {
  const TestFolder folder;
  const fs::path& dir = folder.Path();
  LinkBuiltContent(dir);
  const fs::path script = dir / "play.script";
  const std::string text = PlayScript();
  ASSERT_TRUE(WriteFileBytes(script, std::vector<uint8_t>(text.begin(), text.end())));

  // The kills fall anywhere from the start-up to a few rounds into the play, where the game
  // writes a file every few milliseconds.
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> pause(0, 250000);
  const int kills = KillCount();
  int killedMidWrite = 0;
  for (int kill = 0; kill < kills; ++kill) {
    const pid_t pid = StartGame(dir, script, static_cast<uint32_t>(random()));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ::kill(pid, SIGKILL);
    const int status = WaitFor(pid);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "the game failed by itself before kill " << kill;
    const std::string faults = StoredFileFaults(dir);
    ASSERT_EQ(faults, "") << "after kill " << kill;
    if (!Temporaries(dir).empty()) ++killedMidWrite;
  }
  std::cout << kills << " kills, " << killedMidWrite << " in the middle of a write\n";

  // The game played on from run to run: it saved options, named entries and kept a game.
  for (const char* name : {"settings.dat", PlayerAids::kFileName, "highscores.dat", "save.dat"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  HighscoreTable table;
  table.Load((dir / "highscores.dat").string());
  EXPECT_EQ(HighscoreNameText(table.entries[0].name), kTypedName);

  // A run to its end starts by clearing what the kills left half-written, and leaves nothing.
  const std::string quick = "wait 30\n";
  ASSERT_TRUE(
      WriteFileBytes(dir / "quick.script", std::vector<uint8_t>(quick.begin(), quick.end())));
  const int status = WaitFor(StartGame(dir, dir / "quick.script", 1));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(StoredFileFaults(dir), "");
  EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
}

#endif  // ZINTARO_PROGRAM_PATH

}  // namespace
}  // namespace zintaro
