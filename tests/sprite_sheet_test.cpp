// Tests of sprite sheets: saving and loading images and masks, the mask path, damaged files.
#include "gfx/sprite_sheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Gives each test a folder for its sheets. Masks live in a second file beside the sheet, with the
// same name but the ending .msk, so both files of a pair are written here.
class SpriteSheetFiles : public ::testing::Test {
 protected:
  TestFolder folder;
};

// Content bytes of a sheet header: nextImageId 0, then the count.
Bytes Header(int32_t count) {
  Bytes b = {0, 0};
  // Lowest byte first. The cast to unsigned lets negative counts be written by their bit pattern:
  // -1 becomes four bytes of 0xFF.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i)));
  return b;
}

// An image record of w × h pixels, all of them (red, green, blue).
Bytes Record(uint8_t w, uint8_t h, uint8_t red, uint8_t green, uint8_t blue) {
  // Width, height and twelve zero bytes make a 14-byte record header; three bytes for each pixel
  // follow it.
  Bytes b = {w, h, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < w * h; ++i) b.insert(b.end(), {red, green, blue});
  return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(SpriteSheetFiles, SavedSheetAndMasksLoadBackIdentically) {
  SpriteSheet sheet;
  // The first pixel is zero and the image is keyed below, so its mask must leave that pixel
  // uncovered.
  Image a(3, 2, {0x0000, 0xFFFF, 0x1234, 0xF800, 0x07E0, 0x001F});
  a.offsetX = -3;
  a.offsetY = 4;
  a.pivotX = 200;
  a.pivotY = 7;
  a.attributes = {1, 2, 3, 4, 255};
  a.keyed = 1;
  Image b(40, 3);  // wider than one band of mask words
  // Both pixels lie beyond column 31, in the second band of 32-bit mask words, and one is in the
  // last column and row.
  b.SetPixel(39, 2, 0xABCD);
  b.SetPixel(33, 0, 0x0800);
  sheet.AddImage(a);
  sheet.AddImage(b);
  // An empty image must keep its place, so that images and masks still share the same index after
  // loading.
  sheet.AddImage(Image());
  // Comes after the last AddImage, so that there is a mask for each of the three images. Save then
  // writes the mask file as well.
  sheet.MakeMasks();
  ASSERT_TRUE(sheet.Save(folder.PathOf("art.spr")));
  ASSERT_TRUE(fs::exists(folder.PathOf("art.msk")));

  SpriteSheet loaded;
  ASSERT_TRUE(loaded.Load(folder.PathOf("art.spr")));
  ASSERT_EQ(loaded.ImageCount(), 3u);
  EXPECT_EQ(loaded.NextImageId(), 3);
  for (uint32_t i = 0; i < 3; ++i) {
    const Image& want = *sheet.Get(i);
    const Image& got = *loaded.Get(i);
    EXPECT_EQ(got.Width(), want.Width());
    EXPECT_EQ(got.Height(), want.Height());
    EXPECT_EQ(got.offsetX, want.offsetX);
    EXPECT_EQ(got.offsetY, want.offsetY);
    EXPECT_EQ(got.pivotX, want.pivotX);
    EXPECT_EQ(got.pivotY, want.pivotY);
    EXPECT_EQ(got.attributes, want.attributes);
    EXPECT_EQ(got.keyed, want.keyed);
    // Ids follow the order in which images were added, so each equals its index, and the next free
    // one is 3.
    EXPECT_EQ(got.id, i);
    EXPECT_EQ(got.Pixels(), want.Pixels());
  }
  ASSERT_EQ(loaded.MaskCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.GetMask(i)->Width(), sheet.GetMask(i)->Width());
    EXPECT_EQ(loaded.GetMask(i)->Height(), sheet.GetMask(i)->Height());
    EXPECT_EQ(loaded.GetMask(i)->Words(), sheet.GetMask(i)->Words());
  }
  EXPECT_FALSE(loaded.GetMask(0)->Bit(0, 0));  // a keyed image's zero pixel is not covered
  EXPECT_TRUE(loaded.GetMask(0)->Bit(1, 0));
  EXPECT_TRUE(loaded.GetMask(1)->Bit(39, 2));

  // Clear drops the images and keeps the masks.
  loaded.Clear();
  EXPECT_EQ(loaded.Get(0), nullptr);
  EXPECT_EQ(loaded.MaskCount(), 3u);
}

