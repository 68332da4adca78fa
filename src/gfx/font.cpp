// Drawing and measuring text with the bitmap font.
#include "gfx/font.h"

namespace zintaro {

namespace {

constexpr int32_t kFirstGlyphCode = 33;
constexpr uint32_t kMeasureGlyph = 30;
constexpr int8_t kLineFeed = 10;
constexpr int8_t kSpace = 32;

// A text ends at its first zero byte, also when the view goes further (a name in a fixed field).
std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

const Image* Font::Glyph(char character) const {
  // Characters are signed: bytes 128 to 255 come out negative and, like the control
  // characters, give an index the sheet rejects.
  const int32_t code = static_cast<int8_t>(character);
  if (code == kSpace) return Get(kMeasureGlyph);
  return Get(static_cast<uint32_t>(code - kFirstGlyphCode));
}

int32_t Font::WalkLine(int32_t& x, int32_t y, std::string_view text, Surface* surface) const {
  text = UpToZero(text);
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length; ++i) {
    const char character = text[static_cast<size_t>(i)];
    if (static_cast<int8_t>(character) == kLineFeed) return i;
    const Image* glyph = Glyph(character);
    if (glyph == nullptr) continue;
    if (surface != nullptr && static_cast<int8_t>(character) != kSpace)
      glyph->DrawSilhouette(*surface, x, y, colour);
    x += glyph->Width() + 1;
  }
  return length;
}

int32_t Font::DrawTextLine(int32_t x, int32_t y, std::string_view text, Surface& surface) const {
  return WalkLine(x, y, text, &surface);
}

int32_t Font::TextLineWidth(std::string_view text) const {
  int32_t x = 0;
  WalkLine(x, 0, text, nullptr);
  return x;
}

int32_t Font::LineSpacing() const {
  // Without its measure glyph a font still steps its lines apart a little rather than
  // drawing them over each other.
  const Image* measure = Get(kMeasureGlyph);
  return (measure != nullptr ? measure->Height() : 0) + 3;
}

void Font::DrawText(int32_t x, int32_t y, std::string_view text, Surface& surface) const {
  DrawLines(x, y, text, surface, false);
}

void Font::DrawTextCentred(int32_t y, std::string_view text, Surface& surface) const {
  DrawLines(0, y, text, surface, true);
}

void Font::DrawLines(int32_t x, int32_t y, std::string_view text, Surface& surface,
                     bool centred) const {
  text = UpToZero(text);
  const int32_t spacing = LineSpacing();
  // The first line is always drawn, also for an empty text; a line feed at the very end adds
  // no line after it.
  size_t start = 0;
  do {
    const std::string_view rest = text.substr(start);
    const int32_t lineX = centred ? (surface.Width() >> 1) - (TextLineWidth(rest) >> 1) : x;
    start += static_cast<size_t>(DrawTextLine(lineX, y, rest, surface)) + 1;
    y += spacing;
  } while (start < text.size());
}

}  // namespace zintaro
