// Tests of the back buffer: colour packing, the fade's darkening, lines, fills and clipping.
#include "gfx/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace zintaro {
namespace {

using Points = std::vector<std::pair<int, int>>;

// Pixels a line sets, in the order of a scan; the line is drawn on a black surface in white.
Points LinePixels(int x0, int y0, int x1, int y1) {
  // The scan covers x and y from 0 to 15, so a pixel drawn beyond that is not returned. Callers
  // that count pixels must keep both end points inside the square.
  Surface s(16, 16);
  s.DrawLine(x0, y0, x1, y1, 0xFFFF);
  Points set;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (s.PixelAt(x, y) == 0xFFFF) set.emplace_back(x, y);
  return set;
}

// Five-bit red and blue come back shifted up by 3 and six-bit green by 2, with zeros below: 31 * 8
// = 248 and 63 * 4 = 252, so full white does not reach 255.
TEST(Colour, UnpackLeavesLowBitsClear) {
  const Rgb white = UnpackRgb565(0xFFFF);
  EXPECT_EQ(white.red, 248);
  EXPECT_EQ(white.green, 252);
  EXPECT_EQ(white.blue, 248);
  const Rgb red = UnpackRgb565(0xF800);
  EXPECT_EQ(red.red, 248);
  EXPECT_EQ(red.green, 0);
  EXPECT_EQ(UnpackRgb565(0x07E0).green, 252);
}

TEST(Colour, PackDropsSurplusBits) {
  EXPECT_EQ(PackRgb565(255, 255, 255), 0xFFFF);
  // 148 / 8 = 18, 152 / 4 = 38 and 144 / 8 = 18, which pack as 0x9000 + 0x04C0 + 0x0012.
  EXPECT_EQ(PackRgb565(148, 152, 144), 0x94D2);
  EXPECT_EQ(PackRgb565(248, 252, 248), 0xFFFF);
}

TEST(Darken, WhiteFadesInSevenStepsAndTheEighthReportsBlack) {
  Surface s(176, 220);
  s.Clear(0xFFFF);
  // Each step takes 40 from the unpacked channels and packs again. White gives 208, 212, 208,
  // which is 0xD6BA; after six steps 8, 12, 8 remain (0x0861), and the seventh stops at 0 instead
  // of wrapping.
  const Colour expected[] = {0xD6BA, 0xAD75, 0x8430, 0x5AEB, 0x31A6, 0x0861, 0x0000};
  for (Colour c : expected) {
    EXPECT_FALSE(s.Darken(40, true, true, true));
    EXPECT_EQ(s.PixelAt(0, 0), c);
    EXPECT_EQ(s.PixelAt(175, 219), c);
  }
  // The seventh call still returned false because it had something to take away; a fade therefore
  // needs one more call to learn that it is done.
  EXPECT_TRUE(s.Darken(40, true, true, true));
}

TEST(Darken, ReturnRule) {
  Surface black(4, 4);
  EXPECT_TRUE(black.Darken(40, true, true, true));
  EXPECT_EQ(black.PixelAt(3, 3), 0);

  Surface green(4, 4);
  green.Clear(0x07E0);
  // True does not mean that the picture is black: with just the first channel flag set, pure green
  // has nothing to lose there, so the call reports the end and leaves the pixels alone.
  EXPECT_TRUE(green.Darken(40, true, false, false));
  EXPECT_EQ(green.PixelAt(2, 2), 0x07E0);
}

TEST(Darken, OnlyTheLowByteOfTheAmountCounts) {
  Surface a(2, 2), b(2, 2);
  a.Clear(0xFFFF);
  b.Clear(0xFFFF);
  // 296 is 256 + 40, so its low byte is 40.
  a.Darken(296, true, true, true);
  b.Darken(40, true, true, true);
  EXPECT_EQ(a.PixelAt(0, 0), b.PixelAt(0, 0));

  Surface c(2, 2);
  c.Clear(0xFFFF);
  c.Darken(100, true, true, true);
  // White less 100 is 148, 152, 148, and the blue 148 also packs to 18.
  EXPECT_EQ(c.PixelAt(1, 1), 0x94D2);
}

TEST(DrawLine, PlotsTheSpecifiedPixels) {
  struct Case {
    int x0, y0, x1, y1;
    Points pixels;  // in scan order
  } cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 2, 5, 0, {{5, 0}, {3, 1}, {4, 1}, {2, 1}, {0, 2}, {1, 2}}},
      {5, 0, 0, 2, {{5, 0}, {3, 1}, {4, 1}, {2, 1}, {0, 2}, {1, 2}}},
      {3, 3, 3, 3, {{3, 3}}},
      {4, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (auto& c : cases) {
    Points expected = c.pixels;
    // LinePixels returns points row by row, while some lists above put (4, 1) before (2, 1).
    // Sorting by y and then x makes the vectors comparable.
    std::sort(expected.begin(), expected.end(),
              [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
    EXPECT_EQ(LinePixels(c.x0, c.y0, c.x1, c.y1), expected)
        << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
  }
}

TEST(DrawLine, EndsOnTheSecondPointWithMaxDeltaPlusOnePixels) {
  for (int x1 = 0; x1 < 16; ++x1)
    for (int y1 = 0; y1 < 16; ++y1) {
      Points p = LinePixels(7, 7, x1, y1);
      // The longer axis moves one pixel a step: from (7, 7) to (0, 10) the deltas are 7 and 3,
      // giving 8 pixels. The point itself gives 1.
      EXPECT_EQ(p.size(), static_cast<size_t>(std::max(std::abs(x1 - 7), std::abs(y1 - 7)) + 1));
      EXPECT_NE(std::find(p.begin(), p.end(), std::pair(x1, y1)), p.end());
    }
}

TEST(Clip, CutsToTheSurface) {
  Surface s(176, 220);
  struct Case {
    // The order is left, right, top, bottom, with right and bottom exclusive: a left of 176 or a
    // right of 0 is already outside a surface 176 wide.
    Rect in;
    bool inside;
    Rect out;
  } cases[] = {
      {{170, 180, 10, 20}, true, {170, 176, 10, 20}},
      {{-5, 3, 0, 10}, true, {0, 3, 0, 10}},
      {{176, 186, 0, 10}, false, {176, 186, 0, 10}},
      {{-10, 0, 0, 10}, false, {-10, 0, 0, 10}},
      {{0, 176, 0, 220}, true, {0, 176, 0, 220}},
      {{10, 20, -30, 300}, true, {10, 20, 0, 220}},
      {{10, 20, 220, 230}, false, {10, 20, 220, 230}},
  };
  for (auto& c : cases) {
    // Clip changes its argument in place, hence the copy. A rectangle wholly outside must come
    // back unchanged along with false.
    Rect r = c.in;
    EXPECT_EQ(s.Clip(r), c.inside);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST(FillRect, BothArgumentOrdersAndEmptyRects) {
  Surface s(8, 8);
  s.FillRect(Rect{1, 3, 2, 5}, 7);  // left, right, top, bottom
  s.FillRect(5, 0, 7, 1, 9);       // left, top, right, bottom
  int sevens = 0, nines = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      sevens += s.PixelAt(x, y) == 7;
      nines += s.PixelAt(x, y) == 9;
    }
  // Columns 1 and 2 by rows 2 to 4 make six pixels; the second call covers columns 5 and 6 of row
  // 0.
  EXPECT_EQ(sevens, 6);
  EXPECT_EQ(s.PixelAt(1, 2), 7);
  EXPECT_EQ(s.PixelAt(2, 4), 7);
  EXPECT_EQ(nines, 2);
  EXPECT_EQ(s.PixelAt(6, 0), 9);

  Surface e(8, 8);
  // Equal edges and a left beyond the right both count as empty and draw nothing.
  e.FillRect(Rect{3, 3, 0, 8}, 1);
  e.FillRect(Rect{5, 2, 0, 8}, 1);
  e.FillRect(Rect{0, 8, 4, 4}, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(e.PixelAt(x, y), 0);
}

TEST(Surface, PrimitivesOffTheSurfaceStayInsideTheBuffer) {
  Surface s(8, 8);
  // In a row-by-row buffer of 64 pixels these three would be indexes -1, 64 and 64, just past
  // either end.
  s.SetPixel(-1, 0, 1);
  s.SetPixel(8, 7, 1);
  s.SetPixel(0, 8, 1);
  s.FillRect(Rect{-100, 100, -100, 100}, 2);
  // The diagonal starts and ends off the surface but must still mark the part that crosses it,
  // leaving (7, 0) with the fill's 2.
  s.DrawLine(-5, -5, 20, 20, 3);
  EXPECT_EQ(s.PixelAt(0, 0), 3);
  EXPECT_EQ(s.PixelAt(7, 0), 2);
}

}  // namespace
}  // namespace zintaro
