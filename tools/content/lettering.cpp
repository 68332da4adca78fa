// Setting and painting bold capitals.
#include "lettering.h"

#include "paint.h"

namespace zintaro::content {

// Text becomes coloured pixels in two steps: SetText writes letter numbers into a Stencil, and
// PaintStencil reads them back to lay down shadow, outline and letter bodies in that order.
// SetWidth follows the same advance rules as SetText without drawing, so a change to spacing in
// one has to be made in the other. Cells start at -1, because 0 is already the number of the first
// letter.
Stencil::Stencil(int32_t newWidth, int32_t newHeight)
    : width(newWidth), height(newHeight), cells(static_cast<size_t>(newWidth * newHeight), -1) {}

// Reading outside gives "no ink", so PaintStencil can look at neighbours past the edges without
// checking bounds.
int32_t Stencil::At(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return -1;
  return cells[static_cast<size_t>(y * width + x)];
}

void Stencil::Set(int32_t x, int32_t y, int32_t letter) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  cells[static_cast<size_t>(y * width + x)] = letter;
}

// The gap goes only between letters of one word, since a space resets first. With glyphs 5 wide
// and the default setting, "AB" is 5 + 1 + 5 = 11 columns and "A B" is 5 + 3 + 5 = 13; the scale
// multiplies the sum at the end.
int32_t SetWidth(const std::vector<GlyphPicture>& glyphs, std::string_view text,
                 const Setting& setting) {
  int32_t columns = 0;
  bool first = true;
  for (char c : text) {
    if (c == ' ') {
      columns += setting.space;
      first = true;
      continue;
    }
    const GlyphPicture* glyph = FindGlyph(glyphs, c);
    if (glyph == nullptr) continue;
    if (!first) columns += setting.gap;
    columns += glyph->width;
    first = false;
  }
  return columns * setting.scale;
}

void SetText(Stencil& stencil, int32_t x, int32_t y, const std::vector<GlyphPicture>& glyphs,
             std::string_view text, const Setting& setting) {
  int32_t letter = 0;
  bool first = true;
  for (char c : text) {
    if (c == ' ') {
      x += setting.space * setting.scale;
      first = true;
      continue;
    }
    const GlyphPicture* glyph = FindGlyph(glyphs, c);
    // A character without a glyph uses up neither a gap nor a letter number.
    if (glyph == nullptr) continue;
    if (!first) x += setting.gap * setting.scale;
    for (int32_t gy = 0; gy < glyph->Height(); ++gy)
      for (int32_t gx = 0; gx < glyph->width; ++gx)
        if (glyph->Ink(gx, gy))
          for (int32_t sy = 0; sy < setting.scale; ++sy)
            for (int32_t sx = 0; sx < setting.scale; ++sx)
              stencil.Set(x + gx * setting.scale + sx, y + gy * setting.scale + sy, letter);
    x += glyph->width * setting.scale;
    ++letter;
    first = false;
  }
}

void PaintStencil(Surface& surface, int32_t x, int32_t y, const Stencil& stencil,
                  const LetterPaint& paint) {
  auto ink = [&](int32_t sx, int32_t sy) { return stencil.At(sx, sy) >= 0; };
  auto nearInk = [&](int32_t sx, int32_t sy) {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (ink(sx + dx, sy + dy)) return true;
    return false;
  };
  // A shadow pixel lies outside the one-pixel ring around the ink while its upper-left neighbour
  // is within ink or ring. Ink at (4, 4) alone has a ring over 3 to 5 and a shadow along column 6
  // and row 6, each from 4 to 6. The ring is left out even when no outline is painted.
  if (paint.shadow != 0) {
    for (int32_t sy = -1; sy <= stencil.Height() + 1; ++sy)
      for (int32_t sx = -1; sx <= stencil.Width() + 1; ++sx)
        if (!nearInk(sx, sy) && nearInk(sx - 1, sy - 1))
          surface.SetPixel(x + sx, y + sy, paint.shadow);
  }
  if (paint.outline != 0) {
    for (int32_t sy = -1; sy <= stencil.Height(); ++sy)
      for (int32_t sx = -1; sx <= stencil.Width(); ++sx)
        if (!ink(sx, sy) && nearInk(sx, sy)) surface.SetPixel(x + sx, y + sy, paint.outline);
  }
  // The letters' own height, for the body's gradient from top to bottom.
  int32_t top = stencil.Height();
  int32_t bottom = 0;
  for (int32_t sy = 0; sy < stencil.Height(); ++sy)
    for (int32_t sx = 0; sx < stencil.Width(); ++sx)
      if (ink(sx, sy)) {
        top = std::min(top, sy);
        bottom = std::max(bottom, sy);
      }
  for (int32_t sy = 0; sy < stencil.Height(); ++sy) {
    for (int32_t sx = 0; sx < stencil.Width(); ++sx) {
      const int32_t letter = stencil.At(sx, sy);
      if (letter < 0) continue;
      const Colour base = paint.colour(letter);
      Colour colour = base;
      if (paint.bevel) {
        // The first open side decides, so a top-left corner takes the top's light. Any letter's
        // ink counts as a neighbour, so letters that touch have no edge between them.
        if (!ink(sx, sy - 1)) {
          colour = Lighter(base, 60);
        } else if (!ink(sx - 1, sy)) {
          colour = Lighter(base, 30);
        } else if (!ink(sx, sy + 1)) {
          colour = Darker(base, 45);
        } else if (!ink(sx + 1, sy)) {
          colour = Darker(base, 25);
        } else {
          const int32_t span = std::max(bottom - top, 1);
          // With ink from row 2 to row 10, row 6 gives 4 * 100 / 8 = 50, halfway between the two
          // shades.
          colour = Mix(Lighter(base, 15), Darker(base, 15), (sy - top) * 100 / span);
        }
      }
      surface.SetPixel(x + sx, y + sy, colour);
    }
  }
}

}  // namespace zintaro::content
