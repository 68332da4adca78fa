// Tests of the stored files when the game is killed while it writes them, and on a full disk.
//
// Every file is always one whole version that loads, the old one or the new one, and a save
// that did not reach the disk says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "tools/save_versions.h"

extern char** environ;

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using namespace versions;
using Bytes = std::vector<uint8_t>;

// What the game makes of the file: the same version as its bytes say, through its own loaders.
bool LoadsAs(StoredFile file, const std::string& path, uint32_t g) {
  switch (file) {
    case StoredFile::Settings: {
      Settings settings;
      settings.Load(path);
      return settings.ToBytes() == SettingsFor(g).ToBytes();
    }
    case StoredFile::Highscores: {
      HighscoreTable table;
      table.Load(path);
      return table.ToBytes() == HighscoresFor(g).ToBytes();
    }
    default: {
      GameProgress progress;
      Board board;
      const SavedGame expected = SavedGameFor(g);
      return LoadGame(path, progress, board) &&
             EncodeSavedGame(progress, board) == EncodeSavedGame(expected.progress, expected.board);
    }
  }
}

// The version each file holds; a failure for a file that is not one whole version that loads.
std::map<StoredFile, uint32_t> WholeVersions(const fs::path& dir, std::string& fault) {
  std::map<StoredFile, uint32_t> found;
  for (StoredFile file : kStoredFiles) {
    const fs::path path = dir / FileName(file);
    const std::optional<uint32_t> g = VersionOf(file, ReadFileBytes(path));
    if (!g) {
      fault += std::string(FileName(file)) + " is not a whole version (" +
               std::to_string(fs::exists(path) ? fs::file_size(path) : 0) + " bytes); ";
    } else if (!LoadsAs(file, path.string(), *g)) {
      fault +=
          std::string(FileName(file)) + " does not load as version " + std::to_string(*g) + "; ";
    } else {
      found[file] = *g;
    }
  }
  return found;
}

class KillTest : public testing::Test {
 protected:
  // Starts the writer at version `first`; `count` 0 writes until killed. Its standard output
  // comes back through `output`.
  pid_t StartWriter(uint32_t first, uint32_t count, int& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string program = ZINTARO_SAVE_WRITER;
    std::string where = dir.string();
    std::string from = std::to_string(first);
    std::string howMany = std::to_string(count);
    std::vector<char*> argv = {program.data(), where.data(), from.data()};
    if (count > 0) argv.push_back(howMany.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output = pipeEnds[0];
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  TestFolder folder;
  const fs::path dir = folder.Path();
};

TEST_F(KillTest, EveryFileIsAWholeVersionAfterAKillAtAnyMoment) {
  // A first run writes every file, and shows how long a round of the three takes here.
  constexpr uint32_t kTimedRounds = 4;
  const auto started = std::chrono::steady_clock::now();
  int output = -1;
  const pid_t first = StartWriter(0, kTimedRounds, output);
  ASSERT_GT(first, 0);
  char mark = 0;
  EXPECT_EQ(read(output, &mark, 1), 1);
  const int status = Wait(first);
  close(output);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto round = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - started) /
                     kTimedRounds;

  std::string fault;
  std::map<StoredFile, uint32_t> seen = WholeVersions(dir, fault);
  ASSERT_EQ(fault, "");
  // Kills fall anywhere in a round, so in the middle of writing any of the files.
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int64_t> pause(0, std::clamp<int64_t>(round.count(), 1000, 30000));
  uint32_t next = kTimedRounds;
  constexpr int kKills = 300;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t pid = StartWriter(next, 0, output);
    ASSERT_GT(pid, 0);
    const bool running = read(output, &mark, 1) == 1;
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ::kill(pid, SIGKILL);
    const int killed = Wait(pid);
    close(output);
    ASSERT_TRUE(running && WIFSIGNALED(killed)) << "the writer stopped by itself";

    const std::map<StoredFile, uint32_t> now = WholeVersions(dir, fault);
    ASSERT_EQ(fault, "") << "after kill " << kill;
    for (StoredFile file : kStoredFiles) {
      // The version before this run, or one it wrote.
      EXPECT_TRUE(now.at(file) == seen.at(file) || now.at(file) >= next) << FileName(file);
      seen[file] = now.at(file);
    }
    next = std::max({seen[StoredFile::Settings], seen[StoredFile::Highscores],
                     seen[StoredFile::SavedGame]}) +
           1;
  }
}

