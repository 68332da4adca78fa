// Drawing helpers for the content builder.
#include "paint.h"

#include <algorithm>
#include <vector>

#include "palette.h"

namespace zintaro::content {

// Colour mixing, block and plate drawing, and copying a finished area out as an Image. Mix is the
// base of the rest: Lighter and Darker blend toward white and black, and blocks, gradients and
// plates take their shades from them or from Mix directly. Drawing goes straight onto the caller's
// surface and nothing is kept between calls, so later calls paint over earlier ones.
Colour Mix(Colour a, Colour b, int32_t percent) {
  percent = std::clamp(percent, 0, 100);
  const Rgb ca = UnpackRgb565(a);
  const Rgb cb = UnpackRgb565(b);
  auto blend = [percent](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>((x * (100 - percent) + y * percent + 50) / 100);
  };
  return PackRgb565(blend(ca.red, cb.red), blend(ca.green, cb.green), blend(ca.blue, cb.blue));
}

Colour Lighter(Colour colour, int32_t percent) { return Mix(colour, kWhite, percent); }
Colour Darker(Colour colour, int32_t percent) { return Mix(colour, kBlack, percent); }

void DrawBlock(Surface& surface, int32_t x, int32_t y, int32_t size, Colour base) {
  surface.FillRect(x, y, x + size, y + size, base);
  // Below 3 pixels the edges would cover the whole block, so it stays flat.
  if (size < 3) return;
  const Colour light = Lighter(base, 55);
  const Colour dark = Darker(base, 45);
  for (int32_t i = 0; i < size; ++i) {
    surface.SetPixel(x + i, y, light);
    surface.SetPixel(x, y + i, light);
    surface.SetPixel(x + i, y + size - 1, dark);
    surface.SetPixel(x + size - 1, y + i, dark);
  }
  // The two corners where light meets shade take the block's own colour.
  surface.SetPixel(x + size - 1, y, base);
  surface.SetPixel(x, y + size - 1, base);
  if (size >= 6) surface.SetPixel(x + 1, y + 1, Lighter(base, 80));
}

void FillGradient(Surface& surface, const Rect& area, Colour top, Colour bottom) {
  const int32_t rows = area.bottom - area.top;
  for (int32_t row = 0; row < rows; ++row) {
    // Dividing by rows - 1 lets the last row reach the bottom colour: 5 rows give 0, 25, 50, 75
    // and 100 percent. A single row takes the top colour.
    const int32_t percent = rows > 1 ? row * 100 / (rows - 1) : 0;
    surface.FillRect(area.left, area.top + row, area.right, area.top + row + 1,
                     Mix(top, bottom, percent));
  }
}

bool InsideRounded(const Rect& area, int32_t radius, int32_t x, int32_t y) {
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return false;
  // Distance into the corner square, measured between pixel centres.
  const int32_t cx = std::max({area.left + radius - 1 - x, x - (area.right - radius), 0});
  const int32_t cy = std::max({area.top + radius - 1 - y, y - (area.bottom - radius), 0});
  // Outside the corner squares the plain rectangle test is enough; a radius of 0 always ends here,
  // giving square corners.
  if (cx == 0 || cy == 0) return true;
  // Doubled coordinates keep half-pixel centres in whole numbers. With radius 3 the limit is 25 +
  // 6 = 31: the corner pixel gives 25 + 25 = 50 and its neighbour 9 + 25 = 34, both outside, while
  // one step in diagonally gives 9 + 9 = 18, inside.
  const int32_t r2 = (2 * radius - 1) * (2 * radius - 1);
  const int32_t dx = 2 * cx + 1;
  const int32_t dy = 2 * cy + 1;
  return dx * dx + dy * dy <= r2 + 2 * radius;
}

void DrawPlate(Surface& surface, const Rect& area, int32_t radius, const PlateStyle& style) {
  const Rect inner{area.left + 1, area.right - 1, area.top + 1, area.bottom - 1};
  const int32_t rows = inner.bottom - inner.top;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) {
      if (!InsideRounded(area, radius, x, y)) continue;
      Colour colour;
      // Inside the plate but outside the shape shrunk by one pixel is the outline. Testing the
      // pixel above and then the one below against that inner shape lets highlight and shadow
      // follow the rounded corners.
      if (!InsideRounded(inner, std::max(radius - 1, 0), x, y)) {
        colour = style.outline;
      } else if (!InsideRounded(inner, std::max(radius - 1, 0), x, y - 1)) {
        colour = style.highlight;
      } else if (!InsideRounded(inner, std::max(radius - 1, 0), x, y + 1)) {
        colour = style.shadow;
      } else {
        const int32_t row = y - inner.top;
        colour = Mix(style.top, style.bottom, rows > 1 ? row * 100 / (rows - 1) : 0);
      }
      surface.SetPixel(x, y, colour);
    }
  }
}

Image Cut(const Surface& surface, const Rect& area, int32_t pivotX, int32_t pivotY, bool keyed) {
  // An image record holds at most 255 columns and rows.
  const int32_t width = std::clamp(area.right - area.left, 0, 255);
  const int32_t height = std::clamp(area.bottom - area.top, 0, 255);
  std::vector<Colour> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The loops use the clamped size, so the pixel count matches the image and a larger area keeps
  // its top-left part. Places off the surface are filled with 0.
  for (int32_t y = area.top; y < area.top + height; ++y)
    for (int32_t x = area.left; x < area.left + width; ++x)
      pixels.push_back(surface.Contains(x, y) ? surface.PixelAt(x, y) : 0);
  Image image(static_cast<uint8_t>(width), static_cast<uint8_t>(height), std::move(pixels));
  // Pivots must lie in 0 to 255, as the cast keeps only the low eight bits.
  image.pivotX = static_cast<uint8_t>(pivotX);
  image.pivotY = static_cast<uint8_t>(pivotY);
  image.keyed = keyed ? 1 : 0;
  return image;
}

}  // namespace zintaro::content
