// Fuzz target: a WAV file, loaded and played.
//
// A clip that loads holds bytes of the file and no more, and it plays through the sound
// output, once and looping, without reading past its samples.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "audio/sound_clip.h"
#include "audio/sound_device.h"
#include "fuzz_support.h"
#include "machine/wave_out.h"

using zintaro::fuzz::Require;

namespace zintaro {
namespace {

// The RIFF header and the header of the data chunk come before any sample.
constexpr size_t kHeadersBeforeSamples = 12 + 8;
constexpr int kBuffersPlayed = 6;

// An output that holds what is written until it is told the buffers have played.
class HeldWaveOut : public platform::WaveOut {
 public:
  uint32_t DeviceCount() override { return 1; }
  bool Open(uint32_t, Completion routine, void* data) override {
    done = routine;
    instance = data;
    return true;
  }
  void Write(const uint8_t*, uint32_t count) override {
    Require(count == SoundDevice::kBufferSize, "whole buffers are written");
    ++pending;
  }
  void PlayOut() {
    for (; pending > 0; --pending) done(instance);
  }
  void Reset() override {}
  void Close() override {}

  uint32_t pending = 0;

 private:
  Completion done = nullptr;
  void* instance = nullptr;
};

}  // namespace
}  // namespace zintaro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  SoundClip clip;
  if (!clip.LoadFromMemory(data, size)) {
    Require(clip.Length() == 0, "a file that is refused leaves an empty clip");
    return 0;
  }
  if (clip.Length() > 0) {
    Require(size >= kHeadersBeforeSamples && clip.Length() <= size - kHeadersBeforeSamples,
            "a clip holds no more bytes than the file has after its headers");
    const std::boyer_moore_horspool_searcher samples(clip.Samples(),
                                                     clip.Samples() + clip.Length());
    Require(std::search(data + kHeadersBeforeSamples, data + size, samples) != data + size,
            "the samples are bytes of the file");
  }

  HeldWaveOut output;
  SoundDevice device(output);
  device.Open();
  Require(device.Play(&clip, false, false, -1) == 0, "a one-shot sound takes the first voice");
  Require(device.Play(&clip, true, false, 1) == 1, "a looping sound takes the voice asked for");
  for (int i = 0; i < kBuffersPlayed; ++i) {
    device.Pump();
    Require(device.Queued() == 2 && output.pending == 2,
            "a playing output is kept two buffers ahead");
    output.PlayOut();
  }
  // The one-shot voice is free one buffer after its last sample.
  const uint32_t buffersOfSound =
      (clip.Length() + SoundDevice::kBufferSize - 1) / SoundDevice::kBufferSize;
  if (buffersOfSound + 1 < kBuffersPlayed * 2u)
    Require(device.VoiceAt(0).clip == nullptr, "a finished one-shot sound frees its voice");
  device.StopAll();
  device.Close();
  return 0;
}