// Runs `body` in a child process and gives back what it reported, empty when all went well.
// The child may change what it likes about its process (limits, mounts) without touching the
// test's own.
std::string InChild(const std::function<std::string()>& body, bool& skipped) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    const std::string report = body();
    if (!report.empty() && write(pipeEnds[1], report.data(), report.size()) < 0) _exit(3);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  ssize_t got;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    report.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child died: " + report;
  skipped = report.rfind("skip:", 0) == 0;
  return report;
}

// Writes version after version of the three files while `allow(n)` lets only about n more bytes
// reach the disk, from nothing to more than any file needs. Each Save must say whether the new
// version got there, and each file must hold the version it says.
std::string WriteOnAFullDisk(const fs::path& dir, const std::function<void(std::size_t)>& allow,
                             const std::function<void()>& unlimited) {
  std::string fault;
  std::map<StoredFile, uint32_t> held;
  for (StoredFile file : kStoredFiles) {
    if (!Write(file, (dir / FileName(file)).string(), 0)) return "version 0 was not written";
    held[file] = 0;
  }
  int refused = 0;
  int written = 0;
  uint32_t g = 0;
  for (const std::size_t room :
       {0, 0, 1, 12, 13, 100, 215, 216, 217, 227, 228, 1000, 3867, 3868, 4096, 5000}) {
    for (StoredFile file : kStoredFiles) {
      ++g;
      allow(room);
      const bool saved = Write(file, (dir / FileName(file)).string(), g);
      unlimited();
      saved ? ++written : ++refused;
      if (saved) held[file] = g;
      const std::map<StoredFile, uint32_t> now = WholeVersions(dir, fault);
      if (!fault.empty()) return fault + "with room for " + std::to_string(room) + " bytes";
      if (now.at(file) != held[file])
        return std::string(FileName(file)) +
               (saved ? " said saved but holds version " : " said not saved but holds version ") +
               std::to_string(now.at(file));
      if (fs::exists(dir / (std::string(FileName(file)) + ".tmp")))
        return std::string("a temporary file was left beside ") + FileName(file);
    }
  }
  if (refused == 0 || written == 0)
    return "the disk never filled or never had room (" + std::to_string(refused) + " refused, " +
           std::to_string(written) + " written)";
  return "";
}

TEST_F(KillTest, WritesCutShortByAFileSizeLimitKeepTheOldVersion) {
  bool skipped = false;
  const fs::path home = dir;
  const std::string report = InChild(
      [&home] {
        // Past the limit a write fails with EFBIG instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t hard = limit.rlim_max;
        auto allow = [hard](std::size_t bytes) {
          const rlimit soft{static_cast<rlim_t>(bytes), hard};
          setrlimit(RLIMIT_FSIZE, &soft);
        };
        auto unlimited = [hard] {
          const rlimit soft{hard, hard};
          setrlimit(RLIMIT_FSIZE, &soft);
        };
        return WriteOnAFullDisk(home, allow, unlimited);
      },
      skipped);
  EXPECT_EQ(report, "");
}

TEST_F(KillTest, AFullDiskKeepsTheOldVersion) {
  bool skipped = false;
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  const std::string report = InChild(
      [&disk]() -> std::string {
        // A disk of 64 KiB of our own, seen by this process alone.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
          return "skip: no tmpfs can be mounted here";
        // The rest of the disk is taken by a filler that gives back as much as is allowed.
        const fs::path fillerPath = disk / "filler";
        const int filler = open(fillerPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (filler < 0) return "no filler";
        auto fill = [filler] {
          static const std::array<char, 1024> block{};
          while (write(filler, block.data(), block.size()) > 0) {
          }
        };
        auto allow = [&](std::size_t bytes) {
          fill();
          const off_t size = lseek(filler, 0, SEEK_END);
          const off_t freed = static_cast<off_t>(bytes);
          if (ftruncate(filler, size > freed ? size - freed : 0) != 0) return;
          lseek(filler, 0, SEEK_END);
        };
        auto unlimited = [&] {
          if (ftruncate(filler, 0) == 0) lseek(filler, 0, SEEK_SET);
        };
        std::string outcome = WriteOnAFullDisk(disk, allow, unlimited);
        close(filler);
        umount(disk.c_str());
        return outcome;
      },
      skipped);
  if (skipped) GTEST_SKIP() << report;
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace zintaro
