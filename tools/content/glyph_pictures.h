// Characters drawn as text pictures, one glyph after another: the sources of the fonts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zintaro::content {

struct GlyphPicture {
  char character = 0;
  int32_t width = 0;
  std::vector<std::string> rows;  // '#' is ink, '.' is empty

  bool Ink(int32_t x, int32_t y) const;
  int32_t Height() const { return static_cast<int32_t>(rows.size()); }
};

// A line ":c" starts the glyph of the character c; rowCount rows of '#' and '.', all of one
// width, follow. Lines starting with ';' and blank lines between glyphs are ignored. On a
// mistake, error tells the file and line.
bool ParseGlyphPictures(std::string_view fileName, std::string_view text, int32_t rowCount,
                        std::vector<GlyphPicture>& glyphs, std::string& error);

// None when the character has no glyph.
const GlyphPicture* FindGlyph(const std::vector<GlyphPicture>& glyphs, char character);

}  // namespace zintaro::content
