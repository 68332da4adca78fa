// The built pictures, animations and sounds: they load through the game's own loaders, and the
// texts and pieces the screens draw fit where the screens put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_clip.h"
#include "gfx/animation.h"
#include "gfx/font.h"
#include "gfx/sprite_sheet.h"
#include "gfx/surface.h"
#include "png_file.h"
#include "test_files.h"

namespace zintaro {
namespace {

constexpr int32_t kWidth = 176;
constexpr int32_t kHeight = 220;

std::string Built(const std::string& name) { return std::string(ZINTARO_BINARY_DIR) + "/" + name; }

// Where an image lands when its anchor is put at (x, y); right and bottom exclusive.
struct Box {
  int32_t left, top, right, bottom;
};

Box At(const Image& image, int32_t x, int32_t y) {
  const int32_t left = image.AnchoredX(x);
  const int32_t top = image.AnchoredY(y);
  return {left, top, left + image.Width(), top + image.Height()};
}

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(font.Load(Built("Game_Sprite/font.spr")));
    ASSERT_TRUE(sheet.Load(Built("Game_Sprite/interface.spr")));
    ASSERT_GE(sheet.ImageCount(), 27u);
  }

  const Image& Get(uint32_t index) const { return *sheet.Get(index); }
  Box Piece(uint32_t index, int32_t x, int32_t y) const { return At(Get(index), x, y); }
  // The columns a text's ink can reach: the last column of its width is the empty one that
  // follows every character.
  int32_t InkRight(int32_t x, const std::string& text) const { return x + font.TextLineWidth(text) - 1; }

  Font font;
  SpriteSheet sheet;
};

TEST_F(ContentTest, FontHasInkForEveryCharacterFromBangToTilde) {
  ASSERT_EQ(font.ImageCount(), 94u);
  for (uint32_t i = 0; i < 94; ++i) {
    const Image& glyph = *font.Get(i);
    const auto& pixels = glyph.Pixels();
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](Colour c) { return c != 0; }))
        << "glyph of '" << static_cast<char>(33 + i) << "'";
  }
}

TEST_F(ContentTest, ScreenTextsFitBetweenTheirStartAndTheNextThing) {
  const Box panel = Piece(20, 88, 68);
  const Box band = Piece(18, 88, 52);
  // The widest of every character a name can hold, fifteen times, and the cursor mark after it.
  std::string widestName;
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
    if (widestName.empty() || font.TextLineWidth(std::string(1, c)) > font.TextLineWidth(widestName.substr(0, 1)))
      widestName = std::string(1, c);
  widestName = std::string(15, widestName[0]) + "_";
  std::string widestScore;
  for (char c : std::string("0123456789"))
    if (widestScore.empty() || font.TextLineWidth(std::string(1, c)) > font.TextLineWidth(widestScore))
      widestScore = std::string(1, c);
  widestScore = std::string(10, widestScore[0]);

  struct Case {
    std::string text;
    int32_t x;
    int32_t limit;  // the ink must end before this column
  };
  const std::vector<Case> cases = {
      {"Clear the grid by selecting two or more", 14, panel.right - 1},
      {"blocks that are merged together.", 14, panel.right - 1},
      {"One colour of each block may be left to", 14, panel.right - 1},
      {"clear the level.", 14, panel.right - 1},
      {"In game text right to left", 14, panel.right - 1},
      {"  - Total Score", 14, panel.right - 1},
      {"  - Difficulty", 14, panel.right - 1},
      {"Sound", 16, 121 - 2},
      {"Starting Difficulty", 16, 121 - 2},
      {"Reset Highscores", 16, band.right - 1},
      {"Off", 121, band.right - 1},
      {widestName, 18, 118 - 2},
      {widestScore, 118, std::min(band.right - 1, kWidth)},
      {"Select connect to get the scores.", 28, panel.right - 1},
      {"Select connect to submit your", 28, panel.right - 1},
      {"highest score", 28, panel.right - 1},
      {"Dialing Connection.", 28, panel.right - 1},
      {"Exchanging data.", 28, panel.right - 1},
      {"An error occurred. Please try later.", 28, panel.right - 1},
  };
  for (const Case& c : cases) EXPECT_LE(InkRight(c.x, c.text), c.limit) << c.text;

  for (const std::string text : {"9999999    9999    33    10", "SAVE AND QUIT", "RESTART LEVEL", "BACK TO GAME",
                                 "You finished the game !!", "Saving....please wait"})
    EXPECT_LE(font.TextLineWidth(text), kWidth) << text;
}

