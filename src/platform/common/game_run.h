// Running the game to its end, and the window's game, which lives apart from the headless one.
//
// The program itself carries no window: the desktop machine (SDL2, libcurl) sits in a module of
// its own that the program loads only to open one, and so does the HTTP client of a scripted
// run, so that a scripted run loads neither.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "machine/http_client.h"
#include "platform/common/game_folders.h"
#include "screens/game_app.h"
#include "shell/command_line.h"

namespace zintaro::platform {

// The folder of the running executable; empty when it cannot be told.
std::string ExecutableFolder();

// Runs the game until it quits; 1, with the file named on standard error, when a resource is
// missing or damaged or the window cannot be opened, else 0.
int RunGame(GameApp& app, const std::function<std::string()>& windowError);

// The game in a window: one copy per data folder, the device settings in the user's
// configuration folder. The exit code is RunProgram's.
int RunDesktop(const CommandLine& line, const GameFolders& folders);

// The names of the modules' entries, which take and give what the functions above do.
inline constexpr const char* kDesktopModule = "zintaro-desktop.so";
inline constexpr const char* kDesktopEntry = "zintaro_run_desktop";
inline constexpr const char* kHttpModule = "zintaro-http.so";
inline constexpr const char* kHttpEntry = "zintaro_create_http_client";
using DesktopEntry = int (*)(const CommandLine*, const GameFolders*);
using HttpEntry = HttpClient* (*)(const HttpOptions*);

}  // namespace zintaro::platform
