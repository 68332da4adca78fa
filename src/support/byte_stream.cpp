// ByteStream: growth by appends, little-endian reads, and loading and saving packed files.
#include "support/byte_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "support/file_handle.h"
#include "support/little_endian.h"
#include "support/packed_file.h"

namespace zintaro {
namespace {

// A writer's many small appends should seldom reallocate.
constexpr uint32_t kGrowthSlack = 1024;

// When the length of a file cannot be learnt (a pipe, say), a compressed payload is expanded
// into no more than this; every resource of the game is far smaller.
constexpr uint64_t kUnsizedFileCeiling = 16u << 20;

// Bytes left in the file after its current position, or -1 when the file cannot tell.
int64_t RemainingBytes(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

// How much of an announced compressed length of n bytes to allocate: no more than the rest of
// the file can expand to, so a damaged header cannot ask for gigabytes.
std::size_t ExpandedCapacity(std::FILE* file, uint32_t n) {
  const int64_t remaining = RemainingBytes(file);
  const uint64_t limit = remaining < 0 ? kUnsizedFileCeiling
                                       : ExpansionLimit(static_cast<uint64_t>(remaining));
  return static_cast<std::size_t>(std::min<uint64_t>(n, limit));
}

}  // namespace

ByteStream::ByteStream() : hasBlock(true), position(0) {}

void ByteStream::Release() {
  std::vector<uint8_t>().swap(bytes);
  hasBlock = false;
  position = 0;
}

bool ByteStream::Append(const void* source, uint32_t count) {
  const uint64_t size = bytes.size();
  if (uint64_t{position} + count >= size) {
    const uint64_t grown = size + count + kGrowthSlack;
    if (grown > UINT32_MAX) return false;
    try {
      bytes.resize(static_cast<std::size_t>(grown));
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::fill_n(bytes.begin() + position, count + kGrowthSlack, uint8_t{0});
    hasBlock = true;
  }
  if (count > 0) std::memcpy(bytes.data() + position, source, count);
  position += count;
  return true;
}

bool ByteStream::AppendLittleEndian(uint64_t value, uint32_t count) {
  uint8_t buffer[8];
  WriteLittleEndian(buffer, value, count);
  return Append(buffer, count);
}

bool ByteStream::AppendUInt8(uint8_t value) { return AppendLittleEndian(value, 1); }
bool ByteStream::AppendInt8(int8_t value) {
  return AppendLittleEndian(static_cast<uint8_t>(value), 1);
}
bool ByteStream::AppendUInt16(uint16_t value) { return AppendLittleEndian(value, 2); }
bool ByteStream::AppendInt16(int16_t value) {
  return AppendLittleEndian(static_cast<uint16_t>(value), 2);
}
bool ByteStream::AppendInt32(int32_t value) {
  return AppendLittleEndian(static_cast<uint32_t>(value), 4);
}
bool ByteStream::AppendUInt32(uint32_t value) { return AppendLittleEndian(value, 4); }
bool ByteStream::AppendInt64(int64_t value) {
  return AppendLittleEndian(static_cast<uint64_t>(value), 8);
}

void ByteStream::Take(uint8_t* destination, uint32_t count) {
  const uint32_t size = Size();
  const uint32_t available = position < size ? size - position : 0;
  const uint32_t taken = std::min(count, available);
  if (taken > 0) std::memcpy(destination, bytes.data() + position, taken);
  if (count > taken) std::memset(destination + taken, 0, count - taken);
  position += taken;
}

uint64_t ByteStream::TakeLittleEndian(uint32_t count) {
  uint8_t buffer[8];
  Take(buffer, count);
  return ReadLittleEndian(buffer, count);
}

uint8_t ByteStream::ReadUInt8() { return static_cast<uint8_t>(TakeLittleEndian(1)); }
int8_t ByteStream::ReadInt8() { return static_cast<int8_t>(TakeLittleEndian(1)); }
uint16_t ByteStream::ReadUInt16() { return static_cast<uint16_t>(TakeLittleEndian(2)); }
int16_t ByteStream::ReadInt16() { return static_cast<int16_t>(TakeLittleEndian(2)); }
int32_t ByteStream::ReadInt32() { return static_cast<int32_t>(TakeLittleEndian(4)); }
uint32_t ByteStream::ReadUInt32() { return static_cast<uint32_t>(TakeLittleEndian(4)); }
int64_t ByteStream::ReadInt64() { return static_cast<int64_t>(TakeLittleEndian(8)); }

bool ByteStream::ReadBytes(void* destination, uint32_t count) {
  Take(static_cast<uint8_t*>(destination), count);
  return true;
}

bool ByteStream::Load(const std::string& path) {
  const FileHandle file = OpenFile(path, "rb");
  if (!file) return false;

  // A header cut short reads as if its missing bytes were zero.
  uint8_t header[kPackedHeaderSize] = {};
  if (std::fread(header, 1, sizeof header, file.get()) < sizeof header) std::clearerr(file.get());
  const uint32_t n = ReadLittleEndian32(header);

  // The new content is built aside so that a failed allocation leaves the stream as it was.
  // Whatever a short file lacks stays zero.
  std::vector<uint8_t> content;
  try {
    if (n <= kLargestRawContent) {
      content.resize(n);
      if (n > 0 && std::fread(content.data(), 1, n, file.get()) < n) std::clearerr(file.get());
    } else {
      content.resize(ExpandedCapacity(file.get(), n));
      // The decoder never takes more than CompressBound of what it makes, and reads zeros past
      // the end of what the file holds: one read of that much gives it all it can use.
      std::vector<uint8_t> payload(CompressBound(content.size()));
      payload.resize(std::fread(payload.data(), 1, payload.size(), file.get()));
      ExpandBuffer(payload.data(), payload.size(), content.data(), content.size());
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  bytes.swap(content);
  hasBlock = true;
  position = 0;
  return true;
}

bool ByteStream::Save(const std::string& path) const {
  const uint32_t n = position;
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(kPackedHeaderSize + (n <= kLargestRawContent ? n : CompressBound(n)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  WriteLittleEndian(buffer.data(), n, kPackedHeaderSize);
  std::size_t payload = n;
  if (n <= kLargestRawContent) {
    if (n > 0) std::memcpy(buffer.data() + kPackedHeaderSize, bytes.data(), n);
  } else {
    payload = Compress(bytes.data(), n, buffer.data() + kPackedHeaderSize);
  }

  FileHandle file = OpenFile(path, "wb");
  if (!file) return false;
  // A short write or a failed close would leave a damaged file behind; say so rather than
  // report success.
  const std::size_t total = kPackedHeaderSize + payload;
  const bool written = std::fwrite(buffer.data(), 1, total, file.get()) == total;
  const bool closed = std::fclose(file.release()) == 0;
  return written && closed;
}

}  // namespace zintaro
