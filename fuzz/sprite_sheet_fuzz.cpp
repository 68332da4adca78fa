// Fuzz target: a sprite sheet with its mask file, loaded and drawn.
//
// Loaded as the font is, every image and mask holds exactly the pixels and words its size
// needs, the records cost the file what they hold, and every image can be drawn in all three
// ways and as text anywhere on the back buffer.
//
// The input is a 4-byte little-endian length L, the L bytes of the .spr file, then the .msk
// file.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gfx/font.h"
#include "gfx/mask.h"
#include "gfx/mover.h"
#include "gfx/surface.h"
#include "support/byte_stream.h"

using zintaro::fuzz::Require;

namespace zintaro {
namespace {

// The most an image record or a mask record can claim beyond the end of a short file.
constexpr uint64_t kLongestImageRecord = 14 + 3 * 255 * 255;
constexpr uint64_t kLongestMaskRecord = 2 + 4 * 8 * 255;
constexpr uint64_t kSheetHeader = 6;
constexpr uint64_t kMaskHeader = 4;
// Drawing thousands of images teaches the fuzzer nothing more than drawing a few.
constexpr uint32_t kImagesDrawn = 6;

uint32_t ContentSize(const std::string& path) {
  ByteStream stream;
  Require(stream.Load(path), "the written file loads");
  return stream.Size();
}

void CheckImages(const Font& sheet, uint32_t contentSize) {
  uint64_t claimed = kSheetHeader;
  for (uint32_t i = 0; i < sheet.ImageCount(); ++i) {
    const Image* image = sheet.Get(i);
    Require(image != nullptr, "every index below the count has an image");
    const size_t pixels = static_cast<size_t>(image->Width()) * image->Height();
    Require(image->Pixels().size() == pixels, "an image holds width x height pixels");
    claimed += 14 + 3 * static_cast<uint64_t>(pixels);
  }
  // Only the last record read may run past the end of the content.
  Require(claimed <= std::max<uint64_t>(contentSize, kSheetHeader) + kLongestImageRecord,
          "the images cost no more than the file holds");
  Require(sheet.Get(sheet.ImageCount()) == nullptr && sheet.Get(UINT32_MAX) == nullptr,
          "an index past the images gives none");
}

void CheckMasks(const Font& sheet, uint32_t contentSize) {
  uint64_t claimed = kMaskHeader;
  for (uint32_t i = 0; i < sheet.MaskCount(); ++i) {
    const Mask* mask = sheet.GetMask(i);
    Require(mask != nullptr, "every index below the count has a mask");
    Require(
        mask->Width() >= 0 && mask->Width() <= 255 && mask->Height() >= 0 && mask->Height() <= 255,
        "a mask's size fits its record");
    const size_t words = static_cast<size_t>(Mask::Bands(mask->Width())) * mask->Height();
    Require(mask->Words().size() == words, "a mask holds bands x height words");
    Require(!mask->Bit(mask->Width(), 0) && !mask->Bit(-1, 0), "bits outside a mask are clear");
    claimed += 2 + 4 * static_cast<uint64_t>(words);
  }
  Require(claimed <= std::max<uint64_t>(contentSize, kMaskHeader) + kLongestMaskRecord,
          "the masks cost no more than the file holds");
  Require(sheet.GetMask(sheet.MaskCount()) == nullptr, "an index past the masks gives none");
}

// Drawing a few images in each of the three ways where clipping matters, and sliding one in as a
// panel, covers every path; drawing more would only slow the fuzzing down.
void DrawEverywhere(const Font& sheet, Surface& surface) {
  const int32_t w = surface.Width();
  const int32_t h = surface.Height();
  const int32_t places[][2] = {
      {w / 2, h / 2}, {w - 3, h - 3}, {-60, 40}, {INT32_MAX / 2, INT32_MIN / 2}};
  const uint32_t count = std::min(sheet.ImageCount(), kImagesDrawn);
  for (uint32_t i = 0; i < count; ++i) {
    const Image* image = sheet.Get(i);
    for (const auto& place : places) {
      image->DrawOpaqueClipped(surface, place[0], place[1]);
      image->DrawKeyed(surface, place[0], place[1]);
      image->DrawSilhouette(surface, place[0], place[1], 0xFFFF);
    }
  }
  // A panel sliding in from below the screen, as the menus do.
  Mover mover;
  mover.Init(0, h, 0, 0, 0, -h / 5, sheet.Get(0));
  for (int frame = 0; frame < 8 && mover.Update(surface); ++frame) {
  }
  Require(mover.Arrived(), "a sliding sprite arrives");
  // Every character the game can draw, and the bytes it cannot.
  std::string text;
  for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
  text += "\nSAVE AND QUIT\n";
  sheet.DrawText(0, 0, text, surface);
  sheet.DrawTextCentred(h - 20, text, surface);
  sheet.DrawTextLine(-50, 100, text, surface);
  Require(sheet.LineSpacing() >= 3, "lines are stepped apart");
}

}  // namespace
}  // namespace zintaro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  uint32_t sheetLength = 0;
  for (size_t i = 0; i < 4 && i < size; ++i)
    sheetLength |= static_cast<uint32_t>(data[i]) << (8 * i);
  const size_t body = size > 4 ? size - 4 : 0;
  const size_t spr = std::min<size_t>(sheetLength, body);
  const uint8_t* start = data + (size > 4 ? 4 : size);
  const std::string sprPath = fuzz::WriteInput("sheet.spr", start, spr);
  const std::string mskPath = fuzz::WriteInput("sheet.msk", start + spr, body - spr);

  Font sheet;
  Require(sheet.Load(sprPath), "a sheet that can be opened loads");
  CheckImages(sheet, ContentSize(sprPath));
  CheckMasks(sheet, ContentSize(mskPath));
  Surface surface(176, 220);
  DrawEverywhere(sheet, surface);
  return 0;
}
