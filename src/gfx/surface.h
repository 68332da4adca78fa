// The 16-bit RGB565 back buffer, its colour helpers and its drawing primitives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zintaro {

using Colour = uint16_t;

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Inline: the fade and the loaders convert every pixel of a picture.
inline Rgb UnpackRgb565(Colour colour) {
  return Rgb{static_cast<uint8_t>((colour >> 8) & 0xF8), static_cast<uint8_t>((colour >> 3) & 0xFC),
             static_cast<uint8_t>((colour << 3) & 0xF8)};
}

inline Colour PackRgb565(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<Colour>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
}

// Right and bottom are exclusive.
struct Rect {
  int32_t left;
  int32_t right;
  int32_t top;
  int32_t bottom;
};

class Surface {
 public:
  Surface(int32_t width, int32_t height);

  void SetPixel(int32_t x, int32_t y, Colour colour);
  void Clear(Colour colour);
  void FillRect(const Rect& rect, Colour colour);
  // Note the order: left, top, right, bottom, unlike the Rect's fields.
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Colour colour);
  void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour colour);
  // Returns true when every selected channel of every pixel was already 0 before the call.
  bool Darken(uint32_t amount, bool red, bool green, bool blue);
  // The same over the part of `area` that lies on the surface.
  bool Darken(const Rect& area, uint32_t amount, bool red, bool green, bool blue);
  // Cuts rect to the clip rectangle; false (rect untouched) when nothing of it is inside.
  bool Clip(Rect& rect) const;

  Colour* Pixels() { return pixels.data(); }
  const Colour* Pixels() const { return pixels.data(); }
  Colour PixelAt(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  int32_t SizeInBytes() const { return width * height * 2; }
  const Rect& ClipRect() const { return clip; }
  bool Contains(int32_t x, int32_t y) const {
    return x >= 0 && x < width && y >= 0 && y < height;
  }

 private:
  std::size_t Index(int32_t x, int32_t y) const {
    return static_cast<std::size_t>(x) +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }

  std::vector<Colour> pixels;
  int32_t width;
  int32_t height;
  Rect clip;
};

}  // namespace zintaro
