// Tests of the bitmap font: widths, the empty column, line feeds, centring and missing glyphs.
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zintaro {
namespace {

// Checks how a font measures and draws text, with solid glyphs whose sizes tell them apart. A test
// builds its font with MakeFont, draws on a Surface and reads single rows back through Runs. Glyph
// i stands for the character '!' + i, so 'A' is glyph 32 and '~' glyph 93, the last of the default
// 94.
constexpr Colour kInk = 0xF800;

// '?' (glyph 30) is 5 × 9, 'A' 7 wide, 'B' 8 wide, every other glyph 3 × 6; all solid.
Font MakeFont(uint32_t glyphs = 94) {
  Font font;
  for (uint32_t i = 0; i < glyphs; ++i) {
    const uint8_t width = i == 30 ? 5 : i == 32 ? 7 : i == 33 ? 8 : 3;
    const uint8_t height = i == 30 ? 9 : 6;
    // The pixels hold 1, not kInk, so the ink the tests find has its colour from SetColour.
    font.AddImage(Image(width, height, std::vector<Colour>(width * height, 1)));
  }
  font.SetColour(kInk);
  return font;
}

// The inked runs of one row, as (first column, length).
std::vector<std::pair<int, int>> Runs(const Surface& s, int y) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < s.Width(); ++x) {
    // A pixel of another colour counts as blank and ends a run.
    if (s.PixelAt(x, y) != kInk) continue;
    if (!runs.empty() && runs.back().first + runs.back().second == x)
      ++runs.back().second;
    else
      runs.emplace_back(x, 1);
  }
  return runs;
}

bool Blank(const Surface& s) {
  for (int y = 0; y < s.Height(); ++y)
    if (!Runs(s, y).empty()) return false;
  return true;
}

// "AB" is 7 + 1 + 8 + 1 = 17, and a space is as wide as '?', 5 + 1. Measuring ends at a line feed
// or a NUL, and characters without a glyph add nothing. The explicit length 4 keeps the 'A' behind
// the NUL in the string.
TEST(Font, LineWidthsCountOneEmptyColumnAfterEachCharacter) {
  const Font font = MakeFont();
  struct Case {
    std::string text;
    int width;
  } cases[] = {
      {"", 0},
      {"AB", 17},
      {"   ", 18},
      {"A\nB", 8},
      {std::string("A\x01\x1F\x7F\x80\xFF", 6), 8},
      {std::string("AB\0A", 4), 17},
      {"!~", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(font.TextLineWidth(c.text), c.width) << c.text;
}

TEST(Font, DrawTextLineDrawsTheFirstLineAndReturnsItsLength) {
  const Font font = MakeFont();
  Surface s(176, 220);
  // The pen goes from 10 past 'A' to 18 and past the space to 24, where 'B' begins.
  EXPECT_EQ(font.DrawTextLine(10, 20, "A B", s), 3);
  EXPECT_EQ(Runs(s, 20), (std::vector<std::pair<int, int>>{{10, 7}, {24, 8}}));

  Surface t(176, 220);
  EXPECT_EQ(font.DrawTextLine(10, 20, "A\nB", t), 1);
  EXPECT_EQ(Runs(t, 20), (std::vector<std::pair<int, int>>{{10, 7}}));
  EXPECT_TRUE(Runs(t, 32).empty());

  Surface u(176, 220);
  EXPECT_EQ(font.DrawTextLine(0, 0, "   ", u), 3);
  EXPECT_EQ(font.DrawTextLine(0, 0, std::string("\x80\x05", 2), u), 2);
  EXPECT_TRUE(Blank(u));
}

TEST(Font, DrawTextStepsLinesByTheMeasureGlyph) {
  const Font font = MakeFont();
  // The 9 rows of '?' and 3 more.
  EXPECT_EQ(font.LineSpacing(), 12);
  struct Case {
    std::string text;
    std::vector<int> inkedRows;  // rows 20 + 12 i that start a drawn line
  } cases[] = {
      {"A\nB", {20, 32}},
      {"A\n", {20}},
      {"A\n\nB", {20, 44}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Surface s(176, 220);
    font.DrawText(5, 20, c.text, s);
    std::vector<int> rows;
    for (int y = 20; y < 80; y += 12)
      if (!Runs(s, y).empty()) rows.push_back(y);
    EXPECT_EQ(rows, c.inkedRows) << c.text;
    for (int y : c.inkedRows) EXPECT_EQ(Runs(s, y).front().first, 5);
  }
}

TEST(Font, CentredLinesAreCentredEachOnItsOwn) {
  const Font font = MakeFont();
  Surface s(176, 220);
  font.DrawTextCentred(10, "AB\nA", s);
  // Half the width, rounded down, is taken from the middle column: 17 / 2 = 8 here, 8 / 2 = 4 for
  // the "A" below.
  EXPECT_EQ(Runs(s, 10).front().first, 88 - 8);
  EXPECT_EQ(Runs(s, 22).front().first, 88 - 4);
}

TEST(Font, GlyphsLandWithTheirPivotOnThePen) {
  Font font = MakeFont(0);
  for (uint32_t i = 0; i < 33; ++i) font.AddImage(Image(2, 2, {1, 1, 1, 1}));
  Image raised(2, 2, {1, 1, 1, 1});
  raised.pivotY = 2;  // drawn above the pen, as a glyph sitting on a base line
  font.AddImage(raised);
  font.SetColour(kInk);
  Surface s(32, 32);
  font.DrawTextLine(4, 10, "B", s);
  // Pen row 10 less the pivot's 2 gives row 8 as the top of 'B'.
  EXPECT_EQ(Runs(s, 8), (std::vector<std::pair<int, int>>{{4, 2}}));
  EXPECT_TRUE(Runs(s, 10).empty());
}

TEST(Font, AFontWithoutTheMeasureGlyphStillDraws) {
  const Font small = MakeFont(10);  // '!' to '*' only
  // Without '?' only the 3 extra rows remain, and a space has no width: "! !" is 4 + 0 + 4.
  EXPECT_EQ(small.LineSpacing(), 3);
  EXPECT_EQ(small.TextLineWidth("! !"), 8);
  Surface s(64, 64);
  small.DrawText(0, 0, "!\n?A\n!", s);
  EXPECT_EQ(Runs(s, 0), (std::vector<std::pair<int, int>>{{0, 3}}));
  // Lines start at rows 0, 3 and 6. The first '!' covers rows 0 to 5, so ink in row 6 belongs to
  // the third line.
  EXPECT_EQ(Runs(s, 6).front().first, 0);

  const Font empty = MakeFont(0);
  Surface t(16, 16);
  empty.DrawText(0, 0, "AB ?\nC", t);
  empty.DrawTextCentred(0, "AB", t);
  EXPECT_EQ(empty.TextLineWidth("AB ?"), 0);
  EXPECT_TRUE(Blank(t));
}

}  // namespace
}  // namespace zintaro
