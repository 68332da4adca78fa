// Loading a sound clip: the RIFF/WAVE chunk walk that finds the samples.
#include "audio/sound_clip.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/file_handle.h"
#include "support/little_endian.h"

namespace zintaro {
namespace {

constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;

}  // namespace

bool SoundClip::Load(const std::string& path) {
  samples.clear();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  return LoadFromMemory(bytes.data(), bytes.size());
}

bool SoundClip::LoadFromMemory(const uint8_t* data, size_t size) {
  samples.clear();
  if (size < kRiffHeaderSize || std::memcmp(data, "RIFF", 4) != 0 ||
      std::memcmp(data + 8, "WAVE", 4) != 0)
    return false;

  // The last "data" chunk wins. Offsets are kept wide so that a huge chunk size read from a
  // damaged file ends the walk instead of wrapping around to an earlier offset.
  const uint8_t* found = nullptr;
  size_t foundLength = 0;
  uint64_t offset = kRiffHeaderSize;
  while (offset + kChunkHeaderSize <= size) {
    const uint8_t* chunk = data + offset;
    const uint32_t chunkSize = ReadLittleEndian32(chunk + 4);
    const uint64_t start = offset + kChunkHeaderSize;
    if (std::memcmp(chunk, "data", 4) == 0) {
      found = data + start;
      foundLength = static_cast<size_t>(std::min<uint64_t>(chunkSize, size - start));
    }
    // Chunks are padded to an even size; the pad byte is not counted in the size.
    offset = start + chunkSize + (chunkSize & 1u);
  }
  if (found != nullptr) samples.assign(found, found + foundLength);
  return true;
}

void SoundClip::Assign(std::vector<uint8_t> bytes) { samples = std::move(bytes); }

}  // namespace zintaro
