// Image records of the .spr file and the opaque, keyed and silhouette drawing of an image.
#include "gfx/image.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "support/byte_stream.h"

namespace zintaro {

namespace {

// The part of the image, placed at (left, top), that lies on the surface; false when none does.
bool VisiblePart(const Surface& surface, int32_t left, int32_t top, uint8_t width, uint8_t height,
                 Rect& part) {
  part = Rect{left, left + width, top, top + height};
  if (width == 0 || height == 0) return false;
  return surface.Clip(part);
}

size_t PixelIndex(int32_t column, int32_t row, uint8_t width) {
  return static_cast<size_t>(column) + static_cast<size_t>(row) * width;
}

// Calls plot(column, row, pixel), in surface coordinates, for every non-zero pixel of a picture
// whose top-left stands at (left, top), leaving out whatever falls off the surface.
template <typename Plot>
void ForEachSetPixel(const Surface& surface, int32_t left, int32_t top, uint8_t width,
                     uint8_t height, const std::vector<Colour>& pixels, Plot plot) {
  Rect part;
  if (!VisiblePart(surface, left, top, width, height, part)) return;
  for (int32_t row = part.top; row < part.bottom; ++row) {
    for (int32_t column = part.left; column < part.right; ++column) {
      const Colour pixel = pixels[PixelIndex(column - left, row - top, width)];
      if (pixel != 0) plot(column, row, pixel);
    }
  }
}

}  // namespace

Image::Image(uint8_t newWidth, uint8_t newHeight, std::vector<Colour> newPixels)
    : width(newWidth), height(newHeight), pixels(std::move(newPixels)) {
  pixels.resize(static_cast<size_t>(width) * height, 0);
}

void Image::Read(ByteStream& stream) {
  width = stream.ReadUInt8();
  height = stream.ReadUInt8();
  offsetX = stream.ReadInt8();
  offsetY = stream.ReadInt8();
  pivotX = stream.ReadUInt8();
  pivotY = stream.ReadUInt8();
  for (uint8_t& attribute : attributes) attribute = stream.ReadUInt8();
  keyed = stream.ReadUInt8();
  id = stream.ReadUInt16();
  // All the rows in one take; what the stream lacks reads as black, as field by field.
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<uint8_t> rgb(count * 3);
  stream.ReadBytes(rgb.data(), static_cast<uint32_t>(rgb.size()));
  pixels.resize(count);
  for (size_t i = 0; i < count; ++i)
    pixels[i] = PackRgb565(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

bool Image::Write(ByteStream& stream) const {
  bool ok = stream.AppendUInt8(width) && stream.AppendUInt8(height) && stream.AppendInt8(offsetX) &&
            stream.AppendInt8(offsetY) && stream.AppendUInt8(pivotX) && stream.AppendUInt8(pivotY);
  for (uint8_t attribute : attributes) ok = ok && stream.AppendUInt8(attribute);
  ok = ok && stream.AppendUInt8(keyed) && stream.AppendUInt16(id);
  for (Colour pixel : pixels) {
    const Rgb rgb = UnpackRgb565(pixel);
    ok = ok && stream.AppendUInt8(rgb.red) && stream.AppendUInt8(rgb.green) &&
         stream.AppendUInt8(rgb.blue);
  }
  return ok;
}

Colour Image::PixelAt(int32_t column, int32_t row) const {
  if (column < 0 || column >= width || row < 0 || row >= height) return 0;
  return pixels[PixelIndex(column, row, width)];
}

void Image::SetPixel(int32_t column, int32_t row, Colour colour) {
  if (column < 0 || column >= width || row < 0 || row >= height) return;
  pixels[PixelIndex(column, row, width)] = colour;
}

void Image::DrawOpaqueClipped(Surface& surface, int32_t x, int32_t y) const {
  const int32_t left = AnchoredX(x);
  const int32_t top = AnchoredY(y);
  Rect part;
  if (!VisiblePart(surface, left, top, width, height, part)) return;
  const int32_t span = part.right - part.left;
  Colour* destination = surface.Pixels();
  for (int32_t row = part.top; row < part.bottom; ++row) {
    const Colour* source = pixels.data() + PixelIndex(part.left - left, row - top, width);
    std::copy_n(
        source, span,
        destination + static_cast<size_t>(part.left) + static_cast<size_t>(row) * surface.Width());
  }
}

// The keyed and silhouette drawings are placed by their callers inside the surface; they clip
// all the same, so a misplaced sprite loses its outside part instead of writing past the buffer.
void Image::DrawKeyed(Surface& surface, int32_t x, int32_t y) const {
  ForEachSetPixel(surface, AnchoredX(x), AnchoredY(y), width, height, pixels,
                  [&surface](int32_t column, int32_t row, Colour pixel) {
                    surface.SetPixel(column, row, pixel);
                  });
}

void Image::DrawSilhouette(Surface& surface, int32_t x, int32_t y, Colour colour) const {
  ForEachSetPixel(surface, AnchoredX(x), AnchoredY(y), width, height, pixels,
                  [&surface, colour](int32_t column, int32_t row, Colour) {
                    surface.SetPixel(column, row, colour);
                  });
}

}  // namespace zintaro
