// zintaro-sprite: lists the images of a sprite sheet, or draws them all onto one PNG contact sheet.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/sprite_sheet.h"
#include "gfx/surface.h"
#include "mockups.h"
#include "platform/headless/capture_files.h"

namespace zintaro::tools {

namespace {

// Shows what a sprite sheet holds, as a text table or as one PNG with each image in a framed,
// numbered cell, and starts the screen mock-ups. The main function picks the command and checks
// the scale; the work returns 0, or 1 when loading or writing fails, while wrong arguments give 2.
// The contact sheet takes two passes over the images: the first places the cells and so finds the
// height, the second draws them at those places.
constexpr Colour kBackground = 0x2104;
constexpr Colour kFrame = 0x7BEF;
constexpr Colour kPivotTick = 0xF800;
constexpr Colour kLabel = 0xFFE0;
constexpr Colour kCheckLight = 0x8C71;
constexpr Colour kCheckDark = 0x5ACB;
constexpr int32_t kMargin = 6;
constexpr int32_t kSheetWidth = 720;

// Index labels use a built-in 3 × 5 digit set, so that a sheet can be looked at even when the
// game's font is the sheet in question or is broken.
constexpr std::array<std::array<const char*, 5>, 10> kDigits = {{
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"}, {"###", "..#", ".##", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"},
}};

// A digit is 3 pixels wide with a gap of 1, so "12" covers 7 pixels. Pixels outside the surface
// are skipped.
void DrawNumber(Surface& surface, int32_t x, int32_t y, uint32_t number) {
  const std::string digits = std::to_string(number);
  for (char digit : digits) {
    const auto& rows = kDigits[static_cast<size_t>(digit - '0')];
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t c = 0; c < 3; ++c)
        if (rows[static_cast<size_t>(r)][c] == '#' && surface.Contains(x + c, y + r))
          surface.SetPixel(x + c, y + r, kLabel);
    x += 4;
  }
}

void Plot(Surface& surface, int32_t x, int32_t y, Colour colour) {
  if (surface.Contains(x, y)) surface.SetPixel(x, y, colour);
}

// One image at scale, framed, with ticks on the frame at its pivot and keyed pixels shown over
// a checkerboard so that they cannot be mistaken for black.
void DrawCell(Surface& surface, const Image& image, int32_t left, int32_t top, int32_t scale) {
  const int32_t w = image.Width() * scale;
  const int32_t h = image.Height() * scale;
  // Running from -1 to w puts the frame one pixel outside the image, corners included, so it hides
  // none of the image's own pixels.
  for (int32_t x = -1; x <= w; ++x) {
    Plot(surface, left + x, top - 1, kFrame);
    Plot(surface, left + x, top + h, kFrame);
  }
  for (int32_t y = -1; y <= h; ++y) {
    Plot(surface, left - 1, top + y, kFrame);
    Plot(surface, left + w, top + y, kFrame);
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      Colour colour = image.PixelAt(x / scale, y / scale);
      // Colour 0 is a hole only in a keyed image; elsewhere it is drawn as black. The checks are 4
      // sheet pixels wide at whatever scale.
      if (image.keyed != 0 && colour == 0)
        colour = ((x / 4 + y / 4) % 2 == 0) ? kCheckLight : kCheckDark;
      Plot(surface, left + x, top + y, colour);
    }
  }
  // The pivot is given in the frame's coordinates; the stored pixels start at the offset.
  const int32_t pivotX = (image.pivotX - image.offsetX) * scale + scale / 2;
  // Half a scale step moves the tick to the middle of the enlarged pixel: pivot 10, offset 2 and
  // scale 4 give 8 * 4 + 2 = 34.
  const int32_t pivotY = (image.pivotY - image.offsetY) * scale + scale / 2;
  // The frame lies 1 pixel outside the image, so the ticks take pixels 2 to 4 above and to the
  // left of it.
  for (int32_t d = 1; d <= 3; ++d) {
    Plot(surface, left + pivotX, top - 1 - d, kPivotTick);
    Plot(surface, left - 1 - d, top + pivotY, kPivotTick);
  }
}

