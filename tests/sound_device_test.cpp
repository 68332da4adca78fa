// Tests of the sound output: voice choice, the additive mixer and the two-buffer queue.
#include "audio/sound_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zintaro {
namespace {

// A wave output that keeps a copy of every buffer written and reports buffers done on request.
class FakeWaveOut : public platform::WaveOut {
 public:
  // Ids run from 0 up to one below this number; 0 stands for a machine without sound.
  uint32_t devices = 1;
  // Open refuses each id below this one.
  uint32_t firstWorkingId = 0;
  bool doneAtOnce = false;  // report each buffer finished inside Write
  // Refused ids are listed too, so a test can check the whole order of attempts.
  std::vector<uint32_t> tried;
  std::vector<std::vector<uint8_t>> written;
  // Buffers written but not yet reported done.
  int pending = 0;
  int resets = 0;
  int closes = 0;

  uint32_t DeviceCount() override { return devices; }
  // Notes the id before deciding, and keeps the completion routine only on success, so after a
  // refusal Write does nothing.
  bool Open(uint32_t id, Completion done, void* instance) override {
    tried.push_back(id);
    if (id < firstWorkingId) return false;
    done_ = done;
    instance_ = instance;
    return true;
  }
  void Write(const uint8_t* samples, uint32_t count) override {
    if (done_ == nullptr) return;
    // The samples are copied because the device mixes into its buffers again once they are
    // reported done; a kept pointer would show later sound.
    written.emplace_back(samples, samples + count);
    ++pending;
    // Calls back into the device while its own Write call is still running, so the device must
    // have counted the buffer before writing it.
    if (doneAtOnce) FinishOne();
  }
  // Hands back each pending buffer through the completion routine, so it must come before Close,
  // which forgets that routine.
  void Reset() override {
    ++resets;
    while (pending > 0) FinishOne();
  }
  void Close() override {
    ++closes;
    done_ = nullptr;
  }
  // Needs a successful Open and at least one pending buffer. The count goes down before the
  // callback, so the callback sees the buffer as already gone.
  void FinishOne() {
    --pending;
    done_(instance_);
  }

 private:
  Completion done_ = nullptr;
  void* instance_ = nullptr;
};

// Returns a pointer into the vector, which must not grow while a device may still use the clip.
SoundClip* MakeClip(std::vector<SoundClip>& store, size_t index, std::vector<uint8_t> samples) {
  store[index].Assign(std::move(samples));
  return &store[index];
}

// The step of 7 has no factor in common with 256, so the values repeat only after 256 samples. A
// buffer that starts at the wrong place therefore shows up as a mismatch.
std::vector<uint8_t> Ramp(uint32_t length) {
  std::vector<uint8_t> samples(length);
  for (uint32_t i = 0; i < length; ++i) samples[i] = static_cast<uint8_t>(i * 7 + 3);
  return samples;
}

// 128 is the midpoint of unsigned 8-bit samples, the level at which nothing is heard.
std::vector<uint8_t> Silence(size_t length) { return std::vector<uint8_t>(length, 128); }

class SoundDeviceTest : public testing::Test {
 protected:
  // Opens the device before each test. Destruction runs in reverse order of declaration, so the
  // device goes first, while the output and the clips it points to still exist.
  SoundDeviceTest() : clips(8), device(output) { device.Open(); }

