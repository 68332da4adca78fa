// The browser's wave output: each buffer is handed to WebAudio at 8000 samples a second.
//
// Browsers start sound only after the player has pressed a key or touched the page; until then
// the buffers play silently against the clock, so the game runs the same either way.
#pragma once

#include <cstdint>
#include <deque>

#include "machine/wave_out.h"

namespace zintaro::platform {

class WebWaveOut : public WaveOut {
 public:
  uint32_t DeviceCount() override { return 1; }
  bool Open(uint32_t id, Completion done, void* instance) override;
  void Write(const uint8_t* samples, uint32_t count) override;
  void Reset() override;
  void Close() override;

  // Reports every buffer that has played to its end by `now` (the machine's clock, in
  // milliseconds) finished, in order. The machine calls it before each frame.
  void Update(uint32_t now);

 private:
  bool open = false;
  Completion done = nullptr;
  void* instance = nullptr;
  // When each queued buffer has played out, in eighths of a millisecond (one sample each) of
  // the machine's clock.
  std::deque<uint64_t> ends;
  uint64_t clock = 0;
  uint32_t lastNow = 0;
  bool started = false;
};

}  // namespace zintaro::platform
