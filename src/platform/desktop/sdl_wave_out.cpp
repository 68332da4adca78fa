// The wave output on the desktop's sound card, through an SDL audio device.
#include "platform/desktop/sdl_wave_out.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/desktop/quiet_stderr.h"

namespace zintaro::platform {

SdlWaveOut::SdlWaveOut() {
  const QuietStderr quiet;
  started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlWaveOut::~SdlWaveOut() {
  Close();
  if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint32_t SdlWaveOut::DeviceCount() {
  if (!started) missing = true;
  return started ? 1 : 0;
}

bool SdlWaveOut::Open(uint32_t id, Completion doneRoutine, void* doneInstance) {
  if (!started || id != 0 || device != 0 || resting) return false;
  done = doneRoutine;
  instance = doneInstance;
  if (OpenDevice()) return true;
  missing = true;
  done = nullptr;
  instance = nullptr;
  return false;
}

bool SdlWaveOut::OpenDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = 8000;
  wanted.format = AUDIO_U8;
  wanted.channels = 1;
  // 32 ms a callback: short against the 199 ms buffers, so each is reported soon after it ends.
  wanted.samples = 256;
  wanted.callback = &SdlWaveOut::Fill;
  wanted.userdata = this;
  // No changes allowed: SDL converts to whatever the hardware takes.
  {
    const QuietStderr quiet;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  }
  if (device == 0) return false;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void SdlWaveOut::Write(const uint8_t* samples, uint32_t count) {
  if (resting) {
    resting = false;
    // A card that went away meanwhile plays nothing, but the buffer still comes back.
    if (!OpenDevice()) {
      if (done != nullptr) done(instance);
      resting = true;
      return;
    }
  }
  if (device == 0) return;
  SDL_LockAudioDevice(device);
  queue.push_back({samples, count, 0});
  SDL_UnlockAudioDevice(device);
}

void SdlWaveOut::Fill(void* self, uint8_t* stream, int length) {
  auto& out = *static_cast<SdlWaveOut*>(self);
  auto wanted = static_cast<uint32_t>(length);
  while (wanted > 0 && !out.queue.empty()) {
    Queued& front = out.queue.front();
    const uint32_t n = std::min(wanted, front.count - front.position);
    std::memcpy(stream, front.samples + front.position, n);
    stream += n;
    wanted -= n;
    front.position += n;
    if (front.position == front.count) {
      out.queue.pop_front();
      if (out.done != nullptr) out.done(out.instance);
    }
  }
  std::memset(stream, 128, wanted);
}

void SdlWaveOut::Reset() {
  if (device == 0) return;
  // With the device locked the audio thread is outside Fill, so no report can come after ours.
  SDL_LockAudioDevice(device);
  const std::size_t stopped = queue.size();
  queue.clear();
  SDL_UnlockAudioDevice(device);
  for (std::size_t i = 0; i < stopped; ++i)
    if (done != nullptr) done(instance);
}

bool SdlWaveOut::Rest() {
  if (device == 0) return resting;
  SDL_LockAudioDevice(device);
  const bool quiet = queue.empty();
  SDL_UnlockAudioDevice(device);
  if (!quiet) return false;
  SDL_CloseAudioDevice(device);
  device = 0;
  resting = true;
  return true;
}

void SdlWaveOut::Close() {
  if (resting) {
    resting = false;
    done = nullptr;
    instance = nullptr;
  }
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  queue.clear();
  done = nullptr;
  instance = nullptr;
}

}  // namespace zintaro::platform
