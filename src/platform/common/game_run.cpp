// Running the game to its end, for the window and for a scripted run alike.
#include "platform/common/game_run.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "screens/game_resources.h"

namespace zintaro::platform {

std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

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

}  // namespace zintaro::platform
