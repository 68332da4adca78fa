// The program's weight: a scripted run leaves the window's libraries and the HTTP client's
// unloaded until it needs them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "test_files.h"

namespace zintaro {
namespace {

// The libraries mapped into a running process, as /proc shows them.
std::string Mappings(pid_t process) {
  std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
  std::ostringstream text;
  text << maps.rdbuf();
  return text.str();
}

TEST(ProgramWeight, AScriptedRunLoadsNeitherSdlNorCurl) {
  const TestFolder folder;
  LinkBuiltContent(folder.Path());
  const std::string script = folder.PathOf("long.script");
  // Real time passes without frames, so the run is still there to be looked at.
  std::ofstream(script) << "wait 5\nsleep 20000\n";
  const std::string home = folder.Path().string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(ZINTARO_PROGRAM_PATH, "zintaro", "--headless", "--home", home.c_str(), "--script",
          script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The program's own libraries are mapped once it runs, and with them any it was linked
  // against; a generous bound for a slow machine, after which the test looks all the same.
  std::string maps;
  for (int tries = 0; tries < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    maps = Mappings(child);
    if (maps.find("libpng") != std::string::npos) break;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_NE(maps.find("libpng"), std::string::npos) << "the run did not start:\n" << maps;
  EXPECT_EQ(maps.find("libSDL2"), std::string::npos);
  EXPECT_EQ(maps.find("libcurl"), std::string::npos);
  EXPECT_EQ(maps.find("zintaro-desktop"), std::string::npos);
}

}  // namespace
}  // namespace zintaro
