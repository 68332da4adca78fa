// Unsigned little-endian numbers of one to eight bytes, read from and written into byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zintaro {

// The `count` bytes at `bytes`, the lowest first.
inline uint64_t ReadLittleEndian(const uint8_t* bytes, std::size_t count) {
  uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

inline uint32_t ReadLittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(ReadLittleEndian(bytes, 4));
}

// The low `count` bytes of `value` into `bytes`, the lowest first.
inline void WriteLittleEndian(uint8_t* bytes, uint64_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void AppendLittleEndian(std::vector<uint8_t>& out, uint64_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace zintaro
