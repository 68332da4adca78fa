// The sound output's voices, its additive mixer and the two-buffer queue of the wave output.
#include "audio/sound_device.h"

#include <algorithm>

namespace zintaro {
namespace {

// The additive mixer of every voice: each byte becomes min(255, max(0, out + sample - 128)), so
// the clipping happens after each voice in voice order.
void MixAdditive(Voice& voice, uint8_t* buffer, uint32_t count) {
  const SoundClip& clip = *voice.clip;
  const uint8_t* samples = clip.Samples();
  const uint32_t length = clip.Length();
  auto add = [](uint8_t out, uint8_t sample) {
    return static_cast<uint8_t>(std::clamp(out + sample - 128, 0, 255));
  };

  if (!voice.loop) {
    // A finished voice is freed one buffer after its last sample, so that buffer is still
    // queued and silent for it.
    if (voice.position >= length) {
      voice.clip = nullptr;
      return;
    }
    const uint32_t n = std::min(count, length - voice.position);
    for (uint32_t i = 0; i < n; ++i) buffer[i] = add(buffer[i], samples[voice.position + i]);
    voice.position += n;
    return;
  }

  if (length == 0) return;  // an empty looping clip has nothing to repeat
  for (uint32_t i = 0; i < count; ++i) {
    if (voice.position >= length) voice.position = 0;
    buffer[i] = add(buffer[i], samples[voice.position]);
    if (++voice.position == length) voice.position = 0;
  }
}

}  // namespace

SoundDevice::SoundDevice(platform::WaveOut& waveOut) : output(waveOut) {
  for (Voice& voice : voices) voice.mix = MixAdditive;
}

SoundDevice::~SoundDevice() { Close(); }

void SoundDevice::Open() {
  Close();
  for (Voice& voice : voices) voice = Voice{MixAdditive, 0, nullptr, false};
  const uint32_t devices = output.DeviceCount();
  for (uint32_t id = 0; id < devices && !open; ++id)
    open = output.Open(id, &SoundDevice::BufferDone, this);
  queued.store(0);
  nextBuffer = 0;
}

void SoundDevice::Close() {
  if (!open) return;
  output.Reset();
  output.Close();
  open = false;
}

int SoundDevice::Play(const SoundClip* clip, bool loop, bool steal, int voice) {
  if (clip == nullptr) return -1;
  if (voice == -1) {
    for (int i = 0; i < kVoiceCount && voice == -1; ++i)
      if (voices[static_cast<size_t>(i)].clip == nullptr) voice = i;
    for (int i = kVoiceCount - 1; i >= 0 && voice == -1 && steal; --i)
      if (!voices[static_cast<size_t>(i)].loop) voice = i;
    if (voice == -1) return -1;
  }
  if (voice < 0 || voice >= kVoiceCount) return -1;

  Voice& chosen = voices[static_cast<size_t>(voice)];
  if (chosen.clip != clip) {
    chosen.clip = clip;
    chosen.position = 0;
    chosen.loop = loop;
  }
  return voice;
}

void SoundDevice::StopAll() {
  for (Voice& voice : voices) voice.clip = nullptr;
}

void SoundDevice::Pump() {
  // The buffer at nextBuffer is never one the output still holds: at most two are queued, and
  // the other one is the last handed over.
  while (queued.load() < 2) {
    uint8_t* buffer = buffers[nextBuffer].data();
    if (!MixBuffer(buffer)) return;
    // Counted before the write: the output may report the buffer done before Write returns.
    queued.fetch_add(1);
    output.Write(buffer, kBufferSize);
    nextBuffer = 1 - nextBuffer;
  }
}

bool SoundDevice::Playing() const {
  return std::any_of(voices.begin(), voices.end(),
                     [](const Voice& voice) { return voice.clip != nullptr; });
}

bool SoundDevice::MixBuffer(uint8_t* buffer) {
  if (!Playing()) return false;
  std::fill_n(buffer, kBufferSize, uint8_t{128});
  for (Voice& voice : voices)
    if (voice.clip != nullptr) voice.mix(voice, buffer, kBufferSize);
  return true;
}

void SoundDevice::BufferDone(void* instance) {
  static_cast<SoundDevice*>(instance)->queued.fetch_sub(1);
}

}  // namespace zintaro
