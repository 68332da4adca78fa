// A wave output without a sound card: buffers play against the simulated clock and are kept.
#include "platform/headless/headless_wave_out.h"

#include <algorithm>

namespace zintaro::platform {

bool HeadlessWaveOut::Open(uint32_t id, Completion doneRoutine, void* doneInstance) {
  if (id != 0 || open) return false;
  open = true;
  done = doneRoutine;
  instance = doneInstance;
  return true;
}

void HeadlessWaveOut::Write(const uint8_t* samples, uint32_t count) {
  if (!open) return;
  // A buffer starts when the one before it ends, or now when the output had fallen silent.
  const uint64_t start = queue.empty() ? now : std::max(now, queue.back().end);
  queue.push_back({samples, count, start + count});
  ++buffersWritten;
}

void HeadlessWaveOut::AdvanceTo(uint64_t sample) {
  now = std::max(now, sample);
  while (!queue.empty() && queue.front().end <= now) {
    const Queued finished = queue.front();
    queue.pop_front();
    played.insert(played.end(), finished.samples, finished.samples + finished.count);
    if (done != nullptr) done(instance);
  }
}

void HeadlessWaveOut::Reset() {
  if (!open) return;
  // The buffer that is playing is heard up to now; the ones behind it not at all.
  while (!queue.empty()) {
    const Queued stopped = queue.front();
    queue.pop_front();
    const uint64_t start = stopped.end - stopped.count;
    const uint64_t heard = now > start ? std::min<uint64_t>(now - start, stopped.count) : 0;
    played.insert(played.end(), stopped.samples, stopped.samples + heard);
    if (done != nullptr) done(instance);
  }
}

void HeadlessWaveOut::Close() {
  queue.clear();
  open = false;
  done = nullptr;
  instance = nullptr;
}

}  // namespace zintaro::platform
