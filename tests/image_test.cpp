// Tests of images and masks: the anchored position, clipped and keyed drawing, mask bands.
#include "gfx/image.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/mask.h"

namespace zintaro {
namespace {

// A w × h image whose pixel (c, r) is 1 + c + 16 r, so every pixel tells where it came from.
Image Numbered(uint8_t w, uint8_t h) {
  std::vector<Colour> pixels;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) pixels.push_back(static_cast<Colour>(1 + c + 16 * r));
  return Image(w, h, pixels);
}

// Number of surface pixels that differ from the background colour.
int Changed(const Surface& s, Colour background) {
  int n = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) n += s.PixelAt(x, y) != background;
  return n;
}

TEST(Image, PivotAndOffsetPlaceTheTopLeftPixel) {
  Image image = Numbered(4, 4);
  image.pivotX = 5;
  image.pivotY = 3;
  image.offsetX = -2;
  image.offsetY = 1;
  Surface s(176, 220);
  image.DrawOpaqueClipped(s, 100, 50);
  EXPECT_EQ(s.PixelAt(93, 48), 1);
  EXPECT_EQ(s.PixelAt(96, 51), 1 + 3 + 48);
  EXPECT_EQ(Changed(s, 0), 16);

  Surface keyed(176, 220), silhouette(176, 220);
  image.DrawKeyed(keyed, 100, 50);
  image.DrawSilhouette(silhouette, 100, 50, 0xF800);
  EXPECT_EQ(keyed.PixelAt(93, 48), 1);
  EXPECT_EQ(silhouette.PixelAt(93, 48), 0xF800);
  EXPECT_EQ(silhouette.PixelAt(92, 48), 0);
}

TEST(Image, OpaqueDrawingIsClippedToTheSurface) {
  const Image image = Numbered(10, 10);
  struct Case {
    int x, y;
    int changed;
    int surfaceX, surfaceY;  // a pixel drawn, and the image pixel expected there
    int column, row;
  } cases[] = {
      {170, 215, 6 * 5, 175, 219, 5, 4}, {-4, 0, 6 * 10, 0, 0, 4, 0}, {-4, 0, 6 * 10, 5, 9, 9, 9},
      {176, 0, 0, 0, 0, -1, -1},         {0, -10, 0, 0, 0, -1, -1},   {-9, -9, 1, 0, 0, 9, 9},
  };
  for (const Case& c : cases) {
    Surface s(176, 220);
    s.Clear(0xFFFF);
    image.DrawOpaqueClipped(s, c.x, c.y);
    EXPECT_EQ(Changed(s, 0xFFFF), c.changed) << c.x << "," << c.y;
    if (c.column >= 0) {
      EXPECT_EQ(s.PixelAt(c.surfaceX, c.surfaceY), image.PixelAt(c.column, c.row));
    }
  }
}

TEST(Image, KeyedAndSilhouetteSkipZeroPixels) {
  Image image(3, 1, {0, 0x1234, 0});
  Surface s(8, 8);
  s.Clear(0x0F0F);
  image.DrawKeyed(s, 2, 2);
  EXPECT_EQ(s.PixelAt(2, 2), 0x0F0F);
  EXPECT_EQ(s.PixelAt(3, 2), 0x1234);
  image.DrawSilhouette(s, 2, 3, 0xFFFF);
  EXPECT_EQ(s.PixelAt(3, 3), 0xFFFF);
  EXPECT_EQ(Changed(s, 0x0F0F), 2);

  // Partly off the surface they lose the outside part and write nothing beyond the buffer.
  const Image big = Numbered(10, 10);
  big.DrawKeyed(s, -5, 4);
  big.DrawSilhouette(s, 6, -3, 0xFFFF);
  EXPECT_EQ(s.PixelAt(0, 4), big.PixelAt(5, 0));
  EXPECT_EQ(s.PixelAt(7, 0), 0xFFFF);
}

TEST(Image, ShortPixelListsAreFilledWithZero) {
  const Image image(2, 2, {7});
  ASSERT_EQ(image.Pixels().size(), 4u);
  EXPECT_EQ(image.PixelAt(0, 0), 7);
  EXPECT_EQ(image.PixelAt(1, 1), 0);
}

TEST(Mask, BandsOf32Columns) {
  Mask wide(33, 2);
  EXPECT_EQ(wide.Words().size(), 4u);
  wide.SetBit(32, 1, true);
  EXPECT_EQ(wide.Words()[3], 1u);
  EXPECT_TRUE(wide.Bit(32, 1));
  EXPECT_FALSE(wide.Bit(0, 1));

  EXPECT_EQ(Mask(0, 4).Words().size(), 4u);
  EXPECT_EQ(Mask(32, 1).Words().size(), 1u);
  EXPECT_EQ(Mask(-40, 3).Width(), 0);
  EXPECT_EQ(Mask(-40, 3).Words().size(), 3u);
}

TEST(Mask, FromImageMarksWhatDrawingCovers) {
  Image image(2, 1, {0, 5});
  EXPECT_TRUE(Mask::FromImage(image).Bit(0, 0));
  image.keyed = 1;
  const Mask keyed = Mask::FromImage(image);
  EXPECT_FALSE(keyed.Bit(0, 0));
  EXPECT_TRUE(keyed.Bit(1, 0));
}

}  // namespace
}  // namespace zintaro