  std::vector<SoundClip> clips;
  FakeWaveOut output;
  SoundDevice device;
};

// Ids are tried upwards from 0 and the search ends at the first that opens. With two devices and a
// first working id of 5, both 0 and 1 are tried and the device stays closed.
TEST(SoundDeviceOpen, TriesDeviceIdsUntilOneOpens) {
  struct Case {
    uint32_t devices;
    uint32_t firstWorkingId;
    std::vector<uint32_t> tried;
    bool open;
  };
  const Case cases[] = {
      {3, 0, {0}, true},
      {3, 2, {0, 1, 2}, true},
      {2, 5, {0, 1}, false},
      {0, 0, {}, false},
  };
  for (const Case& c : cases) {
    FakeWaveOut output;
    output.devices = c.devices;
    output.firstWorkingId = c.firstWorkingId;
    SoundDevice device(output);
    device.Open();
    EXPECT_EQ(output.tried, c.tried) << c.devices << " devices";
    EXPECT_EQ(device.IsOpen(), c.open) << c.devices << " devices";
  }
}

TEST_F(SoundDeviceTest, ShortOneShotClipIsPaddedThenFreesItsVoice) {
  const std::vector<uint8_t> samples = Ramp(1000);
  ASSERT_EQ(device.Play(MakeClip(clips, 0, samples), false, false, -1), 0);
  device.Pump();

  ASSERT_EQ(output.written.size(), 2u);
  std::vector<uint8_t> first = samples;
  first.resize(SoundDevice::kBufferSize, 128);
  EXPECT_EQ(output.written[0], first);
  EXPECT_EQ(output.written[1], Silence(SoundDevice::kBufferSize));
  // One Pump filled both buffers. The first took all 1000 samples, and the second found nothing
  // left, came out silent and freed the voice.
  EXPECT_EQ(device.VoiceAt(0).clip, nullptr);

  output.FinishOne();
  output.FinishOne();
  device.Pump();
  // With no voice in use, Pump writes nothing more, so the count stays at two and the queue runs
  // empty.
  EXPECT_EQ(output.written.size(), 2u);
  EXPECT_EQ(device.Queued(), 0);
}

// The edge case where the clip ends just as the buffer does: no padding is needed, yet the voice
// is let go only when the next mix finds no samples.
TEST_F(SoundDeviceTest, ClipOfExactlyOneBufferNeedsASilentSecond) {
  const std::vector<uint8_t> samples = Ramp(SoundDevice::kBufferSize);
  device.Play(MakeClip(clips, 0, samples), false, false, -1);
  device.Pump();
  ASSERT_EQ(output.written.size(), 2u);
  EXPECT_EQ(output.written[0], samples);
  EXPECT_EQ(output.written[1], Silence(SoundDevice::kBufferSize));
  EXPECT_EQ(device.VoiceAt(0).clip, nullptr);
}

TEST_F(SoundDeviceTest, LongClipContinuesInTheNextBuffer) {
  const std::vector<uint8_t> samples = Ramp(2000);
  device.Play(MakeClip(clips, 0, samples), false, false, -1);
  device.Pump();
  ASSERT_EQ(output.written.size(), 2u);
  std::vector<uint8_t> second(samples.begin() + SoundDevice::kBufferSize, samples.end());
  second.resize(SoundDevice::kBufferSize, 128);
  EXPECT_EQ(output.written[1], second);
  EXPECT_NE(device.VoiceAt(0).clip, nullptr);  // freed only by the next buffer
}

// Each voice adds its distance from 128, and the sum is held to 0..255 after every voice. So 130
// and 140 give 130 + 12 = 142, and 200 twice gives 272, held to 255. The row 250, 250, 0 shows the
// order: 372 is held to 255, then 255 - 128 = 127, where holding only the final sum would give
// 244.
TEST_F(SoundDeviceTest, VoicesSumAroundSilenceAndClipAfterEachVoice) {
  struct Case {
    std::vector<uint8_t> voiceSamples;
    uint8_t expected;
  };
  const Case cases[] = {
      {{200, 200}, 255}, {{20, 40}, 0}, {{130, 140}, 142}, {{250, 250, 0}, 127}, {{77}, 77},
  };
  for (const Case& c : cases) {
    // Sized once before any pointer is taken, and declared before the mixer so that the clips
    // outlive it.
    std::vector<SoundClip> own(c.voiceSamples.size());
    FakeWaveOut out;
    SoundDevice mixer(out);
    mixer.Open();
    for (size_t v = 0; v < c.voiceSamples.size(); ++v) {
      own[v].Assign(std::vector<uint8_t>(10, c.voiceSamples[v]));
      ASSERT_EQ(mixer.Play(&own[v], false, false, -1), static_cast<int>(v));
    }
    mixer.Pump();
    ASSERT_FALSE(out.written.empty());
    EXPECT_EQ(out.written[0][0], c.expected) << "first voice " << int{c.voiceSamples[0]};
    // The clips are ten samples long, so index 10 is the first sample after them and must be
    // silence.
    EXPECT_EQ(out.written[0][10], 128);
  }
}

TEST_F(SoundDeviceTest, LoopingVoiceWrapsAndRunsUntilStopped) {
  const std::vector<uint8_t> samples = Ramp(1000);
  device.Play(MakeClip(clips, 0, samples), true, false, -1);
  device.Pump();
  ASSERT_EQ(output.written.size(), 2u);
  // The clip laid end to end across both buffers. It is compared as one run, so a wrap inside a
  // buffer and the join between the two are both checked.
  std::vector<uint8_t> expected;
  while (expected.size() < 2 * SoundDevice::kBufferSize)
    expected.insert(expected.end(), samples.begin(), samples.end());
  expected.resize(2 * SoundDevice::kBufferSize);
  std::vector<uint8_t> heard = output.written[0];
  heard.insert(heard.end(), output.written[1].begin(), output.written[1].end());
  EXPECT_EQ(heard, expected);

  for (int round = 0; round < 5; ++round) {
    output.FinishOne();
    device.Pump();
  }
  // Two buffers from the first Pump and one for each of the five rounds.
  EXPECT_EQ(output.written.size(), 7u);
  EXPECT_NE(device.VoiceAt(0).clip, nullptr);
}

// The arguments after the clip are loop, steal and the wanted voice, with -1 for any free one.
// Without steal, a seventh sound gets -1 and the six that are playing stay untouched.
TEST_F(SoundDeviceTest, SeventhSoundIsDroppedWithTheGamesArguments) {
  for (size_t i = 0; i < 7; ++i) MakeClip(clips, i, Ramp(100));
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(device.Play(&clips[static_cast<size_t>(i)], false, false, -1), i);
  EXPECT_EQ(device.Play(&clips[6], false, false, -1), -1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(device.VoiceAt(i).clip, &clips[static_cast<size_t>(i)]);
}

TEST_F(SoundDeviceTest, StealTakesTheHighestVoiceThatDoesNotLoop) {
  for (size_t i = 0; i < 8; ++i) MakeClip(clips, i, Ramp(100));
  for (int i = 0; i < 6; ++i) device.Play(&clips[static_cast<size_t>(i)], i == 5, false, -1);
  // Voice 5 loops, so the one-shot voice 4 is cut off.
  EXPECT_EQ(device.Play(&clips[6], false, true, -1), 4);
  EXPECT_EQ(device.VoiceAt(4).clip, &clips[6]);
  EXPECT_EQ(device.VoiceAt(5).clip, &clips[5]);

  FakeWaveOut out;
  SoundDevice oneShots(out);
  oneShots.Open();
  for (int i = 0; i < 6; ++i) oneShots.Play(&clips[static_cast<size_t>(i)], false, false, -1);
  EXPECT_EQ(oneShots.Play(&clips[7], false, true, -1), 5);
}

// Stealing passes over looping voices, so with six of them Play fails even though it may steal.
TEST_F(SoundDeviceTest, AllVoicesLoopingLeavesNothingToSteal) {
  for (size_t i = 0; i < 7; ++i) MakeClip(clips, i, Ramp(100));
  for (int i = 0; i < 6; ++i) device.Play(&clips[static_cast<size_t>(i)], true, false, -1);
  EXPECT_EQ(device.Play(&clips[6], false, true, -1), -1);
}

TEST_F(SoundDeviceTest, PlayingTheSameClipOnItsVoiceDoesNotRestartIt) {
  SoundClip* clip = MakeClip(clips, 0, Ramp(5000));
  ASSERT_EQ(device.Play(clip, false, false, 0), 0);
  device.Pump();
  const uint32_t position = device.VoiceAt(0).position;
  // The position is how far the clip has been mixed, not heard: both buffers are filled although
  // neither has been reported done.
  ASSERT_EQ(position, 2 * SoundDevice::kBufferSize);

  // The call asks for a loop, but as the clip is already on that voice nothing changes, neither
  // the position nor the loop flag.
  EXPECT_EQ(device.Play(clip, true, false, 0), 0);
  EXPECT_EQ(device.VoiceAt(0).position, position);
  EXPECT_FALSE(device.VoiceAt(0).loop);

  // Another clip on that voice does start from its beginning.
  EXPECT_EQ(device.Play(MakeClip(clips, 1, Ramp(10)), true, false, 0), 0);
  EXPECT_EQ(device.VoiceAt(0).position, 0u);
  EXPECT_TRUE(device.VoiceAt(0).loop);
}

// Voices are 0 to 5 and -1 means any, so 6 and -2 are the nearest values outside the range. A
// refused call must leave voice 0 free.
TEST_F(SoundDeviceTest, PlayRejectsNoClipAndVoicesOutOfRange) {
  EXPECT_EQ(device.Play(nullptr, false, false, -1), -1);
  SoundClip* clip = MakeClip(clips, 0, Ramp(10));
  EXPECT_EQ(device.Play(clip, false, false, 6), -1);
  EXPECT_EQ(device.Play(clip, false, false, -2), -1);
  EXPECT_EQ(device.VoiceAt(0).clip, nullptr);
}

TEST_F(SoundDeviceTest, StopAllFreesEveryVoiceAndTheQueueRunsOut) {
  for (size_t i = 0; i < 6; ++i) {
    MakeClip(clips, i, Ramp(4000));
    device.Play(&clips[i], i % 2 == 0, false, -1);
  }
  device.Pump();
  device.StopAll();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(device.VoiceAt(i).clip, nullptr);

  // StopAll frees the voices but does not take back the two buffers already queued. Those still
  // finish, and Pump then adds no more.
  output.FinishOne();
  output.FinishOne();
  device.Pump();
  EXPECT_EQ(output.written.size(), 2u);
}

TEST_F(SoundDeviceTest, NeverMoreThanTwoBuffersQueued) {
  // Ten buffers long, so the clip cannot run out and the limit of two is the only thing that holds
  // Pump back.
  device.Play(MakeClip(clips, 0, Ramp(10 * SoundDevice::kBufferSize)), false, false, -1);
  device.Pump();
  device.Pump();
  EXPECT_EQ(output.written.size(), 2u);
  EXPECT_EQ(device.Queued(), 2);
  output.FinishOne();
  device.Pump();
  EXPECT_EQ(output.written.size(), 3u);
  EXPECT_EQ(device.Queued(), 2);
}

// Each buffer is done before Write returns, so the queue never fills up and one Pump goes on until
// no voice is left.
TEST_F(SoundDeviceTest, OutputThatFinishesAtOnceIsFedUntilTheSoundEnds) {
  output.doneAtOnce = true;
  device.Play(MakeClip(clips, 0, Ramp(3000)), false, false, -1);
  device.Pump();
  EXPECT_EQ(output.written.size(), 3u);  // two with samples, one silent that frees the voice
  EXPECT_EQ(device.Queued(), 0);
}

TEST_F(SoundDeviceTest, EmptyClipFreesItsVoiceAtTheFirstMix) {
  device.Play(MakeClip(clips, 0, {}), false, false, -1);
  // A looping clip without samples has nothing to wrap to; a mixer that kept returning to its
  // start to fill the buffer would not come back from Pump.
  device.Play(MakeClip(clips, 1, {}), true, false, -1);
  device.Pump();
  EXPECT_EQ(device.VoiceAt(0).clip, nullptr);
  ASSERT_FALSE(output.written.empty());
  EXPECT_EQ(output.written[0], Silence(SoundDevice::kBufferSize));
}

TEST_F(SoundDeviceTest, CloseReturnsQueuedBuffersOnce) {
  device.Play(MakeClip(clips, 0, Ramp(5000)), false, false, -1);
  device.Pump();
  device.Close();
  EXPECT_EQ(device.Queued(), 0);
  EXPECT_FALSE(device.IsOpen());
  device.Close();
  // Close resets and closes the output once; the second call finds the device closed and leaves
  // the output alone.
  EXPECT_EQ(output.resets, 1);
  EXPECT_EQ(output.closes, 1);
}

TEST(SoundDeviceWithoutOutput, RunsSilentWithoutTouchingTheOutput) {
  FakeWaveOut output;
  output.devices = 0;
  SoundClip clip;
  clip.Assign(Ramp(50000));
  SoundDevice device(output);
  device.Open();
  // A voice is handed out even without an output, so callers need no special case on a machine
  // without sound.
  EXPECT_EQ(device.Play(&clip, false, false, -1), 0);
  for (int i = 0; i < 4; ++i) device.Pump();
  EXPECT_TRUE(output.written.empty());
  device.Close();
  EXPECT_EQ(output.closes, 0);
}

}  // namespace
}  // namespace zintaro
