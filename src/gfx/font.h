// The bitmap font: a sprite sheet of glyphs for the characters '!' to '~', drawn in one colour.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/sprite_sheet.h"
#include "gfx/surface.h"

namespace zintaro {

// Glyph i is the character 33 + i. Glyph 30 ('?') is the measure: its width is the width of a
// space and its height plus 3 the line spacing. Every character drawn, and every space, is
// followed by one empty column. Texts end at their first zero byte; a line feed starts a new line.
class Font : public SpriteSheet {
 public:
  void SetColour(Colour newColour) { colour = newColour; }
  Colour GetColour() const { return colour; }

  // Every line of the text; line i at (x, y + i × LineSpacing()).
  void DrawText(int32_t x, int32_t y, std::string_view text, Surface& surface) const;
  // Every line centred on the surface's width.
  void DrawTextCentred(int32_t y, std::string_view text, Surface& surface) const;
  // The first line only; returns the number of characters before the first line feed, or the
  // length of the text when it has none.
  int32_t DrawTextLine(int32_t x, int32_t y, std::string_view text, Surface& surface) const;
  // How far DrawTextLine advances the pen over the first line.
  int32_t TextLineWidth(std::string_view text) const;
  // Height of the measure glyph plus 3; just 3 when the font has no measure glyph.
  int32_t LineSpacing() const;

 private:
  // The glyph of a character, or none: the measure glyph for a space, none for a line feed,
  // a control character or a byte above 127.
  const Image* Glyph(char character) const;
  // Walks the first line, advancing the pen; draws when a surface is given.
  int32_t WalkLine(int32_t& x, int32_t y, std::string_view text, Surface* surface) const;
  // Every line from (x, y) down, or each centred on the surface's width.
  void DrawLines(int32_t x, int32_t y, std::string_view text, Surface& surface,
                 bool centred) const;

  Colour colour = 0xFFFF;
};

}  // namespace zintaro