TEST_F(ContentTest, ScoreLineStaysAboveTheGrid) {
  for (char c : std::string("0123456789")) {
    const Image& digit = *font.Get(static_cast<uint32_t>(c - 33));
    EXPECT_GE(digit.AnchoredY(4), 0) << c;
    EXPECT_LE(digit.AnchoredY(4) + digit.Height(), 14) << c;
  }
}

TEST_F(ContentTest, TextRowsSitOnTheirBandsAndPanels) {
  // The screens write a row's text four rows above its band's anchor; capitals and digits
  // must lie on the band's plate, below its top edge.
  const Image& capital = *font.Get('H' - 33);
  for (int32_t j = 0; j < 10; ++j) {
    const int32_t y = 48 + 16 * j;
    const Box band = Piece(18, 88, 52 + 16 * j);
    EXPECT_GT(capital.AnchoredY(y), band.top) << "row " << j;
    EXPECT_LT(capital.AnchoredY(y) + capital.Height(), band.bottom) << "row " << j;
  }
  // Eleven help lines from y 60 and the two message lines from y 170 end inside the panel.
  const Box bottom = Piece(21, 88, 196);
  const int32_t descent = font.Get('y' - 33)->AnchoredY(0) + font.Get('y' - 33)->Height();
  EXPECT_LT(60 + 10 * font.LineSpacing() + descent, bottom.bottom - 1);
  EXPECT_LT(170 + 1 * font.LineSpacing() + descent, bottom.bottom - 1);
}

TEST_F(ContentTest, SoftKeyLabelsLieOnTheirPlates) {
  struct Case {
    std::string text;
    int32_t x;
    int32_t plateX;
  };
  const std::vector<Case> cases = {{"DONE", 34, 42},     {"CHANGE", 120, 134}, {"RESET", 120, 134},
                                   {"FETCH", 120, 134},  {"SUBMIT", 120, 134}, {"CONNECT", 115, 134},
                                   {"STOP", 115, 134}};
  const Image& capital = *font.Get('H' - 33);
  for (const Case& c : cases) {
    const Box plate = Piece(17, c.plateX, 212);
    EXPECT_GT(c.x, plate.left) << c.text;
    EXPECT_LT(InkRight(c.x, c.text), plate.right) << c.text;
    EXPECT_GT(capital.AnchoredY(208), plate.top) << c.text;
    EXPECT_LT(capital.AnchoredY(208) + capital.Height(), plate.bottom) << c.text;
    EXPECT_LE(plate.bottom, kHeight);
  }
}

TEST_F(ContentTest, KeyedExactlyWhereTheScreensDrawWithAColourKey) {
  const std::set<uint32_t> keyed = {15, 22, 23, 24, 25, 26};
  for (uint32_t i = 0; i < 27; ++i) EXPECT_EQ(Get(i).keyed != 0, keyed.count(i) == 1) << "image " << i;
}

