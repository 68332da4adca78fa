// A whole game played on the headless machine with the built content, from the intro through 33
// levels to the end, and the picture of every presented frame held against the stored digests:
// once with every aid off, the game as it always looked; once with the aids as a new player
// finds them; once with all of them on.
//
// Each stored file has a line for every 500 presented frames, with their range, so a line that
// differs tells where the pictures changed. When a change is meant to alter what the player sees,
// run this test with ZINTARO_RENEW_FRAMES=1 to write the files afresh and commit them with the
// change.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screens/game_app.h"
#include "test_files.h"
#include "whole_game_player.h"

namespace zintaro {
namespace {

constexpr uint32_t kSeed = 4242;
constexpr size_t kFramesPerLine = 500;

struct AidsCase {
  const char* name;
  const char* aids;  // the game folder's aids.txt; none when null
  const char* storedFrames;
};

constexpr AidsCase kAidsCases[] = {
    {"AidsOff", "hints=off\ngroup_preview=off\nblock_symbols=off\nundo=off\n",
     ZINTARO_TEST_DIR "/data/whole_game_frames.txt"},
    {"AidsAsFirstFound", nullptr, ZINTARO_TEST_DIR "/data/whole_game_frames_hints.txt"},
    {"AidsOn", "hints=on\ngroup_preview=on\nblock_symbols=on\nundo=on\n",
     ZINTARO_TEST_DIR "/data/whole_game_frames_aids.txt"},
};

std::string Hex(uint64_t digest) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, digest);
  return text;
}

std::vector<std::string> ReadLines(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

class WholeGame : public ::testing::TestWithParam<AidsCase> {};

TEST_P(WholeGame, EveryPresentedFrameIsThePictureStoredForIt) {
  const char* kStoredFrames = GetParam().storedFrames;
  TestFolder folder;
  LinkBuiltContent(folder.Path());
  if (const std::string aids = GetParam().aids != nullptr ? GetParam().aids : ""; !aids.empty())
    folder.Write("aids.txt", std::vector<uint8_t>(aids.begin(), aids.end()));
  WholeGamePlayer player(folder.PathOf("zintaro"), kSeed);
  {
    GameApp app(player);
    player.Attach(app);
    ASSERT_TRUE(app.Init());
    app.Run();
  }
  ASSERT_FALSE(player.Failed()) << player.Failure();
  ASSERT_TRUE(player.ReachedTheEnd()) << "the game did not come to its end:\n" << player.Script();
  EXPECT_GE(player.LevelsPlayed(), 33u);
  // Menus, levels at rest, the pause menu and lost levels are still between keys.
  EXPECT_GT(player.StillWaits(), 1000u);
  EXPECT_TRUE(player.FramesStillBroken().empty())
      << "a still picture changed without a message at frame " << player.FramesStillBroken()[0];

  // Chained over runs of frames, so the file stays small and still names where a picture moved.
  std::vector<std::string> frames;
  const std::vector<uint64_t>& digests = player.FrameDigests();
  for (size_t first = 0; first < digests.size(); first += kFramesPerLine) {
    uint64_t chain = 0;
    const size_t end = std::min(digests.size(), first + kFramesPerLine);
    for (size_t frame = first; frame < end; ++frame)
      chain = chain * 1099511628211ull ^ digests[frame];
    frames.push_back(std::to_string(first + 1) + "-" + std::to_string(end) + " " + Hex(chain));
  }
  const char* renew = std::getenv("ZINTARO_RENEW_FRAMES");
  if (renew != nullptr && *renew == '1') {
    std::ofstream out(kStoredFrames, std::ios::trunc);
    out << "# The presented frames of the whole game that the whole-game test plays: for each run\n"
           "# of frames, the digests of their pixels chained. Renewed with ZINTARO_RENEW_FRAMES=1.\n";
    for (const std::string& frame : frames) out << frame << "\n";
    ASSERT_TRUE(out.good());
    GTEST_SKIP() << "renewed " << kStoredFrames << " with " << frames.size() << " lines";
  }

  const std::vector<std::string> stored = ReadLines(kStoredFrames);
  const size_t common = std::min(stored.size(), frames.size());
  for (size_t frame = 0; frame < common; ++frame)
    ASSERT_EQ(frames[frame], stored[frame]) << "presented frames differ in this run";
  ASSERT_EQ(frames.size(), stored.size()) << "runs of presented frames";
}

INSTANTIATE_TEST_SUITE_P(Aids, WholeGame, ::testing::ValuesIn(kAidsCases),
                         [](const ::testing::TestParamInfo<AidsCase>& run) {
                           return std::string(run.param.name);
                         });

}  // namespace
}  // namespace zintaro
