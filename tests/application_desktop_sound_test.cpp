// Tests of the desktop's wave output on SDL's file-writing audio driver: buffers play in order,
// each is reported from the audio thread, and a reset reports what was still queued.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/desktop/sdl_wave_out.h"
#include "test_files.h"

namespace zintaro {
namespace {

struct Reports {
  std::atomic<int> count{0};
  std::atomic<bool> otherThread{false};
  std::thread::id main = std::this_thread::get_id();
};

void Done(void* instance) {
  auto& reports = *static_cast<Reports*>(instance);
  if (std::this_thread::get_id() != reports.main) reports.otherThread = true;
  ++reports.count;
}

bool WaitFor(const Reports& reports, int count) {
  // Bounded, and generous for a loaded machine: the two buffers take 0.4 s of audio time.
  for (int i = 0; i < 1000 && reports.count < count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return reports.count >= count;
}

TEST(DesktopSound, BuffersPlayInOrderAndAreReportedFromTheAudioThread) {
  const TestFolder folder;
  const std::string file = folder.PathOf("played.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  Reports reports;
  std::vector<uint8_t> first(1592), second(1592, 77);
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i);
  {
    platform::SdlWaveOut out;
    ASSERT_EQ(out.DeviceCount(), 1u);
    ASSERT_TRUE(out.Open(0, &Done, &reports));
    EXPECT_FALSE(out.Open(0, &Done, &reports));
    out.Write(first.data(), 1592);
    out.Write(second.data(), 1592);
    ASSERT_TRUE(WaitFor(reports, 2));
    EXPECT_TRUE(reports.otherThread);

    out.Write(first.data(), 1592);
    out.Write(second.data(), 1592);
    out.Reset();
    EXPECT_EQ(reports.count, 4);
    out.Close();
    out.Write(first.data(), 1592);  // closed: ignored
  }
  EXPECT_EQ(reports.count, 4);

  // The device plays from the moment it opens, so the audio thread may fill silence before the
  // first Write reaches it (or between the two on a loaded machine): skip it where it stands.
  const std::vector<uint8_t> played = ReadFileBytes(file);
  auto at = played.begin();
  for (const std::vector<uint8_t>* buffer : {&first, &second}) {
    while (at != played.end() && *at == 128) ++at;
    ASSERT_GE(played.end() - at, 1592);
    EXPECT_EQ(std::vector<uint8_t>(at, at + 1592), *buffer);
    at += 1592;
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
}  // namespace zintaro
