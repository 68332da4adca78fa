// The program and the score server together, as a player meets them: a game whose score enters
// the table, the name typed and submitted, "Complete." on the screen, and the server's entries joined
// with the local ones in "highscores.dat" afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "gfx/font.h"
#include "gfx/surface.h"
#include "net/score_client.h"
#include "platform/headless/capture_files.h"
#include "platform/common/curl_http_client.h"
#include "store/highscore_table.h"
#include "png_file.h"
#include "test_files.h"

extern char** environ;

namespace zintaro {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kWidth = 176;
constexpr int32_t kHeight = 220;
constexpr Colour kTextColour = 0xD67A;

// A program started in a folder with its standard error written to a file; killed and reaped if
// it is still running when the test ends.
class Process {
 public:
  Process(std::vector<std::string> args, const std::string& folder, const std::string& errors,
          const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The extra variables take the place of any the test's own environment sets.
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable(*entry);
      const std::string_view name = variable.substr(0, variable.find('=') + 1);
      if (std::none_of(extraEnvironment.begin(), extraEnvironment.end(),
                       [name](const std::string& extra) { return extra.starts_with(name); }))
        environment.emplace_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return pid > 0; }

  // The exit code, or -1 when the program did not end normally within the time.
  int WaitForExit(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  pid_t pid = -1;
};

// The port of the "listening on ADDR:PORT" line the server starts its log with; -1 when none
// comes within a few seconds.
int ListeningPort(const TestFolder& folder, std::string_view log) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::vector<uint8_t> bytes = folder.Read(log);
    const std::string text(bytes.begin(), bytes.end());
    const size_t end = text.find('\n');
    if (end != std::string::npos) {
      const size_t colon = text.rfind(':', end);
      int port = -1;
      if (text.starts_with("listening on ") && colon != std::string::npos)
        std::from_chars(text.data() + colon + 1, text.data() + end, port);
      return port;
    }
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// The RGB bytes of a picture the program wrote; empty unless it is a 176 × 220 PNG.
std::vector<uint8_t> ReadShot(const std::string& path) {
  PngPicture shot = ReadPng(path);
  return shot.width == kWidth && shot.height == kHeight ? std::move(shot.rgb)
                                                        : std::vector<uint8_t>();
}

// Whether the shot shows `text` in the screens' text colour at (x, y), drawn with the game's
// font, and no other pixel of the text's box has that colour.
bool TextShown(const std::vector<uint8_t>& shot, Font& font, int32_t x, int32_t y,
               std::string_view text) {
  if (shot.size() != static_cast<size_t>(kWidth * kHeight * 3)) return false;
  Surface drawn(kWidth, kHeight);
  drawn.Clear(0);
  font.SetColour(kTextColour);
  font.DrawText(x, y, text, drawn);
  int32_t lines = 0;
  int32_t widest = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    widest = std::max(widest, font.TextLineWidth(rest.substr(0, end)));
    ++lines;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const Colour ink = kTextColour;
  const std::vector<uint8_t> inkRgb = platform::WidenToRgb(&ink, 1);
  bool any = false;
  for (int32_t row = y; row < std::min(y + lines * font.LineSpacing(), kHeight); ++row) {
    for (int32_t column = x; column < std::min(x + widest, kWidth); ++column) {
      const size_t at = (static_cast<size_t>(row) * kWidth + static_cast<size_t>(column)) * 3;
      const bool shown =
          std::equal(inkRgb.begin(), inkRgb.end(), shot.begin() + static_cast<std::ptrdiff_t>(at));
      const bool wanted = drawn.PixelAt(column, row) == ink;
      if (shown != wanted) return false;
      any = any || wanted;
    }
  }
  return any;
}

std::string NameOf(const HighscoreName& name) { return std::string(name.data()); }

TEST(OnlineProgramRun, TheNewEntryIsSubmittedAndTheServersTableJoinsTheLocalOne) {
  const TestFolder folder;
  LinkBuiltContent(folder.Path());
  // Earlier players fill the top of the table; the new score enters below them.
  HighscoreTable local;
  const std::pair<const char*, int32_t> earlier[] = {
      {"KIM", 90000}, {"LEE", 80000}, {"MAX", 70000}, {"ROY", 60000}, {"SAM", 50000}};
  for (const auto& [name, score] : earlier)
    CopyHighscoreName(local.entries[static_cast<size_t>(local.Insert(score))].name, name);
  ASSERT_TRUE(local.Save(folder.PathOf("highscores.dat")));

  Process server({ZINTARO_SCORED_PATH, "--db", folder.PathOf("scores.db"), "--listen",
                  "127.0.0.1:0"},
                 folder.Path().string(), folder.PathOf("scored.log"));
  ASSERT_TRUE(server.Started());
  const int port = ListeningPort(folder, "scored.log");
  ASSERT_GT(port, 0);

  const std::string address = "127.0.0.1:" + std::to_string(port);
  Process game({ZINTARO_PROGRAM_PATH, "--headless", "--home", folder.Path().string(), "--seed",
                "2024", "--script", std::string(ZINTARO_TEST_DIR) + "/scripts/online_submit.script"},
               folder.Path().string(), folder.PathOf("zintaro.log"),
               {"ZINTARO_SCORE_SERVER=" + address});
  ASSERT_TRUE(game.Started());
  const int code = game.WaitForExit(60s);
  const std::vector<uint8_t> log = folder.Read("zintaro.log");
  ASSERT_EQ(code, 0) << std::string(log.begin(), log.end());

  // What the player saw on the way.
  Font font;
  ASSERT_TRUE(font.Load(folder.PathOf("Game_Sprite/font.spr")));
  struct Seen {
    const char* shot;
    int32_t x, y;
    const char* text;
  };
  const Seen seen[] = {
      {"highscores.png", 120, 208, "SUBMIT"},
      {"prompt.png", 28, 170, "Select connect to submit your\nhighest score"},
      {"prompt.png", 115, 208, "CONNECT"},
      {"complete.png", 28, 170, "Complete."},
      {"complete.png", 115, 208, "CONNECT"},
  };
  for (const Seen& s : seen)
    EXPECT_TRUE(TextShown(ReadShot(folder.PathOf(s.shot)), font, s.x, s.y, s.text))
        << s.shot << ": " << s.text;

  // The server has the new entry, and the file holds the server's entries together with the
  // earlier players' ones the server never knew of, with the typed name kept as the last name.
  HighscoreTable stored;
  stored.Load(folder.PathOf("highscores.dat"));
  EXPECT_EQ(NameOf(stored.lastName), "BEN");
  for (size_t i = 0; i < std::size(earlier); ++i) {
    EXPECT_EQ(NameOf(stored.entries[i].name), earlier[i].first) << i;
    EXPECT_EQ(stored.entries[i].score, earlier[i].second) << i;
  }
  EXPECT_EQ(NameOf(stored.entries[5].name), "BEN");
  EXPECT_GT(stored.entries[5].score, 0);
  EXPECT_EQ(NameOf(stored.entries[6].name), "AAAAAAAAAAAAAAA");
  std::unique_ptr<platform::HttpClient> http = platform::CreateHttpClient();
  ASSERT_TRUE(http->OpenServer("127.0.0.1", static_cast<uint16_t>(port)));
  ASSERT_TRUE(http->Request("highscorescript/highscore.asp?game=Zintaro"));
  // The server fills its ten places with default entries behind the one it knows.
  const std::vector<HighscoreEntry> fetched = ReplyEntries(http->Reply());
  ASSERT_FALSE(fetched.empty());
  EXPECT_EQ(NameOf(fetched[0].name), "BEN");
  EXPECT_EQ(fetched[0].score, stored.entries[5].score);
}

}  // namespace
}  // namespace zintaro
