// The program: reads the command line and runs the game in a window or from a script.
#include "platform/common/program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "platform/common/game_folders.h"
#include "platform/common/game_run.h"
#include "platform/common/keyboard_keys.h"
#include "platform/headless/headless_platform.h"
#include "screens/game_app.h"
#include "shell/command_line.h"
#include "shell/script.h"
#include "version.h"

namespace zintaro::platform {
namespace {

// Turns a command line into one run and an exit code. RunProgram parses the arguments, answers
// --version and --help on the spot, settles the game folder, and then hands over to RunDesktop or
// RunHeadless. A headless run parses its whole script before it builds a machine, plays it through
// the same kind of game app, and then asks the machine whether anything failed. Faults in the
// command line, the game folder or the script are reported on the error stream and end with code
// 2.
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

// Returns the exit code as well as printing, so a caller can report and leave in a single return
// statement.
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
  // Parsing comes before the machine is built, so a mistake in the last line stops the run before
  // the first command is played. The message leads with script and line, as in "run.txt:3: ...".
  if (!ParseScript(text.str(), commands, error)) {
    std::cerr << line.script << ":" << error.line << ": " << error.message << "\n";
    return 2;
  }

  // The device settings live in the chosen game folder, or only for the run: a scripted run never
  // touches the user's own.
  HeadlessPlatform machine(folders.resources + "/zintaro", line.seed,
                           folderChosen ? folders.data + "/device-settings" : std::string(),
                           folders.data);
  // The commands are moved into the machine; `commands` must not be read after this.
  machine.SetScript(std::move(commands), line.script);
  int code = 0;
  {
    // The app refers to the machine, so it must end first. The inner block also has its destructor
    // run before the machine is asked about failures below.
    GameApp app(machine);
    code = RunGame(app, [] { return std::string(); });
  }
  // A code from the game itself goes before a failure of the machine, whose text is then not
  // printed.
  if (code != 0) return code;
  if (machine.Failed()) {
    std::cerr << machine.Failure() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) return UsageError(error);
  // Tested before --help, so with both given only the version is printed. Both answers come before
  // any folder is looked at and work even with a faulty --home.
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
    // --home goes before ZINTARO_HOME, and a variable set to nothing counts as unset.
    if (const char* home = std::getenv("ZINTARO_HOME"); home != nullptr && *home != '\0') {
      folder = home;
      chosen = true;
    }
  }
  // A chosen folder must exist already; it is not created here. Trailing slashes are then cut
  // because paths are joined with "/": "/games//" becomes "/games", while "/" alone stays.
  if (chosen) {
    // With an error code the filesystem calls do not throw. A path that cannot be examined answers
    // false to both questions and ends in the "does not exist" message.
    std::error_code ignored;
    if (std::filesystem::exists(folder, ignored) &&
        !std::filesystem::is_directory(folder, ignored))
      return UsageError("the game folder " + folder + " is not a folder");
    if (!std::filesystem::is_directory(folder, ignored))
      return UsageError("the game folder " + folder + " does not exist");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  }
  std::string executableFolder = ExecutableFolder();
  // Without a known executable folder the current directory takes its place.
  if (executableFolder.empty()) executableFolder = ".";
  const GameFolders folders =
      ChooseGameFolders(folder, executableFolder, build::kResourcesFromProgram,
                        std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  // The game plays on without its files: it starts with the defaults and keeps nothing.
  if (std::string why; !chosen && !PrepareDataFolder(folders.data, why))
    std::cerr << "zintaro: cannot keep settings, highscores or saved games in "
              << (folders.data.empty() ? "a data folder" : folders.data) << ": " << why << "\n";

  // Only the headless run is told whether the folder was chosen, since that decides if its device
  // settings go to a file.
  return line.headless ? RunHeadless(line, folders, chosen) : RunDesktop(line, folders);
}

}  // namespace zintaro::platform
