// Glyph images of the text font.
#include "font_sheet.h"

#include "palette.h"

namespace zintaro::content {

// Goes through the characters in code order, finds each one's glyph picture, trims the empty rows
// above and below its ink and adds the result to the font. The first missing glyph ends the work,
// with the images before it already added.
bool BuildFont(const std::vector<GlyphPicture>& glyphs, Font& font, std::string& error) {
  for (int32_t code = 33; code <= 126; ++code) {
    const char character = static_cast<char>(code);
    const GlyphPicture* glyph = FindGlyph(glyphs, character);
    if (glyph == nullptr) {
      error = std::string("the font has no glyph for '") + character + "'";
      return false;
    }
    // Starting top and bottom crossed lets the first inked pixel set both; if they stay crossed,
    // there was no ink. Ink in rows 2 to 6 gives height 5 and offset 2.
    int32_t top = glyph->Height();
    int32_t bottom = -1;
    for (int32_t y = 0; y < glyph->Height(); ++y) {
      for (int32_t x = 0; x < glyph->width; ++x) {
        if (!glyph->Ink(x, y)) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (bottom < top) top = bottom = -1;  // no ink: an empty glyph that still takes its width
    const int32_t height = bottom - top + 1;
    std::vector<Colour> pixels;
    for (int32_t y = top; y <= bottom && height > 0; ++y)
      for (int32_t x = 0; x < glyph->width; ++x)
        pixels.push_back(glyph->Ink(x, y) ? kWhite : kBlack);
    Image image(static_cast<uint8_t>(glyph->width), static_cast<uint8_t>(height),
                std::move(pixels));
    image.offsetY = static_cast<int8_t>(height > 0 ? top : 0);
    image.keyed = 1;
    font.AddImage(std::move(image));
  }
  return true;
}

}  // namespace zintaro::content
