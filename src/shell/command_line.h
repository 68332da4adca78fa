// The program's command line: the desktop's window options and the headless scripted mode.
#pragma once

#include <cstdint>
#include <string>

namespace zintaro {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  int32_t scale = 0;   // 0: the largest whole factor that fits the screen
  std::string home;    // the game folder; empty: the executable's folder
  bool seedGiven = false;
  uint32_t seed = 0;   // headless: the tick count at start
  std::string script;  // headless: the script file
};

// Reads argv[1..argc-1] ("--scale 3" or "--scale=3"). False with a one-line reason in `error`.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

// The short usage printed with a command-line error.
const char* Usage();

}  // namespace zintaro