int Show(const std::string& sheetPath, const std::string& pngPath, int32_t scale) {
  SpriteSheet sheet;
  if (!sheet.Load(sheetPath)) {
    std::fprintf(stderr, "cannot load %s\n", sheetPath.c_str());
    return 1;
  }
  // Lay the cells out in rows, as wide as the widest image needs or the sheet width allows.
  struct Place {
    int32_t x, y;
  };
  std::vector<Place> places;
  int32_t widest = 0;
  for (uint32_t i = 0; i < sheet.ImageCount(); ++i)
    widest = std::max(widest, sheet.Get(i)->Width() * scale);
  // The extra 20 is what the widest cell needs in a row of its own: start 10, cell padding 4 and
  // margin 6. An image 800 wide makes the sheet 820 wide.
  const int32_t sheetWidth = std::max(kSheetWidth, widest + 2 * kMargin + 8);
  // The margin plus 4 leaves room for the pivot ticks, which reach 4 pixels beyond the image.
  int32_t x = kMargin + 4, y = kMargin + 4, rowHeight = 0;
  for (uint32_t i = 0; i < sheet.ImageCount(); ++i) {
    const Image& image = *sheet.Get(i);
    // At least 12 pixels, so that a label of three digits fits under a tiny image.
    const int32_t w = std::max(image.Width() * scale, 12) + 4;
    // The label starts 3 pixels below the image and is 5 high; the 10 covers both with 2 to spare.
    const int32_t h = image.Height() * scale + 10;
    // The second condition keeps the first cell of a row where it is, since moving it down would
    // only leave an empty row.
    if (x + w + kMargin > sheetWidth && x > kMargin + 4) {
      x = kMargin + 4;
      y += rowHeight + kMargin;
      rowHeight = 0;
    }
    places.push_back({x, y});
    x += w + kMargin + 4;
    rowHeight = std::max(rowHeight, h + 4);
  }
  // The surface needs its size when it is made, so the height comes from the finished layout. With
  // no images it is 10 + 0 + 6 = 16.
  const int32_t sheetHeight = std::max(y + rowHeight + kMargin, 16);
  Surface surface(sheetWidth, sheetHeight);
  surface.Clear(kBackground);
  for (uint32_t i = 0; i < sheet.ImageCount(); ++i) {
    const Image& image = *sheet.Get(i);
    DrawCell(surface, image, places[i].x, places[i].y, scale);
    DrawNumber(surface, places[i].x, places[i].y + image.Height() * scale + 3, i);
  }
  if (!platform::WritePng(pngPath, surface.Pixels(), surface.Width(), surface.Height())) {
    std::fprintf(stderr, "cannot write %s\n", pngPath.c_str());
    return 1;
  }
  return 0;
}

int Info(const std::string& sheetPath) {
  SpriteSheet sheet;
  if (!sheet.Load(sheetPath)) {
    std::fprintf(stderr, "cannot load %s\n", sheetPath.c_str());
    return 1;
  }
  std::printf("%u images, %u masks, next id %u\n", sheet.ImageCount(), sheet.MaskCount(),
              sheet.NextImageId());
  std::printf("index  size      offset     pivot      keyed\n");
  for (uint32_t i = 0; i < sheet.ImageCount(); ++i) {
    const Image& image = *sheet.Get(i);
    // Joined into one string first, so that the width in the format pads the whole column and not
    // each number.
    const std::string size = std::to_string(image.Width()) + "x" + std::to_string(image.Height());
    const std::string offset =
        "(" + std::to_string(image.offsetX) + "," + std::to_string(image.offsetY) + ")";
    const std::string pivot =
        "(" + std::to_string(image.pivotX) + "," + std::to_string(image.pivotY) + ")";
    std::printf("%5u  %-8s  %-9s  %-9s  %s\n", i, size.c_str(), offset.c_str(), pivot.c_str(),
                image.keyed != 0 ? "yes" : "no");
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zintaro-sprite info FILE.spr\n"
               "       zintaro-sprite show FILE.spr OUT.png [SCALE]\n"
               "       zintaro-sprite mockups GAME_DIR OUT_DIR [SCALE]\n");
  return 2;
}

}  // namespace

}  // namespace zintaro::tools

int main(int argc, char** argv) {
  using namespace zintaro::tools;
  // This comes before argv[1] is read, and each command needs at least one path after its name.
  if (argc < 3) return Usage();
  const std::string_view command = argv[1];
  if (command == "info" && argc == 3) return Info(argv[2]);
  if (command == "show" && (argc == 4 || argc == 5)) {
    const int scale = argc == 5 ? std::atoi(argv[4]) : 1;
    // atoi gives 0 for a word that is no number, which the lower bound refuses. The drawing code
    // divides by the scale, so 0 must not get through.
    if (scale < 1 || scale > 16) return Usage();
    return Show(argv[2], argv[3], scale);
  }
  if (command == "mockups" && (argc == 4 || argc == 5)) {
    const int scale = argc == 5 ? std::atoi(argv[4]) : 1;
    if (scale < 1 || scale > 16) return Usage();
    // WriteMockups returns true on success, the reverse of an exit code, so it is turned round
    // here.
    return WriteMockups(argv[2], argv[3], scale) ? 0 : 1;
  }
  return Usage();
}
