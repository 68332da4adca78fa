// The program: reads the command line and runs the game in a window or from a script.
#pragma once

namespace zintaro::platform {

// The exit code: 0 after a normal end (also when another copy was brought to the front), 1 when
// the window could not be opened or a scripted run failed, 2 for a faulty command line or script.
int RunProgram(int argc, const char* const* argv);

}  // namespace zintaro::platform
