// A 1-bit picture of the opaque pixels of an image, stored in bands of 32 columns.
#pragma once

#include <cstdint>
#include <vector>

namespace zintaro {

class ByteStream;
class Image;

class Mask {
 public:
  Mask() = default;
  Mask(int32_t newWidth, int32_t newHeight) { Create(newWidth, newHeight); }

  // All bits clear; a negative size counts as 0.
  void Create(int32_t width, int32_t height);
  // The pixels that drawing the image covers: all of an unkeyed image, the non-zero ones of a
  // keyed image.
  static Mask FromImage(const Image& image);

  // Bands of 32 columns; a width of 0 still has one band.
  static int32_t Bands(int32_t width);

  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  bool Bit(int32_t x, int32_t y) const;
  void SetBit(int32_t x, int32_t y, bool set);
  // Band by band, each top row first: pixel (x, y) is bit x % 32 of word (x / 32) × height + y.
  const std::vector<uint32_t>& Words() const { return bits; }

  // One mask record: width and height as bytes, then the words. Write refuses a mask wider or
  // taller than 255, which the record cannot hold.
  void Read(ByteStream& stream);
  bool Write(ByteStream& stream) const;

 private:
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> bits;
};

}  // namespace zintaro
