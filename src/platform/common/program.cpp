// The program: reads the command line and runs the game in a window or from a script.
#include "platform/common/program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <system_error>

#include "platform/common/game_folders.h"
#include "platform/common/keyboard_keys.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/headless/headless_platform.h"
#include "platform/desktop/single_instance.h"
#include "screens/game_app.h"
#include "screens/game_resources.h"
#include "shell/command_line.h"
#include "shell/script.h"
#include "version.h"

namespace zintaro::platform {
namespace {

constexpr const char* kScriptHelp =
    "Script commands (one a line; blank lines and lines starting with # are skipped):\n"
    "  wait N         run N frames of 16 ms\n"
    "  key NAME       press and release a key, named as in the key map above\n"
    "  down NAME      press a key;  up NAME  release it\n"
    "  shot FILE.png  write the last presented frame\n"
    "  record DIR     write every presented frame as DIR/000001.png, ...;  record off  stop\n"
    "  audio FILE.wav write the sound played so far\n"
    "  sleep MS       let MS milliseconds of real time pass without a frame\n"
    "  move X Y       the mouse pointer moves to (X, Y) of the 176 x 220 picture\n"
    "  click X Y      a left click at (X, Y);  rclick X Y  a right click there\n"
    "  type TEXT      the keys that type TEXT (letters, digits and spaces)\n"
    "  pad BUTTON     a game controller's button: a, b, x, y, start, back, dpup,\n"
    "                 dpdown, dpleft, dpright\n"
    "  escape         the keyboard's Escape key\n"
    "  close          the window is closed (a game in play is saved)\n"
    "  quit           end the run (so does the end of the script)\n";

// The folder of the running executable; empty when it cannot be told.
std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

std::string ConfigFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
    return std::string(config) + "/zintaro";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::string(home) + "/.config/zintaro";
  return {};
}

// Runs the game until it quits; 1, with the file named on standard error, when a resource is
// missing or damaged or the window cannot be opened, else 0.
int RunGame(GameApp& app, const std::function<std::string()>& windowError) {
  if (const std::string problem = CheckResources(app); !problem.empty()) {
    std::cerr << "zintaro: " << problem << "\n";
    return 1;
  }
  if (!app.Init()) {
    const std::string error = windowError();
    std::cerr << "zintaro: " << (error.empty() ? "cannot open a window" : error) << "\n";
    return 1;
  }
  app.Run();
  return 0;
}

int UsageError(const std::string& message) {
  std::cerr << "zintaro: " << message << "\n" << Usage();
  return 2;
}

int RunHeadless(const CommandLine& line, const GameFolders& folders, bool folderChosen) {
  std::ifstream file(line.script, std::ios::binary);
  if (!file) {
    std::cerr << "zintaro: cannot read the script " << line.script << "\n";
    return 2;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::vector<ScriptCommand> commands;
  ScriptError error;
  if (!ParseScript(text.str(), commands, error)) {
    std::cerr << line.script << ":" << error.line << ": " << error.message << "\n";
    return 2;
  }

  // The device settings live in the chosen game folder, or only for the run: a scripted run never
  // touches the user's own.
  HeadlessPlatform machine(folders.resources + "/zintaro", line.seed,
                           folderChosen ? folders.data + "/device-settings" : std::string(),
                           folders.data);
  machine.SetScript(std::move(commands), line.script);
  int code = 0;
  {
    GameApp app(machine);
    code = RunGame(app, [] { return std::string(); });
  }
  if (code != 0) return code;
  if (machine.Failed()) {
    std::cerr << machine.Failure() << "\n";
    return 1;
  }
  return 0;
}

int RunDesktop(const CommandLine& line, const GameFolders& folders) {
  SingleInstance guard(folders.data);
  const SingleInstance::Claim claim = guard.Take();
  if (claim == SingleInstance::Claim::Other) {
    std::cerr << "zintaro: Zintaro is already running in " << folders.data
              << "; its window was raised\n";
    return 0;
  }

  const std::string config = ConfigFolder();
  DesktopPlatform machine(folders.resources + "/zintaro", folders.data, line.scale,
                          config.empty() ? std::string() : config + "/device-settings",
                          claim == SingleInstance::Claim::First ? &guard : nullptr,
                          config.empty() ? std::string() : config + "/window");
  GameApp app(machine);
  return RunGame(app, [&machine] { return machine.Error(); });
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) return UsageError(error);
  if (line.version) {
    std::cout << "zintaro " << build::kVersion << "\n";
    return 0;
  }
  if (line.help) {
    std::cout << "Zintaro, a block-clearing puzzle for the keyboard.\n\n"
              << Usage() << "\n"
              << "  --scale N      window at N times the 176 x 220 picture (default: what fits)\n"
              << "  --home DIR     game folder with the resources and the saved files\n"
              << "                 (default: $ZINTARO_HOME, else the executable's folder,\n"
              << "                 or when installed $XDG_DATA_HOME/zintaro for the files)\n"
              << "  --headless     no window and no sound card: run a script\n"
              << "  --seed N       headless: the clock's start, which seeds the boards\n"
              << "  --script FILE  headless: the commands to run\n"
              << "  --version      print the version\n\n"
              << KeyMapText() << "\n"
              << kScriptHelp;
    return 0;
  }

  std::string folder = line.home;
  bool chosen = !folder.empty();
  if (!chosen) {
    if (const char* home = std::getenv("ZINTARO_HOME"); home != nullptr && *home != '\0') {
      folder = home;
      chosen = true;
    }
  }
  if (chosen) {
    std::error_code ignored;
    if (std::filesystem::exists(folder, ignored) &&
        !std::filesystem::is_directory(folder, ignored))
      return UsageError("the game folder " + folder + " is not a folder");
    if (!std::filesystem::is_directory(folder, ignored))
      return UsageError("the game folder " + folder + " does not exist");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  }
  std::string executableFolder = ExecutableFolder();
  if (executableFolder.empty()) executableFolder = ".";
  const GameFolders folders =
      ChooseGameFolders(folder, executableFolder, build::kResourcesFromProgram,
                        std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  // The game plays on without its files: it starts with the defaults and keeps nothing.
  if (std::string why; !chosen && !PrepareDataFolder(folders.data, why))
    std::cerr << "zintaro: cannot keep settings, highscores or saved games in "
              << (folders.data.empty() ? "a data folder" : folders.data) << ": " << why << "\n";

  return line.headless ? RunHeadless(line, folders, chosen) : RunDesktop(line, folders);
}

}  // namespace zintaro::platform