TEST_F(ContentTest, PiecesOfEachPictureMeetWithoutGapOrOverlap) {
  auto joins = [](const Box& a, const Box& b) {
    return a.right == b.left && a.top == b.top && a.bottom == b.bottom;
  };
  // The title bar: left piece, title, right piece, from edge to edge.
  for (uint32_t title = 0; title < 5; ++title) {
    const Box left = Piece(5, 9, 19), middle = Piece(title, 88, 19), right = Piece(6, 167, 19);
    EXPECT_TRUE(joins(left, middle)) << "title " << title;
    EXPECT_TRUE(joins(middle, right)) << "title " << title;
    EXPECT_EQ(left.left, 0);
    EXPECT_EQ(right.right, kWidth);
  }
  // The menu rows: end, label one row lower, end; rows apart from each other and the header.
  int32_t above = std::max(Piece(7, 25, 46).bottom, Piece(0, 88, 19).bottom);
  for (int32_t k = 0; k < 5; ++k) {
    const int32_t y = 67 + 29 * k;
    const Box left = Piece(8, 25, y), label = Piece(10 + static_cast<uint32_t>(k), 88, y + 1), right = Piece(9, 151, y);
    EXPECT_TRUE(joins(left, label)) << "row " << k;
    EXPECT_TRUE(joins(label, right)) << "row " << k;
    EXPECT_GE(left.top, above) << "row " << k;
    above = left.bottom;
  }
  EXPECT_LE(above, kHeight);
  // The two header pieces of the panel screens meet in the middle, under the title bar.
  const Box headerLeft = Piece(16, 26, 42), headerRight = Piece(16, 148, 42);
  EXPECT_TRUE(joins(headerLeft, headerRight));
  EXPECT_GE(headerLeft.top, Piece(2, 88, 19).bottom);
  // Ten bands, and the panel of top, eight middles and bottom, cover the same rows edge to edge.
  std::vector<Box> bands, panel;
  for (int32_t j = 0; j < 10; ++j) bands.push_back(Piece(18, 88, 52 + 16 * j));
  panel.push_back(Piece(19, 88, 52));
  for (int32_t y = 68; y <= 180; y += 16) panel.push_back(Piece(20, 88, y));
  panel.push_back(Piece(21, 88, 196));
  for (const auto* column : {&bands, &panel}) {
    EXPECT_GE(column->front().top, headerLeft.bottom);
    for (size_t j = 1; j < column->size(); ++j) {
      EXPECT_EQ((*column)[j - 1].bottom, (*column)[j].top) << "piece " << j;
      EXPECT_EQ((*column)[j - 1].left, (*column)[j].left) << "piece " << j;
      EXPECT_EQ((*column)[j - 1].right, (*column)[j].right) << "piece " << j;
    }
    EXPECT_EQ(column->back().bottom, bands.back().bottom);
    EXPECT_LE(column->back().bottom, Piece(17, 42, 212).top);
  }
}

TEST_F(ContentTest, SlidingPiecesStartOutOfSight) {
  struct Start {
    uint32_t image;
    int32_t x, y;
  };
  std::vector<Start> starts = {{5, 9, -19}, {6, 167, -19}, {7, -25, 46}, {7, 201, 46},
                               {16, -176, 42}, {16, 352, 42}, {19, -176, 52}, {21, 352, 196}};
  for (uint32_t title = 0; title < 5; ++title) starts.push_back({title, 88, -19});
  for (int32_t k = 0; k < 5; ++k) {
    const int32_t y = 67 + 29 * k;
    const uint32_t label = 10 + static_cast<uint32_t>(k);
    for (const Start& s : {Start{8, -151, y}, Start{label, -88, y + 1}, Start{9, -25, y}, Start{8, 201, y},
                           Start{label, 264, y + 1}, Start{9, 327, y}})
      starts.push_back(s);
  }
  for (int32_t j = 0; j < 10; ++j) starts.push_back({18, j % 2 == 0 ? -176 : 352, 52 + 16 * j});
  for (int32_t y = 68; y <= 180; y += 16) starts.push_back({20, (y - 68) % 32 == 0 ? -176 : 352, y});
  for (const Start& s : starts) {
    const Box box = Piece(s.image, s.x, s.y);
    EXPECT_TRUE(box.right <= 0 || box.left >= kWidth || box.bottom <= 0 || box.top >= kHeight)
        << "image " << s.image << " at (" << s.x << ", " << s.y << ")";
  }
}

