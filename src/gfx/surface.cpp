// The back buffer's primitives: fills, lines, the fade's darkening and rectangle clipping.
#include "gfx/surface.h"

#include <algorithm>
#include <cstring>

namespace zintaro {
namespace {

// Whole frames are cleared and filled many times a second: four pixels a store (or, for a long
// run, a byte fill where both halves of the colour agree, as in black) beats one at a time.
void FillSpan(Colour* span, std::size_t count, Colour colour) {
  if (count >= 32 && (colour & 0xFF) == (colour >> 8)) {
    std::memset(span, colour & 0xFF, count * sizeof(Colour));
    return;
  }
  const uint64_t four = colour * 0x0001000100010001ull;
  for (; count >= 4; count -= 4, span += 4) std::memcpy(span, &four, sizeof four);
  for (; count > 0; --count) *span++ = colour;
}

}  // namespace

Surface::Surface(int32_t columns, int32_t rows)
    : pixels(static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0))),
      width(std::max(columns, 0)),
      height(std::max(rows, 0)),
      clip{0, this->width, 0, this->height} {
  Clear(0);
}

// The callers keep their pixels on the surface; a stray one is dropped rather than written
// past the buffer.
void Surface::SetPixel(int32_t x, int32_t y, Colour colour) {
  if (Contains(x, y)) pixels[Index(x, y)] = colour;
}

void Surface::Clear(Colour colour) { FillSpan(pixels.data(), pixels.size(), colour); }

void Surface::FillRect(const Rect& rect, Colour colour) {
  const int32_t left = std::max(rect.left, 0);
  const int32_t right = std::min(rect.right, width);
  const int32_t top = std::max(rect.top, 0);
  const int32_t bottom = std::min(rect.bottom, height);
  if (right <= left || bottom <= top) return;
  const auto span = static_cast<std::size_t>(right - left);
  Colour* row = &pixels[Index(left, top)];
  const auto stride = static_cast<std::size_t>(width);
  // An upright line, as every block's left edge is, one pixel a row.
  if (span == 1) {
    for (int32_t y = top; y < bottom; ++y, row += stride) *row = colour;
    return;
  }
  for (int32_t y = top; y < bottom; ++y, row += stride) FillSpan(row, span, colour);
}

void Surface::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Colour colour) {
  FillRect(Rect{left, right, top, bottom}, colour);
}

// The error term starts at 4*minor - major rather than at the midpoint, so the first step is
// diagonal as soon as the minor difference reaches a quarter of the major one.
void Surface::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour colour) {
  // The board's outlines are all level or upright: every pixel between the ends, both included.
  if (y0 == y1 || x0 == x1) {
    FillRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1,
             colour);
    return;
  }
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  int32_t dx = x1 - x0;
  const int32_t dy = y1 - y0;
  int32_t stepX = 1;
  if (dx <= 0) {
    dx = -dx;
    stepX = -1;
  }
  int32_t x = x0;
  int32_t y = y0;
  SetPixel(x, y, colour);
  if (dx > dy) {
    int32_t e = 4 * dy - dx;
    for (int32_t i = 0; i < dx; ++i) {
      if (e >= 0) {
        ++y;
        e += 4 * dy - 4 * dx;
      } else {
        e += 4 * dy;
      }
      x += stepX;
      SetPixel(x, y, colour);
    }
  } else {
    int32_t e = 4 * dx - dy;
    for (int32_t i = 0; i < dy; ++i) {
      if (e >= 0) {
        x += stepX;
        e += 4 * dx - 4 * dy;
      } else {
        e += 4 * dx;
      }
      ++y;
      SetPixel(x, y, colour);
    }
  }
}

bool Surface::Darken(uint32_t amount, bool red, bool green, bool blue) {
  return Darken(Rect{0, width, 0, height}, amount, red, green, blue);
}

bool Surface::Darken(const Rect& area, uint32_t amount, bool red, bool green, bool blue) {
  const int a = static_cast<int>(amount & 0xFF);
  bool done = true;
  auto lower = [&](uint8_t& v) {
    if (v == 0) return;
    v = static_cast<uint8_t>(v - a > 0 ? v - a : 0);
    done = false;
  };
  const int32_t left = std::max(area.left, 0);
  const int32_t right = std::min(area.right, width);
  const int32_t top = std::max(area.top, 0);
  const int32_t bottom = std::min(area.bottom, height);
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      Colour& pixel = pixels[Index(x, y)];
      Rgb c = UnpackRgb565(pixel);
      if (red) lower(c.red);
      if (green) lower(c.green);
      if (blue) lower(c.blue);
      pixel = PackRgb565(c.red, c.green, c.blue);
    }
  }
  return done;
}

bool Surface::Clip(Rect& rect) const {
  if (rect.left >= clip.right || rect.top >= clip.bottom || rect.right <= clip.left ||
      rect.bottom <= clip.top) {
    return false;
  }
  rect.left = std::max(rect.left, clip.left);
  rect.top = std::max(rect.top, clip.top);
  rect.right = std::min(rect.right, clip.right);
  rect.bottom = std::min(rect.bottom, clip.bottom);
  return true;
}

}  // namespace zintaro
