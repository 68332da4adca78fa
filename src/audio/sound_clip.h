// One sound effect: the samples of a WAV file's data chunk, held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zintaro {

// Samples are played as they stand: 8-bit unsigned mono at 8000 a second, silence at 128; the
// file's own format chunk is not read. Voices of the sound device point at a clip without owning
// it, so a clip neither copies nor moves, and every voice must be stopped before it is destroyed.
class SoundClip {
 public:
  SoundClip() = default;
  SoundClip(const SoundClip&) = delete;
  SoundClip& operator=(const SoundClip&) = delete;

  // Replaces the samples with those of the WAV file at `path`. False, and an empty clip, when the
  // file cannot be read or is no RIFF/WAVE file; a file without a "data" chunk loads empty.
  bool Load(const std::string& path);
  // The same walk over a file already in memory.
  bool LoadFromMemory(const uint8_t* data, size_t size);
  // Takes the samples as they are (clips made by hand).
  void Assign(std::vector<uint8_t> bytes);

  const uint8_t* Samples() const { return samples.data(); }
  uint32_t Length() const { return static_cast<uint32_t>(samples.size()); }

 private:
  std::vector<uint8_t> samples;
};

}  // namespace zintaro
