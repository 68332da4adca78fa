// Tests of the program's failures as a player meets them: each says in one line on standard error
// what went wrong, and ends with its exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/program.h"
#include "platform/desktop/single_instance.h"
#include "test_files.h"

namespace zintaro {
namespace {

using Bytes = std::vector<uint8_t>;

// The code stays -1 until an ending has been collected, so -1 after a run means the fork failed or
// the process outlasted the wait.
struct Outcome {
  int code = -1;
  std::string errors;
};

// Runs the program inside the test's own process, so it sees this process's environment. The list
// has no closing null pointer; the count passed along is what bounds it.
Outcome RunInProcess(std::vector<const char*> argv) {
  ::testing::internal::CaptureStderr();
  Outcome outcome;
  outcome.code = platform::RunProgram(static_cast<int>(argv.size()), argv.data());
  outcome.errors = ::testing::internal::GetCapturedStderr();
  return outcome;
}

// The program as its own process with `environment` changed (NAME=value sets, NAME alone
// unsets), sent SIGTERM after `termAfter` when it is not zero.
Outcome Spawn(const TestFolder& folder, const std::vector<std::string>& environment,
              std::chrono::milliseconds termAfter = std::chrono::milliseconds(0)) {
  const std::string errorsFile = folder.PathOf("stderr.txt");
  const std::string home = folder.Path().string();
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& change : environment) {
      // Only the first equals sign splits: "SDL_AUDIODRIVER=none-here" is cut at index 15 into
      // name and value, while "DISPLAY" has none and is unset.
      const std::size_t equals = change.find('=');
      if (equals == std::string::npos)
        unsetenv(change.c_str());
      else
        setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
    }
    // Set after the requested changes, so it wins over an entry of the same name.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // Redirected before the exec, which keeps open descriptors, so the program's messages land in
    // the file. Leaving by _exit skips the exit handlers and stdio buffers copied from the test
    // process.
    if (freopen(errorsFile.c_str(), "w", stderr) == nullptr) _exit(99);
    execl(ZINTARO_PROGRAM_PATH, "zintaro", "--home", home.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails, as a successful call does not return.
    _exit(98);
  }
  Outcome outcome;
  if (child < 0) return outcome;
  if (termAfter.count() > 0) {
    std::this_thread::sleep_for(termAfter);
    // The child has not been waited for yet, so its process id cannot have been reused even if it
    // has already ended.
    kill(child, SIGTERM);
  }
  // Bounded generously: only the ending is in question, not how soon it comes.
  int status = 0;
  // 1000 polls with 10 ms sleeps give the child at least ten seconds.
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) {
      // A death by signal is told apart from an exit as shells do it: an unhandled SIGTERM, signal
      // 15, gives 143.
      outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Kills and reaps a child that is still running, but leaves the code at -1 so that the caller's
  // check fails.
  if (outcome.code == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  // Read only after the child has ended, when nothing more can be written to the file.
  const Bytes printed = ReadFileBytes(errorsFile);
  outcome.errors.assign(printed.begin(), printed.end());
  return outcome;
}

TEST(ProgramFailures, AMissingOrDamagedResourceIsNamed) {
  const TestFolder folder;
  const std::string home = folder.Path().string();
  const std::string script = folder.PathOf("run.script");
  WriteFileBytes(script, Bytes{'w', 'a', 'i', 't', ' ', '1', '\n'});
  // These pointers borrow from home and script, which must outlive both runs.
  const std::vector<const char*> argv = {"zintaro", "--headless", "--home", home.c_str(),
                                         "--script", script.c_str()};
  Outcome missing = RunInProcess(argv);
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.errors, "zintaro: " + home + "/Game_Sprite/font.spr is missing\n");

  std::filesystem::create_directory(folder.Path() / "Game_Sprite");
  // The same arguments now find a file of three bytes, which turns the message from missing to
  // damaged.
  WriteFileBytes(folder.Path() / "Game_Sprite" / "font.spr", Bytes{1, 2, 3});
  Outcome damaged = RunInProcess(argv);
  EXPECT_EQ(damaged.code, 1);
  EXPECT_EQ(damaged.errors, "zintaro: " + home + "/Game_Sprite/font.spr is damaged\n");
}

TEST(ProgramFailures, AHomeThatIsAFileIsNotAFolder) {
  const TestFolder folder;
  const std::string file = folder.PathOf("plain");
  WriteFileBytes(file, Bytes{0});
  const Outcome outcome = RunInProcess({"zintaro", "--home", file.c_str()});
  EXPECT_EQ(outcome.code, 2);
  // Compares the first line only, so further output after it does not matter.
  EXPECT_EQ(outcome.errors.substr(0, outcome.errors.find('\n')),
            "zintaro: the game folder " + file + " is not a folder");
}

TEST(ProgramFailures, ASecondCopySaysWhereTheFirstRuns) {
  const TestFolder folder;
  const std::string home = folder.Path().string();
  // Must stay alive during the run below, as it holds the claim on the folder that the second copy
  // meets.
  platform::SingleInstance first(home);
  ASSERT_EQ(first.Take(), platform::SingleInstance::Claim::First);
  const Outcome outcome = RunInProcess({"zintaro", "--home", home.c_str()});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.errors,
            "zintaro: Zintaro is already running in " + home + "; its window was raised\n");
  EXPECT_TRUE(first.RaiseRequested());
}

TEST(ProgramFailures, WithoutADisplayTheWindowCannotBeOpened) {
  const TestFolder folder;
  LinkBuiltContent(folder.Path());
  // Without a sound device as well, the window is what the one line is about.
  const Outcome outcome =
      Spawn(folder, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=none-here"});
  // No signal is sent here: the program has to end by itself, and one that kept running would give
  // -1.
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.errors,
            "zintaro: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set)\n");
}

TEST(ProgramFailures, WithoutASoundDeviceThereIsOneLineAndTheGameRunsOnUntilTerminated) {
  const TestFolder folder;
  LinkBuiltContent(folder.Path());
  const Outcome outcome = Spawn(folder, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=none-here"},
                                std::chrono::milliseconds(700));
  // SIGTERM is the window's close: the game ends as after a normal close.
  EXPECT_EQ(outcome.code, 0);
  // The whole output is compared, so a further message printed while closing would fail this too.
  EXPECT_EQ(outcome.errors, "zintaro: no sound device: playing without sound\n");
}

}  // namespace
}  // namespace zintaro
