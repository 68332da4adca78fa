// The wave output the sound device plays through: queued buffers of 8-bit mono samples.
//
// The samples are unsigned, 8000 a second; each buffer is reported back when it has been played.
#pragma once

#include <cstdint>

namespace zintaro::platform {

class WaveOut {
 public:
  // Called once for every finished buffer, on the output's own thread.
  using Completion = void (*)(void* instance);

  virtual ~WaveOut() = default;

  // How many output devices there are; the device tries ids 0, 1, ... below it.
  virtual uint32_t DeviceCount() = 0;
  // Opens device `id` at 8000 Hz, unsigned 8-bit, mono. True when it opened.
  virtual bool Open(uint32_t id, Completion done, void* instance) = 0;
  // Queues `count` samples. The block stays the caller's and must stay untouched until its
  // completion has been reported. Does nothing when the output is not open.
  virtual void Write(const uint8_t* samples, uint32_t count) = 0;
  // Stops at once; every buffer still queued is reported finished before this returns.
  virtual void Reset() = 0;
  // Closes the device; no completion is reported afterwards.
  virtual void Close() = 0;
};

}  // namespace zintaro::platform
