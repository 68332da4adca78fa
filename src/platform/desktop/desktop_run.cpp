// The game in a window, on the desktop machine.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/common/game_run.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/desktop/single_instance.h"

namespace zintaro::platform {
namespace {

// Returns an empty string when neither variable serves, which the caller turns into empty file
// paths. With only HOME=/home/a set, the result is /home/a/.config/zintaro.
std::string ConfigFolder() {
  // A relative XDG_CONFIG_HOME is ignored, as if unset, and HOME is tried next.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
    return std::string(config) + "/zintaro";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::string(home) + "/.config/zintaro";
  return {};
}

}  // namespace

int RunDesktop(const CommandLine& line, const GameFolders& folders) {
  // Declared before the machine, which keeps a pointer to it, so it is destroyed after the machine
  // and holds the lock until then.
  SingleInstance guard(folders.data);
  const SingleInstance::Claim claim = guard.Take();
  if (claim == SingleInstance::Claim::Other) {
    std::cerr << "zintaro: Zintaro is already running in " << folders.data
              << "; its window was raised\n";
    return 0;
  }

  const std::string config = ConfigFolder();
  // An Unavailable claim still runs the game, but with a null guard.
  DesktopPlatform machine(folders.resources + "/zintaro", folders.data, line.scale,
                          config.empty() ? std::string() : config + "/device-settings",
                          claim == SingleInstance::Claim::First ? &guard : nullptr,
                          config.empty() ? std::string() : config + "/window");
  GameApp app(machine);
  return RunGame(app, [&machine] { return machine.Error(); });
}

}  // namespace zintaro::platform
