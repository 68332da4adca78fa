// The bold capitals of the titles and menu labels, set into a stencil and painted like blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "glyph_pictures.h"
#include "gfx/surface.h"

namespace zintaro::content {

// Rows of every glyph picture of the bold capitals.
constexpr int32_t kBoldRows = 9;

// Which letter covers each pixel of an area: -1 for none, otherwise the letter's number.
class Stencil {
 public:
  Stencil(int32_t width, int32_t height);
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  // -1 outside the stencil too.
  int32_t At(int32_t x, int32_t y) const;
  void Set(int32_t x, int32_t y, int32_t letter);

 private:
  int32_t width;
  int32_t height;
  std::vector<int32_t> cells;
};

struct Setting {
  int32_t scale = 1;  // every pixel of a glyph becomes scale × scale
  int32_t gap = 1;    // empty glyph columns between two letters
  int32_t space = 3;  // glyph columns of a space
};

// Width in pixels of text set in the glyphs; characters without a glyph take no room.
int32_t SetWidth(const std::vector<GlyphPicture>& glyphs, std::string_view text,
                 const Setting& setting);

// Sets text into the stencil with its top-left at (x, y); the letters are numbered from 0 in
// reading order, spaces not counted.
void SetText(Stencil& stencil, int32_t x, int32_t y, const std::vector<GlyphPicture>& glyphs,
             std::string_view text, const Setting& setting);

struct LetterPaint {
  std::function<Colour(int32_t letter)> colour;  // the body colour of each letter
  bool bevel = true;                             // light top and left edges, dark bottom and right
  Colour outline = 0;                            // drawn around the letters when not 0
  Colour shadow = 0;                             // drawn below right of the outline when not 0
};

// Paints the stencil onto the surface with its top-left at (x, y).
void PaintStencil(Surface& surface, int32_t x, int32_t y, const Stencil& stencil,
                  const LetterPaint& paint);

}  // namespace zintaro::content
