// A wave output without a sound card: buffers play against the simulated clock and are kept.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "machine/wave_out.h"

namespace zintaro::platform {

class HeadlessWaveOut : public WaveOut {
 public:
  static constexpr uint32_t kSampleRate = 8000;

  uint32_t DeviceCount() override { return 1; }
  bool Open(uint32_t id, Completion done, void* instance) override;
  void Write(const uint8_t* samples, uint32_t count) override;
  void Reset() override;
  void Close() override;

  // Moves the output's clock to `sample`, counted from the start of the run. Every buffer that has
  // played to its end by then is kept and reported finished, on the calling thread, in order.
  void AdvanceTo(uint64_t sample);

  // Everything played so far, buffer after buffer, without the silence between them.
  const std::vector<uint8_t>& Played() const { return played; }
  uint32_t BuffersWritten() const { return buffersWritten; }

 private:
  struct Queued {
    const uint8_t* samples;
    uint32_t count;
    uint64_t end;  // the sample at which it has played out
  };

  bool open = false;
  Completion done = nullptr;
  void* instance = nullptr;
  uint64_t now = 0;
  std::deque<Queued> queue;
  std::vector<uint8_t> played;
  uint32_t buffersWritten = 0;
};

}  // namespace zintaro::platform
