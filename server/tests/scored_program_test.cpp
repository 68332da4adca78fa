// The zintaro-scored program itself: its command line, its build's check value, its signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "test_database.h"
#include "score_service.h"
#include "score_settings.h"

// Runs the built program as a child process and judges it from outside, by its standard error, its
// replies over HTTP and its exit status. ScoredProcess starts the child with this process's
// environment and keeps the reading end of a pipe joined to its standard error. ListeningPort
// takes the first line from that pipe, so it has to be called before NextLine is used for log
// lines. A test then sends requests to that port and ends the child with StopWith, or uses
// WaitForExit where the program should stop by itself.
extern char** environ;

namespace zintaro::server {
namespace {

using testing::ReadLikeTheGame;
using testing::TempDir;

// The program started with a command line; killed and reaped if the test forgets to stop it.
class ScoredProcess {
 public:
  explicit ScoredProcess(std::vector<std::string> args) {
    // By convention the program's own path is the first argument. It goes in before any pointers
    // are taken, because inserting moves the strings.
    args.insert(args.begin(), ZINTARO_SCORED_PATH);
    int pipeEnds[2] = {-1, -1};
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done. The list ends with a null pointer, as posix_spawn requires.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // posix_spawn reports failure by its return value and may leave pid undefined, so pid is put
    // back to -1, the mark for no child.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With this end still open here, reading would never meet the end of the stream after the
    // child exits, and NextLine would wait out its whole deadline.
    close(pipeEnds[1]);
    errors = pipeEnds[0];
  }
  ~ScoredProcess() {
    // The check matters because kill with a pid of -1 addresses every process the caller may
    // signal. SIGKILL cannot be caught, so the wait after it needs no time limit.
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (errors >= 0) close(errors);
  }
  ScoredProcess(const ScoredProcess&) = delete;
  ScoredProcess& operator=(const ScoredProcess&) = delete;

  // The next line the program writes to standard error, waiting at most a few seconds.
  std::optional<std::string> NextLine() {
    // One deadline covers the whole line, however many reads it takes to arrive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      // A read may bring part of a line or several lines at once. From "a\nb" this call returns
      // "a" and leaves "b" in pending for the next.
      const size_t end = pending.find('\n');
      if (end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{errors, POLLIN, 0};
      // The time left is checked first, because poll takes a negative timeout as waiting forever.
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[512];
      const ssize_t got = read(errors, buffer, sizeof buffer);
      // Zero means the child closed its end. Text without a final newline stays in pending and is
      // not returned as a line.
      if (got <= 0) return std::nullopt;
      pending.append(buffer, static_cast<size_t>(got));
    }
  }

  // The port named in the "listening on ADDR:PORT" line the program starts with; -1 if none.
  int ListeningPort() {
    const std::optional<std::string> line = NextLine();
    if (!line || line->rfind("listening on ", 0) != 0) return -1;
    // Searching for the last colon keeps IPv6 addresses working: "[::1]:8080" gives 8080.
    return std::stoi(line->substr(line->rfind(':') + 1));
  }

  // Sends the signal and waits a bounded time for the exit; the exit status, or -1.
  int StopWith(int signalNumber) {
    kill(pid, signalNumber);
    return WaitForExit();
  }

  // Asks repeatedly without blocking, so a program that hangs gives -1 after the deadline instead
  // of stalling the test.
  int WaitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        // Once reaped, the number may be given to another process, so it is forgotten here and the
        // destructor has nothing to kill.
        pid = -1;
        // Death by a signal gives -1, which no normal exit status can be.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid = -1;
  int errors = -1;
  // Text read from the pipe but not yet handed out by NextLine.
  std::string pending;
};

// Uses the check constants of the build, since the program under test was compiled with those and
// takes no settings from the test.
std::string BuildSubmitTarget(const std::string& name, int32_t score) {
  return testing::SubmitTarget(name, score, "Zintaro", build::kCheckMultiplier,
                               build::kCheckAddend);
}

using ScoredProgramOn = testing::StoreTest;

TEST_P(ScoredProgramOn, ServesWithTheBuildsCheckAndStopsCleanlyOnSignals) {
  // Port 0 lets the system choose a free port, which the test then learns from the first line of
  // output.
  const std::vector<std::string> args = {"--db", database.Name(), "--listen", "127.0.0.1:0"};
  {
    ScoredProcess scored(args);
    const int port = scored.ListeningPort();
    ASSERT_GT(port, 0);
    const testing::Reply reply = testing::Post(port, BuildSubmitTarget("ANN", 777));
    EXPECT_EQ(reply.status, 200);
    const std::optional<std::string> logged = scored.NextLine();
    ASSERT_TRUE(logged);
    EXPECT_NE(logged->find("name=ANN score=777"), std::string::npos) << *logged;
    // A 0 proves the program handled the signal and exited normally; death by SIGTERM itself would
    // give -1.
    EXPECT_EQ(scored.StopWith(SIGTERM), 0);
  }
  ScoredProcess scored(args);
  const int port = scored.ListeningPort();
  ASSERT_GT(port, 0);
  // The score was sent to the first process and is read from the second, so it must have come
  // through the database.
  testing::GameTable expected = testing::DefaultGameTable();
  expected[0] = {777, "ANN"};
  EXPECT_EQ(ReadLikeTheGame(testing::Post(port, testing::FetchTarget()).body), expected);
  EXPECT_EQ(scored.StopWith(SIGINT), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoredProgramOn,
                         ::testing::Values(testing::StoreKind::Sqlite,
                                           testing::StoreKind::Postgres),
                         testing::KindName);

TEST(ScoredProgram, RefusesToStartOnAWrongCommandLineOrDatabase) {
  TempDir dir;
  ScoredProcess noDatabase({"--listen", "127.0.0.1:0"});
  // Exit status 2 stands for a wrong command line, and 1, below, for a database that cannot be
  // opened.
  EXPECT_EQ(noDatabase.WaitForExit(), 2);
  ScoredProcess badFolder({"--db", dir.File("missing/scores.db"), "--listen", "127.0.0.1:0"});
  EXPECT_EQ(badFolder.WaitForExit(), 1);
  // A database URI may hold a password, so what the program says leaves the URI out.
  ScoredProcess unreachable({"--db",
                             "postgresql://zintaro:Secret42@/scores?host=" + dir.File("nothing"),
                             "--listen", "127.0.0.1:0"});
  EXPECT_EQ(unreachable.WaitForExit(), 1);
  int lines = 0;
  // Output written before the exit remains in the pipe, so it can still be read, and the loop ends
  // at the end of the stream.
  while (const std::optional<std::string> line = unreachable.NextLine()) {
    EXPECT_EQ(line->find("Secret42"), std::string::npos) << *line;
    ++lines;
  }
  // Without this, a silent program would pass, as the loop would have checked nothing.
  EXPECT_GT(lines, 0) << "the program says why it stopped";
}

}  // namespace
}  // namespace zintaro::server
