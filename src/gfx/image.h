// One RGB565 picture of a sprite sheet, with its anchor, and the three ways it is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/surface.h"

namespace zintaro {

class ByteStream;

class Image {
 public:
  Image() = default;
  // An image made in code; pixels are row-major from the top-left. Missing pixels are 0 and
  // surplus ones are dropped, so the buffer always holds exactly width × height colours.
  Image(uint8_t newWidth, uint8_t newHeight, std::vector<Colour> newPixels = {});

  // Reads one image record, replacing what the image held.
  void Read(ByteStream& stream);
  // Appends the image as one record, the mirror of Read.
  bool Write(ByteStream& stream) const;

  // Drawing takes the point where the anchor lands; see AnchoredX/AnchoredY.
  void DrawOpaqueClipped(Surface& surface, int32_t x, int32_t y) const;
  // Pixels of value 0 leave the surface unchanged.
  void DrawKeyed(Surface& surface, int32_t x, int32_t y) const;
  // Every non-zero pixel is written in the given colour (the font's glyphs).
  void DrawSilhouette(Surface& surface, int32_t x, int32_t y, Colour colour) const;

  // Where the top-left stored pixel goes when the anchor is put at (x, y).
  int32_t AnchoredX(int32_t x) const { return x - pivotX + offsetX; }
  int32_t AnchoredY(int32_t y) const { return y - pivotY + offsetY; }

  uint8_t Width() const { return width; }
  uint8_t Height() const { return height; }
  const std::vector<Colour>& Pixels() const { return pixels; }
  Colour PixelAt(int32_t column, int32_t row) const;
  void SetPixel(int32_t column, int32_t row, Colour colour);

  // Placement and bookkeeping, carried in the file as they stand.
  int8_t offsetX = 0;
  int8_t offsetY = 0;
  uint8_t pivotX = 0;
  uint8_t pivotY = 0;
  std::array<uint8_t, 5> attributes{};
  uint8_t keyed = 0;
  uint16_t id = 0;

 private:
  uint8_t width = 0;
  uint8_t height = 0;
  std::vector<Colour> pixels;
};

}  // namespace zintaro
