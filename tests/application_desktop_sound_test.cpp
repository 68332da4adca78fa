// Tests of the desktop's wave output on SDL's file-writing audio driver: buffers play in order,
// each is reported from the audio thread, a reset reports what was still queued, and a card let
// go while quiet is taken again by the next buffer.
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

// The file after skipping the silence before each expected buffer holds the buffers in order.
void ExpectPlayed(const std::vector<uint8_t>& played,
                  const std::vector<const std::vector<uint8_t>*>& buffers) {
  auto at = played.begin();
  for (const std::vector<uint8_t>* buffer : buffers) {
    while (at != played.end() && *at == 128) ++at;
    ASSERT_GE(played.end() - at, 1592);
    EXPECT_EQ(std::vector<uint8_t>(at, at + 1592), *buffer);
    at += 1592;
  }
}

// SDL's audio driver that writes what plays into a file of the test's folder.
class DesktopSound : public testing::Test {
 protected:
  DesktopSound() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~DesktopSound() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }

  const TestFolder folder;
  const std::string file = folder.PathOf("played.raw");
  Reports reports;
};

TEST_F(DesktopSound, BuffersPlayInOrderAndAreReportedFromTheAudioThread) {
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
  ExpectPlayed(ReadFileBytes(file), {&first, &second});
}

TEST_F(DesktopSound, ACardLetGoWhileQuietIsTakenAgainByTheNextBuffer) {
  const std::vector<uint8_t> first(1592, 40), second(1592, 200);
  {
    platform::SdlWaveOut out;
    ASSERT_TRUE(out.Open(0, &Done, &reports));
    // Two buffers are 0.4 s of sound, which a Rest right after them finds still queued.
    out.Write(first.data(), 1592);
    out.Write(first.data(), 1592);
    EXPECT_FALSE(out.Rest());
    ASSERT_TRUE(WaitFor(reports, 2));
    EXPECT_TRUE(out.Rest());
    EXPECT_TRUE(out.Resting());
    EXPECT_FALSE(out.Open(0, &Done, &reports));  // resting is still open
    out.Reset();
    EXPECT_EQ(reports.count, 2);

    // The card opened again writes its file anew, from the buffer that woke it.
    out.Write(second.data(), 1592);
    EXPECT_FALSE(out.Resting());
    ASSERT_TRUE(WaitFor(reports, 3));
    EXPECT_TRUE(out.Rest());
    out.Close();
    out.Write(first.data(), 1592);  // closed while resting: ignored
    EXPECT_FALSE(out.Resting());
  }
  EXPECT_EQ(reports.count, 3);
  ExpectPlayed(ReadFileBytes(file), {&second});
}

}  // namespace
}  // namespace zintaro
