// The wave output on the desktop's sound card, through an SDL audio device.
#pragma once

#include <cstdint>
#include <deque>

#include "machine/wave_out.h"

namespace zintaro::platform {

class SdlWaveOut : public WaveOut {
 public:
  SdlWaveOut();
  ~SdlWaveOut() override;
  SdlWaveOut(const SdlWaveOut&) = delete;
  SdlWaveOut& operator=(const SdlWaveOut&) = delete;

  // 1 (the system's default output) when the sound system started, else 0.
  uint32_t DeviceCount() override;
  bool Open(uint32_t id, Completion done, void* instance) override;
  void Write(const uint8_t* samples, uint32_t count) override;
  void Reset() override;
  void Close() override;
  // Lets the sound card go while nothing is queued, so that SDL's audio thread stops waking
  // (and the sound server may suspend the card); the next Write takes it again. False when
  // something still plays.
  bool Rest();
  bool Resting() const { return resting; }
  // No device could be had: the sound system did not start or opened nothing.
  bool DeviceMissing() const { return missing; }

 private:
  struct Queued {
    const uint8_t* samples;
    uint32_t count;
    uint32_t position;
  };

  static void Fill(void* self, uint8_t* stream, int length);
  bool OpenDevice();

  bool started = false;
  bool missing = false;
  uint32_t device = 0;
  // Open, but with the device let go by Rest.
  bool resting = false;
  Completion done = nullptr;
  void* instance = nullptr;
  // Shared with the audio thread under the device's lock.
  std::deque<Queued> queue;
};

}  // namespace zintaro::platform
