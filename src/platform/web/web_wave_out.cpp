// The browser's wave output: each buffer is handed to WebAudio at 8000 samples a second.
#include "platform/web/web_wave_out.h"

#include <emscripten.h>

#include <algorithm>

namespace zintaro::platform {
namespace {

// Plays the samples right after the ones already given, once the page's sound has started (the
// page's script starts it on the first key or touch).
EM_JS(void, QueueSamples, (const uint8_t* samples, uint32_t count), {
  const sound = Module.zintaroSound;
  if (!sound || sound.context.state !== 'running') return;
  const context = sound.context;
  const buffer = context.createBuffer(1, count, 8000);
  const channel = buffer.getChannelData(0);
  for (let i = 0; i < count; ++i) channel[i] = (HEAPU8[samples + i] - 128) / 128;
  const source = context.createBufferSource();
  source.buffer = buffer;
  source.connect(context.destination);
  // A little ahead of now, so that a buffer given late still starts whole.
  const start = Math.max(sound.next, context.currentTime + 0.02);
  source.start(start);
  sound.next = start + count / 8000;
  sound.sources.add(source);
  source.onended = () => sound.sources.delete(source);
});

EM_JS(void, StopSamples, (), {
  const sound = Module.zintaroSound;
  if (!sound) return;
  for (const source of sound.sources) source.stop();
  sound.sources.clear();
  sound.next = 0;
});

}  // namespace

bool WebWaveOut::Open(uint32_t id, Completion doneRoutine, void* doneInstance) {
  if (id != 0 || open) return false;
  open = true;
  done = doneRoutine;
  instance = doneInstance;
  return true;
}

void WebWaveOut::Write(const uint8_t* samples, uint32_t count) {
  if (!open) return;
  // A buffer starts when the one before it ends, or now when the output had fallen silent.
  const uint64_t start = ends.empty() ? clock : std::max(clock, ends.back());
  ends.push_back(start + count);
  QueueSamples(samples, count);
}

void WebWaveOut::Update(uint32_t now) {
  // The first call only sets the clock going; wrapping clocks count on through the difference.
  if (started) clock += uint64_t{now - lastNow} * 8;
  started = true;
  lastNow = now;
  while (!ends.empty() && ends.front() <= clock) {
    ends.pop_front();
    if (done != nullptr) done(instance);
  }
}

void WebWaveOut::Reset() {
  if (!open) return;
  StopSamples();
  while (!ends.empty()) {
    ends.pop_front();
    if (done != nullptr) done(instance);
  }
}

void WebWaveOut::Close() {
  if (open) StopSamples();
  ends.clear();
  open = false;
  done = nullptr;
  instance = nullptr;
}

}  // namespace zintaro::platform
