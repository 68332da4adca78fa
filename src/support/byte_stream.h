// ByteStream: a packed resource file in memory, read field by field or built by appends and saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zintaro {

// One stream is either written (appends, then Save) or read (Load, then reads). While writing,
// Size() is the capacity of the block and Position() the end of the content; after Load, Size()
// is the number of bytes loaded and Position() the read cursor. Values are little-endian and
// unaligned.
//
// Damaged files load anyway, with whatever bytes they lack read as zero (a header cut short
// included). Size() is then the length the header announces, except that a compressed payload
// gets no bigger block than it could possibly expand to (ExpansionLimit in packed_file.h), so a
// header announcing gigabytes in a small file costs little memory and time. A read past the end
// of the block gives zeros and leaves the cursor at the end.
class ByteStream {
 public:
  ByteStream();
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  ByteStream(ByteStream&&) = default;
  ByteStream& operator=(ByteStream&&) = default;
  ~ByteStream() = default;

  // Frees the block now; the stream is left empty without a block. An append after it starts a
  // new block.
  void Release();

  // Appends return false, leaving the stream as it was, when the block cannot grow.
  bool Append(const void* source, uint32_t count);
  bool AppendUInt8(uint8_t value);
  bool AppendInt8(int8_t value);
  bool AppendUInt16(uint16_t value);
  bool AppendInt16(int16_t value);
  bool AppendInt32(int32_t value);
  bool AppendUInt32(uint32_t value);
  bool AppendInt64(int64_t value);

  uint8_t ReadUInt8();
  int8_t ReadInt8();
  uint16_t ReadUInt16();
  int16_t ReadInt16();
  int32_t ReadInt32();
  uint32_t ReadUInt32();
  int64_t ReadInt64();
  // Always true; the bytes past the end of the block are given as zeros.
  bool ReadBytes(void* destination, uint32_t count);

  // False only when the file cannot be opened (or its block cannot be allocated); the stream is
  // then unchanged.
  bool Load(const std::string& path);
  // Writes the Position() bytes appended so far; false only when the file cannot be created.
  bool Save(const std::string& path) const;

  // The block; null when the stream has none (and possibly when it is empty).
  const uint8_t* Bytes() const { return hasBlock ? bytes.data() : nullptr; }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  uint32_t Position() const { return position; }
  bool HasBlock() const { return hasBlock; }
  // True while the read cursor has bytes of the block ahead of it.
  bool ContentLeft() const { return position < Size(); }

 private:
  // Takes count bytes at the cursor into destination, zeros past the block.
  void Take(uint8_t* destination, uint32_t count);
  uint64_t TakeLittleEndian(uint32_t count);
  bool AppendLittleEndian(uint64_t value, uint32_t count);

  std::vector<uint8_t> bytes;
  bool hasBlock;
  uint32_t position;
};

}  // namespace zintaro
