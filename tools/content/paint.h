// The content builder's drawing: mixed colours, bevelled blocks, rounded plates, cut images.
#pragma once

#include <cstdint>

#include "gfx/image.h"
#include "gfx/surface.h"

namespace zintaro::content {

// The colour percent of the way from a to b.
Colour Mix(Colour a, Colour b, int32_t percent);
Colour Lighter(Colour colour, int32_t percent);
Colour Darker(Colour colour, int32_t percent);

// A block as the game's blocks look in the art: lit from the top left, shaded at the bottom
// right. Sizes below 3 are plain squares.
void DrawBlock(Surface& surface, int32_t x, int32_t y, int32_t size, Colour base);

// Rows from top to bottom blend from one colour to the other.
void FillGradient(Surface& surface, const Rect& area, Colour top, Colour bottom);

// True when (x, y) lies inside the rectangle with its corners cut round at the given radius.
bool InsideRounded(const Rect& area, int32_t radius, int32_t x, int32_t y);

// A plate: a rounded rectangle with a dark outline, a light top edge and a shaded bottom edge,
// its body blending from top to bottom. Pixels outside the rounded corners are left alone.
struct PlateStyle {
  Colour outline;
  Colour highlight;
  Colour top;
  Colour bottom;
  Colour shadow;
};
void DrawPlate(Surface& surface, const Rect& area, int32_t radius, const PlateStyle& style);

// The part of the surface inside area as an image with the given anchor; an image holds at
// most 255 × 255 pixels, and more is cut off at the right and the bottom.
Image Cut(const Surface& surface, const Rect& area, int32_t pivotX, int32_t pivotY, bool keyed);

}  // namespace zintaro::content
