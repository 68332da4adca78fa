// The sound output: six voices mixed in software into two alternating buffers for the wave output.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "audio/sound_clip.h"
#include "machine/wave_out.h"

namespace zintaro {

struct Voice;
// Mixes the next samples of a voice into a buffer of `count` bytes around 128.
using MixRoutine = void (*)(Voice& voice, uint8_t* buffer, uint32_t count);

struct Voice {
  MixRoutine mix = nullptr;
  uint32_t position = 0;            // next sample of the clip
  const SoundClip* clip = nullptr;  // not owned; none means the voice is free
  bool loop = false;                // start the clip again when it ends
};

class SoundDevice {
 public:
  static constexpr int kVoiceCount = 6;
  static constexpr uint32_t kBufferSize = 1592;  // 199 ms at 8000 samples a second

  // The output stays the caller's and must outlive the device.
  explicit SoundDevice(platform::WaveOut& waveOut);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Frees the voices and opens the first output device that accepts the format. When none does,
  // the device runs on without sound.
  void Open();
  // Stops the output; buffers still queued are returned first. Safe to call twice.
  void Close();

  // Starts `clip` on `voice` (0 to 5), or on a voice the device chooses when `voice` is -1: the
  // lowest free one, else with `steal` the highest one that does not loop. A voice already
  // playing this clip goes on undisturbed. The voice used, or -1 when nothing plays.
  int Play(const SoundClip* clip, bool loop, bool steal, int voice);
  // Frees all six voices; the buffers already queued still play out.
  void StopAll();
  // Mixes and queues buffers while fewer than two are queued and some voice plays.
  void Pump();

  bool IsOpen() const { return open; }
  // Some voice has a clip.
  bool Playing() const;
  int32_t Queued() const { return queued.load(); }
  const Voice& VoiceAt(int index) const { return voices[static_cast<size_t>(index)]; }

 private:
  static void BufferDone(void* instance);
  bool MixBuffer(uint8_t* buffer);

  platform::WaveOut& output;
  bool open = false;
  std::array<std::array<uint8_t, kBufferSize>, 2> buffers{};
  // Raised by the main thread, lowered by the output's thread when a buffer has played.
  std::atomic<int32_t> queued{0};
  uint32_t nextBuffer = 0;
  std::array<Voice, kVoiceCount> voices{};
};

}  // namespace zintaro
