// Mask words and bits, mask records of the .msk file, and masks made from images.
#include "gfx/mask.h"

#include <algorithm>
#include <cstddef>

#include "gfx/image.h"
#include "support/byte_stream.h"
#include "support/little_endian.h"

namespace zintaro {

int32_t Mask::Bands(int32_t width) {
  // Truncating toward zero, so an empty mask still has one band; a negative one has none.
  return std::max((width - 1) / 32 + 1, 0);
}

void Mask::Create(int32_t newWidth, int32_t newHeight) {
  width = std::max(newWidth, 0);
  height = std::max(newHeight, 0);
  bits.assign(static_cast<size_t>(Bands(width)) * static_cast<size_t>(height), 0);
}

Mask Mask::FromImage(const Image& image) {
  Mask mask(image.Width(), image.Height());
  for (int32_t y = 0; y < mask.height; ++y)
    for (int32_t x = 0; x < mask.width; ++x)
      mask.SetBit(x, y, image.keyed == 0 || image.PixelAt(x, y) != 0);
  return mask;
}

bool Mask::Bit(int32_t x, int32_t y) const {
  if (x < 0 || x >= width || y < 0 || y >= height) return false;
  return (bits[static_cast<size_t>(x / 32) * height + y] >> (x % 32)) & 1u;
}

void Mask::SetBit(int32_t x, int32_t y, bool set) {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  uint32_t& word = bits[static_cast<size_t>(x / 32) * height + y];
  const uint32_t bit = 1u << (x % 32);
  word = set ? (word | bit) : (word & ~bit);
}

void Mask::Read(ByteStream& stream) {
  const uint8_t newWidth = stream.ReadUInt8();
  const uint8_t newHeight = stream.ReadUInt8();
  Create(newWidth, newHeight);
  // Every word in one take; what the stream lacks reads as clear bits, as word by word.
  std::vector<uint8_t> bytes(bits.size() * 4);
  stream.ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = ReadLittleEndian32(&bytes[4 * i]);
}

bool Mask::Write(ByteStream& stream) const {
  // The record keeps its size in two bytes; a bigger mask could not be read back.
  if (width > 255 || height > 255) return false;
  bool ok = stream.AppendUInt8(static_cast<uint8_t>(width)) &&
            stream.AppendUInt8(static_cast<uint8_t>(height));
  for (uint32_t word : bits) ok = ok && stream.AppendUInt32(word);
  return ok;
}

}  // namespace zintaro
