// A whole game as a scripted run plays it on the headless machine: frames a second, and what the
// first frame and the slowest one after it cost.
//
// The script is the one the whole-game player writes down while it plays from the intro to the
// end of level 33; each run replays it on a fresh game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "screens/game_app.h"
#include "shell/script.h"
#include "whole_game_player.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kSeed = 4242;

double Micros(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

// A game folder of its own holding links to the built content; the saved files go there too.
fs::path GameFolder() {
  const fs::path folder = fs::path(ZINTARO_BINARY_DIR) / "bench_files" / "whole_game";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder, ignored);
  for (const char* content : {"Game_Sprite", "Game_Sound", "Game_Animation"})
    fs::create_directory_symlink(fs::path(ZINTARO_BINARY_DIR) / content, folder / content, ignored);
  return folder;
}

// The headless machine with a stopwatch: the time from the start of each frame to the start of
// the next, keys and presenting included, for every frame.
class TimedPlatform : public platform::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;

  void StartFrame() override {
    const Clock::time_point now = Clock::now();
    if (FramesStarted() > 0) frames.push_back(now - last);
    last = now;
    HeadlessPlatform::StartFrame();
  }
  void Finish() { frames.push_back(Clock::now() - last); }

  std::vector<Clock::duration> frames;

 private:
  Clock::time_point last;
};

void BM_WholeGame(benchmark::State& state) {
  const fs::path folder = GameFolder();
  const std::string executable = (folder / "zintaro").string();
  std::string script;
  {
    WholeGamePlayer player(executable, kSeed);
    GameApp app(player);
    player.Attach(app);
    if (!app.Init()) return state.SkipWithError("no window");
    app.Run();
    if (!player.ReachedTheEnd()) return state.SkipWithError("the player did not finish the game");
    script = player.Script();
  }
  // With ZINTARO_WHOLE_GAME_SCRIPT=FILE the script is kept, for runs of the program itself.
  if (const char* keep = std::getenv("ZINTARO_WHOLE_GAME_SCRIPT"); keep != nullptr && *keep != 0)
    std::ofstream(keep) << script;
  std::vector<ScriptCommand> commands;
  ScriptError error;
  if (!ParseScript(script, commands, error)) return state.SkipWithError("faulty script");

  // A shared machine stalls a frame now and then; what a frame costs is its least over the
  // runs, which every run plays alike, and the speed is the fastest run's.
  std::vector<double> least;
  double fastest = 0;
  for (auto _ : state) {
    fs::remove(folder / "save.dat");
    fs::remove(folder / "highscores.dat");
    TimedPlatform machine(executable, kSeed);
    machine.SetScript(commands, "whole game");
    const Clock::time_point start = Clock::now();
    {
      GameApp app(machine);
      if (app.Init()) app.Run();
    }
    machine.Finish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fastest = std::max(fastest, machine.FramesStarted() / seconds);
    if (least.empty()) least.assign(machine.frames.size(), 1e12);
    for (size_t i = 0; i < least.size() && i < machine.frames.size(); ++i)
      least[i] = std::min(least[i], Micros(machine.frames[i]));
  }
  if (least.empty()) return;
  state.counters["frames"] = static_cast<double>(least.size());
  state.counters["frames_per_s"] = fastest;
  state.counters["first_frame_us"] = least.front();
  state.counters["slowest_later_frame_us"] = *std::max_element(least.begin() + 1, least.end());
  state.counters["later_frames_over_500us"] = static_cast<double>(
      std::count_if(least.begin() + 1, least.end(), [](double us) { return us > 500; }));
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zintaro