TEST_F(SpriteSheetFiles, GetRejectsEveryIndexPastTheEnd) {
  SpriteSheet sheet;
  sheet.AddImage(Image(1, 1));
  sheet.AddImage(Image(2, 2));
  EXPECT_NE(sheet.Get(1), nullptr);
  EXPECT_EQ(sheet.Get(2), nullptr);
  // As an unsigned index, -1 is 4294967295, so a single upper bound check rejects it too.
  EXPECT_EQ(sheet.Get(static_cast<uint32_t>(-1)), nullptr);
  // No masks were made for this sheet, so index 0 is already past the end.
  EXPECT_EQ(sheet.GetMask(0), nullptr);
}

// The mask path may be at most 255 characters long: 251 + 4 = 255 still works, while 252 + 4 = 256
// gives an empty string. In the second row the earlier dot belongs to the folder and must stay. A
// path with no dot gives an empty string too.
TEST(SpriteSheetMaskPath, LastDotCountsAndTheBufferIsBounded) {
  struct Case {
    std::string path;
    std::string mask;
  } cases[] = {
      {"Game_Sprite\\intro.spr", "Game_Sprite\\intro.msk"},
      {"a.b\\c.spr", "a.b\\c.msk"},
      {"noextension", ""},
      {std::string(251, 'x') + ".spr", std::string(251, 'x') + ".msk"},
      {std::string(252, 'x') + ".spr", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SpriteSheet::MaskPath(c.path), c.mask) << c.path.size();
}

TEST_F(SpriteSheetFiles, FilePixelsArePackedAndCountsOfZeroOrLessGiveNoImages) {
  folder.Write("pixels.spr", RawPackedFile(Concat(Concat(Header(2), Record(1, 1, 255, 255, 255)),
                                                  Record(1, 1, 248, 252, 248))));
  SpriteSheet sheet;
  ASSERT_TRUE(sheet.Load(folder.PathOf("pixels.spr")));
  ASSERT_EQ(sheet.ImageCount(), 2u);
  EXPECT_EQ(sheet.Get(0)->PixelAt(0, 0), 0xFFFF);
  // Packing keeps the top 5, 6 and 5 bits of the colours. 248 >> 3 is 31 and 252 >> 2 is 63, the
  // same as for 255, so both pixels become 0xFFFF.
  EXPECT_EQ(sheet.Get(1)->PixelAt(0, 0), 0xFFFF);

  // The sheet still holds two images from the load above, so a count of 0 also shows that they
  // were replaced. The record after the header is there to be ignored.
  for (int32_t count : {0, -1, INT32_MIN}) {
    folder.Write("none.spr", RawPackedFile(Concat(Header(count), Record(1, 1, 1, 2, 3))));
    EXPECT_TRUE(sheet.Load(folder.PathOf("none.spr")));
    EXPECT_EQ(sheet.ImageCount(), 0u) << count;
  }
}

TEST_F(SpriteSheetFiles, MissingFilesLeaveNoImagesOrNoMasks) {
  SpriteSheet sheet;
  // An image from before, to show that a failed load empties the sheet and does not keep the old
  // content.
  sheet.AddImage(Image(1, 1));
  EXPECT_FALSE(sheet.Load(folder.PathOf("missing.spr")));
  EXPECT_EQ(sheet.ImageCount(), 0u);

  // An image file without its mask file loads; a stale mask file of another sheet is not kept.
  SpriteSheet masked;
  masked.AddImage(Image(1, 1));
  masked.MakeMasks();
  ASSERT_TRUE(masked.Save(folder.PathOf("masked.spr")));
  ASSERT_TRUE(sheet.Load(folder.PathOf("masked.spr")));
  // Confirms that a mask is held now; otherwise the count of 0 after the next load would prove
  // nothing.
  EXPECT_EQ(sheet.MaskCount(), 1u);
  folder.Write("bare.spr", RawPackedFile(Concat(Header(1), Record(1, 1, 0, 0, 0))));
  EXPECT_TRUE(sheet.Load(folder.PathOf("bare.spr")));
  EXPECT_EQ(sheet.ImageCount(), 1u);
  EXPECT_EQ(sheet.MaskCount(), 0u);
}

TEST_F(SpriteSheetFiles, APathWhoseMaskNameDoesNotFitLoadsNoMasks) {
  SpriteSheet source;
  source.AddImage(Image(2, 2, {1, 1, 1, 1}));
  source.MakeMasks();
  ASSERT_TRUE(source.Save(folder.PathOf("short.spr")));

  // A folder name that makes the part up to the dot 253 characters long.
  const size_t room = 249 - folder.Path().string().size();
  // Keeps the unsigned subtraction above from wrapping round: with a size below 200, room is at
  // least 50.
  ASSERT_LT(folder.Path().string().size(), 200u);
  const fs::path deep = folder.Path() / std::string(room, 'd');
  fs::create_directories(deep);
  const std::string sheetPath = (deep / "s.spr").string();
  ASSERT_EQ(sheetPath.size(), 253u + 3u);
  fs::copy_file(folder.PathOf("short.spr"), sheetPath);
  // The mask file does exist beside the sheet, so finding no masks below is due to the length of
  // its path alone.
  fs::copy_file(folder.PathOf("short.msk"), (deep / "s.msk").string());

  SpriteSheet sheet;
  ASSERT_TRUE(sheet.Load(sheetPath));
  EXPECT_EQ(sheet.ImageCount(), 1u);
  EXPECT_EQ(sheet.MaskCount(), 0u);
}

// An image always gets its full number of pixels, and those the file lacks are zero. The cut 2 x 2
// record keeps 8 of its 12 colour bytes: two whole pixels, a partial third and no fourth, so the
// last one reads 0. The 255 x 255 record has no colour bytes, yet yields 65025 pixels. A count
// larger than the file can fill ends with the data.
TEST_F(SpriteSheetFiles, DamagedSheetsLoadWhatIsThereAndStayBounded) {
  const Bytes twoByTwo = Record(2, 2, 8, 16, 24);
  struct Case {
    const char* what;
    Bytes content;
    int64_t claimed;
    uint32_t images;
    Colour firstPixel, lastPixel;  // of the last image loaded
  } cases[] = {
      {"shorter than its header", {7}, -1, 0, 0, 0},
      {"header promising more than the file", {}, 80, 0, 0, 0},
      {"pixels cut short", Concat(Header(1), Bytes(twoByTwo.begin(), twoByTwo.end() - 4)), -1, 1,
       PackRgb565(8, 16, 24), 0},
      {"a count far above the records", Concat(Header(INT32_MAX), twoByTwo), -1, 1, PackRgb565(8, 16, 24),
       PackRgb565(8, 16, 24)},
      {"255 x 255 in ten bytes", Concat(Header(255 * 255), {255, 255, 0, 0}), -1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    folder.Write("damaged.spr", RawPackedFile(c.content, c.claimed));
    SpriteSheet sheet;
    EXPECT_TRUE(sheet.Load(folder.PathOf("damaged.spr"))) << c.what;
    ASSERT_EQ(sheet.ImageCount(), c.images) << c.what;
    // Without images, the index below would wrap round to the largest unsigned value.
    if (c.images == 0) continue;
    const Image& last = *sheet.Get(c.images - 1);
    ASSERT_EQ(last.Pixels().size(), static_cast<size_t>(last.Width()) * last.Height()) << c.what;
    EXPECT_EQ(last.Pixels().front(), c.firstPixel) << c.what;
    EXPECT_EQ(last.Pixels().back(), c.lastPixel) << c.what;
  }
}

TEST_F(SpriteSheetFiles, DamagedMaskFilesLoadWhatIsThereAndStayBounded) {
  // A sheet without images still loads its mask file, so the masks can be tested alone.
  folder.Write("m.spr", RawPackedFile(Header(0)));
  struct Case {
    const char* what;
    Bytes content;
    uint32_t masks;
  } cases[] = {
      {"a count of a million, one record", {0x40, 0x42, 0x0F, 0x00, 33, 1, 1, 0, 0, 0, 2, 0, 0, 0}, 1},
      {"words cut short", {1, 0, 0, 0, 255, 255, 1}, 1},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 1, 0, 0, 0}, 0},
      {"only part of the count", {5, 0}, 0},
  };
  for (const Case& c : cases) {
    folder.Write("m.msk", RawPackedFile(c.content));
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Load(folder.PathOf("m.spr"))) << c.what;
    EXPECT_EQ(sheet.MaskCount(), c.masks) << c.what;
  }
  // One mask, 33 wide and 1 high, with both words set to 1. The lowest bit of a word is its
  // leftmost column, so the first word covers column 0 and the second covers column 32.
  folder.Write("m.msk", RawPackedFile({1, 0, 0, 0, 33, 1, 1, 0, 0, 0, 1, 0, 0, 0}));
  SpriteSheet sheet;
  ASSERT_TRUE(sheet.Load(folder.PathOf("m.spr")));
  EXPECT_TRUE(sheet.GetMask(0)->Bit(0, 0));
  EXPECT_FALSE(sheet.GetMask(0)->Bit(1, 0));
  EXPECT_TRUE(sheet.GetMask(0)->Bit(32, 0));
}

}  // namespace
}  // namespace zintaro