TEST_F(ContentTest, KeyedPicturesLieInsideTheScreen) {
  // Keyed pictures are drawn without clipping.
  struct Place {
    uint32_t image;
    int32_t x, y;
  };
  std::vector<Place> places = {{26, 33, 128}};
  for (int32_t k = 0; k < 5; ++k) {
    places.push_back({15, 28, 67 + 29 * k});
    places.push_back({15, 148, 67 + 29 * k});
  }
  for (int32_t row = 0; row < 3; ++row) {
    places.push_back({22 + static_cast<uint32_t>(row), 43, 60 + 30 * row});
    places.push_back({25, 33, 68 + 30 * row});
  }
  for (const Place& p : places) {
    const Box box = Piece(p.image, p.x, p.y);
    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= kWidth && box.bottom <= kHeight) << "image " << p.image;
  }
}

TEST_F(ContentTest, BusyIconLoopsOverFramesThatHideEachOther) {
  Animation animation;
  ASSERT_TRUE(animation.Load(Built("Game_Animation/interface.ani")));
  AnimSequence* busy = animation.GetSequence(0);
  ASSERT_NE(busy, nullptr);
  // The frames shown until the sequence ends; the screen then starts it again.
  auto play = [busy]() {
    std::vector<int16_t> frames;
    for (int32_t steps = 0; steps < 2000; ++steps) {
      const int16_t result = busy->Step();
      if (result == AnimSequence::kEnded) return frames;
      const AnimCommand* command = busy->CurrentCommand();
      if (result == AnimSequence::kFrame && command->type == AnimCommand::ShowFrame) frames.push_back(command->param);
    }
    return std::vector<int16_t>{};
  };
  const std::vector<int16_t> first = play();
  busy->Rewind();
  EXPECT_EQ(play(), first);
  const std::set<int16_t> shown(first.begin(), first.end());
  EXPECT_GE(shown.size(), 2u);
  const Box marker = Piece(25, 33, 68);
  for (int16_t index : shown) {
    const Image* frame = sheet.Get(static_cast<uint32_t>(index));
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->keyed, 0);
    // The screen draws each frame over the last without clearing: a frame hides the one before
    // and the marker under it only with no transparent pixel over them.
    const Box box = At(*frame, 33, 68);
    EXPECT_TRUE(box.left <= marker.left && box.top <= marker.top && box.right >= marker.right &&
                box.bottom >= marker.bottom);
    const auto& pixels = frame->Pixels();
    EXPECT_TRUE(std::none_of(pixels.begin(), pixels.end(), [](Colour c) { return c == 0; }));
  }
}

TEST(ContentIntroTest, PlaysOnceWithinFourSecondsAndLeavesTheNameOnScreen) {
  SpriteSheet sheet;
  Animation animation;
  ASSERT_TRUE(sheet.Load(Built("Game_Sprite/intro.spr")));
  ASSERT_TRUE(animation.Load(Built("Game_Animation/intro.ani")));
  AnimSequence* intro = animation.GetSequence(0);
  ASSERT_NE(intro, nullptr);
  // Played as the intro screen plays it: draw the frame on show, then step.
  Surface screen(kWidth, kHeight);
  int32_t frames = 0;
  for (; frames < 1000; ++frames) {
    const AnimCommand* command = intro->CurrentCommand();
    if (command != nullptr && command->type == AnimCommand::ShowFrame) {
      const Image* image = sheet.Get(static_cast<uint32_t>(command->param));
      ASSERT_NE(image, nullptr) << "frame " << frames;
      image->DrawOpaqueClipped(screen, kWidth / 2 + command->x, kWidth / 2 + command->y);
    }
    if (intro->Step() == AnimSequence::kEnded) break;
  }
  EXPECT_GE(frames + 1, 125);  // two seconds of 16 ms frames
  EXPECT_LE(frames + 1, 250);  // four seconds
  // Every colour of the board's blocks stands on the last picture.
  const std::set<Colour> blocks = {0xFA08, 0xFFE8, 0x47E8, 0x47FF, 0x421F, 0xFA1F, 0x8410};
  std::set<Colour> seen;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      if (blocks.count(screen.PixelAt(x, y)) == 1) seen.insert(screen.PixelAt(x, y));
  EXPECT_EQ(seen, blocks);
}

