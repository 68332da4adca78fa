// Where the game reads its resources and keeps the files it writes.
#include "platform/common/game_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zintaro::platform {
namespace {

bool IsFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

// access() also says no on a read-only file system, where the permission bits would say yes.
bool Writable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

std::string UserDataFolder(const char* xdgDataHome, const char* userHome) {
  // Only an absolute path counts; a relative one would follow the current folder around.
  if (xdgDataHome != nullptr && *xdgDataHome == '/') return std::string(xdgDataHome) + "/zintaro";
  if (userHome != nullptr && *userHome == '/')
    return std::string(userHome) + "/.local/share/zintaro";
  return {};
}

}  // namespace

GameFolders ChooseGameFolders(const std::string& home, const std::string& executableFolder,
                              const std::string& installedResources, const char* xdgDataHome,
                              const char* userHome) {
  GameFolders folders;
  if (!home.empty()) {
    folders.resources = folders.data = home;
    return folders;
  }
  const std::filesystem::path beside(executableFolder);
  const std::filesystem::path shared = (beside / installedResources).lexically_normal();
  folders.resources = executableFolder;
  if (!IsFolder(beside / "Game_Sprite") && IsFolder(shared / "Game_Sprite")) {
    folders.resources = shared.string();
    folders.installed = true;
  }
  folders.data = !folders.installed && Writable(executableFolder)
                     ? executableFolder
                     : UserDataFolder(xdgDataHome, userHome);
  return folders;
}

bool PrepareDataFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) {
    error = "neither XDG_DATA_HOME nor HOME names a folder";
    return false;
  }
  // Every folder made on the way is the user's alone, as the desktop's rules for these folders
  // ask.
  std::filesystem::path made;
  for (const std::filesystem::path& part : std::filesystem::path(folder)) {
    made /= part;
    if (IsFolder(made)) continue;
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
  }
  if (!IsFolder(made)) {
    error = std::strerror(ENOTDIR);
    return false;
  }
  if (!Writable(folder)) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zintaro::platform
