// Making the glyph images of the text font from its glyph pictures.
#pragma once

#include <string>
#include <vector>

#include "glyph_pictures.h"
#include "gfx/font.h"

namespace zintaro::content {

// Rows of every glyph picture of the text font: seven above the baseline, two below it.
constexpr int32_t kFontRows = 9;

// Fills the font with one image for each character from '!' to '~', in that order. Each image
// is cut down to the rows that hold ink and placed by its offset, so the pen's y stays the top
// of the capitals; ink is white and the rest 0. False, with error, when a glyph is missing.
bool BuildFont(const std::vector<GlyphPicture>& glyphs, Font& font, std::string& error);

}  // namespace zintaro::content
