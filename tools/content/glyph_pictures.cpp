// Reading glyph pictures.
#include "glyph_pictures.h"

#include "source_text.h"

namespace zintaro::content {

// Reads glyphs from text line by line, keeping one glyph open while its rows arrive. A new
// heading, a blank line, a comment or the end of the text closes it, and closing checks the number
// of rows. Ink treats places outside the picture as empty.
bool GlyphPicture::Ink(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= Height()) return false;
  return rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
}

bool ParseGlyphPictures(std::string_view fileName, std::string_view text, int32_t rowCount,
                        std::vector<GlyphPicture>& glyphs, std::string& error) {
  glyphs.clear();
  const std::vector<SourceLine> lines = SplitLines(text);
  GlyphPicture* open = nullptr;
  int32_t openLine = 0;
  // Catches glyphs with too few rows and names the heading's line; a row too many is refused where
  // it stands. With no glyph open it succeeds, so several blank lines in a row do no harm.
  auto finish = [&]() {
    if (open != nullptr && open->Height() != rowCount) {
      error = Where(fileName, openLine,
                    "the glyph of '" + std::string(1, open->character) + "' has " +
                        std::to_string(open->Height()) + " rows, not " + std::to_string(rowCount));
      return false;
    }
    open = nullptr;
    return true;
  };
  for (const SourceLine& line : lines) {
    const std::string& s = line.text;
    if (s.size() == 2 && s[0] == ':') {
      if (!finish()) return false;
      if (FindGlyph(glyphs, s[1]) != nullptr) {
        error = Where(fileName, line.number, "a second glyph for '" + std::string(1, s[1]) + "'");
        return false;
      }
      glyphs.push_back(GlyphPicture{s[1], 0, {}});
      // Adding a glyph may move the earlier ones in memory, so the pointer is taken afresh after
      // each addition.
      open = &glyphs.back();
      openLine = line.number;
      continue;
    }
    if (s.empty() || s[0] == ';') {
      if (!finish()) return false;
      continue;
    }
    if (open == nullptr) {
      error = Where(fileName, line.number, "expected ':' and a character to start a glyph");
      return false;
    }
    if (s.find_first_not_of("#.") != std::string::npos) {
      error = Where(fileName, line.number, "a glyph row holds only '#' and '.'");
      return false;
    }
    // The first row sets the width that the others must match.
    if (open->Height() == 0) open->width = static_cast<int32_t>(s.size());
    if (static_cast<int32_t>(s.size()) != open->width) {
      error = Where(fileName, line.number, "this row is not as wide as the glyph's first row");
      return false;
    }
    if (open->Height() == rowCount) {
      error = Where(fileName, line.number, "too many rows in the glyph");
      return false;
    }
    open->rows.push_back(s);
  }
  // The last glyph has no line after it that would close it.
  return finish();
}

// The pointer goes into the caller's list and holds only until that list changes.
const GlyphPicture* FindGlyph(const std::vector<GlyphPicture>& glyphs, char character) {
  for (const GlyphPicture& glyph : glyphs)
    if (glyph.character == character) return &glyph;
  return nullptr;
}

}  // namespace zintaro::content
