// Tests of the sound output fed back from the output's own thread, as sound cards do.
//
// Built with the thread sanitizer (make tsan), they catch a buffer mixed while it still
// plays and any unguarded hand-over between the two threads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/sound_clip.h"
#include "audio/sound_device.h"
#include "platform/desktop/sdl_wave_out.h"
#include "machine/wave_out.h"

namespace zintaro {
namespace {

// Plays each buffer on a thread of its own, a little later, reading every sample, then reports
// it done from that thread.
class ThreadedWaveOut : public platform::WaveOut {
 public:
  ~ThreadedWaveOut() override { Close(); }

  uint32_t DeviceCount() override { return 1; }
  bool Open(uint32_t, Completion routine, void* data) override {
    done = routine;
    instance = data;
    stopping = false;
    player = std::thread([this] { Play(); });
    return true;
  }
  void Write(const uint8_t* samples, uint32_t count) override {
    const std::lock_guard<std::mutex> lock(mutex);
    queue.push_back({samples, count});
    wake.notify_one();
  }
  void Reset() override {
    std::unique_lock<std::mutex> lock(mutex);
    const size_t stopped = queue.size();
    queue.clear();
    lock.unlock();
    for (size_t i = 0; i < stopped; ++i) done(instance);
  }
  void Close() override {
    if (!player.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      wake.notify_one();
    }
    player.join();
  }

  std::vector<uint8_t> Played() {
    const std::lock_guard<std::mutex> lock(mutex);
    return played;
  }

 private:
  struct Buffer {
    const uint8_t* samples;
    uint32_t count;
  };

  void Play() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      if (stopping) return;
      // The buffer on the card is no longer in the queue that Reset returns.
      const Buffer buffer = queue.front();
      queue.pop_front();
      lock.unlock();
      // The samples are read outside the lock, as a sound card reads its buffer while the
      // game goes on mixing the other one.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::vector<uint8_t> samples(buffer.samples, buffer.samples + buffer.count);
      lock.lock();
      played.insert(played.end(), samples.begin(), samples.end());
      lock.unlock();
      done(instance);
      lock.lock();
    }
  }

  Completion done = nullptr;
  void* instance = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Buffer> queue;
  std::vector<uint8_t> played;
  bool stopping = false;
  std::thread player;
};

TEST(SoundOutputThreads, BuffersReportedFromAnotherThreadPlayInOrderAndWhole) {
  std::vector<uint8_t> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7 + 3);
  SoundClip clip;
  clip.Assign(ramp);

  ThreadedWaveOut output;
  SoundDevice device(output);
  device.Open();
  ASSERT_EQ(device.Play(&clip, true, false, -1), 0);
  // The main loop: a frame, then the output is kept fed, until enough has been heard.
  constexpr size_t kBuffers = 24;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (output.Played().size() < kBuffers * SoundDevice::kBufferSize &&
         std::chrono::steady_clock::now() < deadline) {
    device.Pump();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  device.StopAll();
  device.Close();

  // A buffer mixed again before it had played would show here as samples out of turn.
  const std::vector<uint8_t> played = output.Played();
  ASSERT_GE(played.size(), kBuffers * SoundDevice::kBufferSize);
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], ramp[i % ramp.size()]) << i;
}

TEST(SoundOutputThreads, TheDesktopOutputReportsItsBuffersFromTheSoundThread) {
  // SDL's sound system without a sound card: its thread plays silence at the real pace.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::SdlWaveOut output;
  if (output.DeviceCount() == 0) GTEST_SKIP() << "no SDL sound system";
  SoundClip clip;
  clip.Assign(std::vector<uint8_t>(300, 200));
  SoundDevice device(output);
  device.Open();
  if (!device.IsOpen()) GTEST_SKIP() << "the dummy output does not open";
  ASSERT_EQ(device.Play(&clip, false, false, -1), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The sound and the silent buffer after it that frees the voice, about 0.4 s.
  while ((device.VoiceAt(0).clip != nullptr || device.Queued() > 0) &&
         std::chrono::steady_clock::now() < deadline) {
    device.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(device.VoiceAt(0).clip, nullptr);
  EXPECT_EQ(device.Queued(), 0);
  // Closing while a looping sound is queued returns its buffers once.
  ASSERT_EQ(device.Play(&clip, true, false, -1), 0);
  device.Pump();
  device.Close();
  EXPECT_EQ(device.Queued(), 0);
}

}  // namespace
}  // namespace zintaro