// A keyed image is opaque where its pixels are not 0; any other image is opaque everywhere.
TEST(ContentMaskTest, EveryMaskMarksItsImagesOpaquePixels) {
  for (const char* name : {"font", "interface", "intro"}) {
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.Load(Built(std::string("Game_Sprite/") + name + ".spr")));
    ASSERT_EQ(sheet.MaskCount(), sheet.ImageCount()) << name;
    for (uint32_t i = 0; i < sheet.ImageCount(); ++i) {
      const Image& image = *sheet.Get(i);
      const Mask& mask = *sheet.GetMask(i);
      ASSERT_EQ(mask.Width(), image.Width()) << name << " " << i;
      ASSERT_EQ(mask.Height(), image.Height()) << name << " " << i;
      for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
          ASSERT_EQ(mask.Bit(x, y), image.keyed == 0 || image.PixelAt(x, y) != 0) << name << " " << i << " at " << x << "," << y;
    }
  }
}

// How often the samples cross the middle: a rough measure of how bright a sound is.
double Crossings(const SoundClip& clip) {
  int32_t count = 0;
  for (uint32_t i = 1; i < clip.Length(); ++i)
    if ((clip.Samples()[i - 1] < 128) != (clip.Samples()[i] < 128)) ++count;
  return static_cast<double>(count) / clip.Length();
}

TEST(ContentSoundTest, SoundsAreShortSoftEightBitMonoClips) {
  SoundClip select, slide;
  for (auto [name, clip] : {std::pair{"select", &select}, std::pair{"slide", &slide}}) {
    const std::string path = Built(std::string("Game_Sound/") + name + ".wav");
    ASSERT_TRUE(clip->Load(path)) << name;
    EXPECT_GT(clip->Length(), 0u) << name;
    EXPECT_LT(clip->Length(), 2000u) << name << " lasts 250 ms or more";
    // Starting and ending at the silence level keeps the sound from clicking.
    EXPECT_NEAR(clip->Samples()[0], 128, 2) << name;
    EXPECT_NEAR(clip->Samples()[clip->Length() - 1], 128, 2) << name;
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 36u);
    auto u16 = [&bytes](size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "fmt ") << name;
    EXPECT_EQ(u16(20), 1) << name << ": PCM";
    EXPECT_EQ(u16(22), 1) << name << ": one channel";
    EXPECT_EQ(u32(24), 8000u) << name;
    EXPECT_EQ(u16(34), 8) << name << ": bits a sample";
  }
  EXPECT_GT(Crossings(select), 2 * Crossings(slide)) << "the blip of a taken group is the brighter sound";
}

// The desktop's icons: one square picture at each size, the large ones the 32-pixel icon blown up
// by whole pixels, all drawn in the block colours rather than left black.
TEST(ContentIconTest, EverySizeIsSquareAndTheLargeOnesKeepTheSmallPixels) {
  const PngPicture base = ReadPng(Built("icons/32x32/zintaro.png"));
  ASSERT_EQ(base.width, 32);
  for (const int32_t size : {16, 32, 48, 64, 128, 256}) {
    const std::string name = "icons/" + std::to_string(size) + "x" + std::to_string(size);
    const PngPicture icon = ReadPng(Built(name + "/zintaro.png"));
    ASSERT_EQ(icon.width, size) << name;
    ASSERT_EQ(icon.height, size) << name;
    for (size_t i = 0; i < icon.rgb.size(); i += 3)
      ASSERT_NE(icon.rgb[i] | icon.rgb[i + 1] | icon.rgb[i + 2], 0) << name << " has black in it";
    if (size <= 48) continue;
    const int32_t factor = size / 32;
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x)
        for (int32_t c = 0; c < 3; ++c)
          ASSERT_EQ(icon.rgb[static_cast<size_t>((y * size + x) * 3 + c)],
                    base.rgb[static_cast<size_t>(((y / factor) * 32 + x / factor) * 3 + c)])
              << name << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace zintaro
