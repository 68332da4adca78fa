// The intro's pictures.
//
// The intro draws every frame over the last one without clearing, so a falling letter carries
// rows of sky above and below it that wipe out where it was before; the sky is one flat colour
// wherever the letters pass.
#include "intro_art.h"

#include <cstdlib>
#include <string>

#include "paint.h"
#include "palette.h"

namespace zintaro::content {

namespace {

constexpr int32_t kScreenWidth = 176;
constexpr int32_t kScreenHeight = 220;
// The intro places its frames from (88, 88).
constexpr int32_t kOriginX = 88;
constexpr int32_t kOriginY = 88;
constexpr int32_t kCell = 5;
constexpr int32_t kLogoTop = 70;
// Rows of sky above a falling letter: more than its longest step in one frame.
constexpr int32_t kTrailAbove = 20;
// Rows of sky below it, for the little bounce after it lands.
constexpr int32_t kTrailBelow = 4;
// The sky is flat down to here; below it brightens toward the heap.
constexpr int32_t kFlatSkyBottom = 126;
constexpr int32_t kPileCell = 16;
constexpr int32_t kShineFrames = 10;
constexpr int32_t kDotSize = 8;
constexpr int32_t kDotGap = 4;
constexpr int32_t kDotTop = 116;

Image Placed(const Surface& surface, int32_t left, int32_t top) {
  Image image = Cut(surface, Rect{0, surface.Width(), 0, surface.Height()}, 0, 0, false);
  image.offsetX = static_cast<int8_t>(left - kOriginX);
  image.offsetY = static_cast<int8_t>(top - kOriginY);
  return image;
}

Surface Backdrop(const ArtSources& sources) {
  Surface backdrop(kScreenWidth, kScreenHeight);
  backdrop.Clear(kNight);
  FillGradient(backdrop, Rect{0, kScreenWidth, kFlatSkyBottom, kScreenHeight}, kNight, kNavy3);
  const BlockPicture& pile = sources.introPile;
  sources.introPile.DrawAsBoard(backdrop, (kScreenWidth - pile.Columns() * kPileCell) / 2,
                                kScreenHeight - pile.Rows() * kPileCell, kPileCell);
  return backdrop;
}

Surface WholeLogo(const ArtSources& sources) {
  Surface logo(sources.logo.Columns() * kCell, sources.logo.Rows() * kCell);
  logo.Clear(kNight);
  sources.logo.Draw(logo, 0, 0, kCell);
  return logo;
}

// A band of light slanting across the blocks; centre is its x on the top row.
Surface Shine(const Surface& logo, int32_t centre) {
  Surface shine = logo;
  for (int32_t y = 0; y < shine.Height(); ++y) {
    for (int32_t x = 0; x < shine.Width(); ++x) {
      const Colour colour = shine.PixelAt(x, y);
      if (colour == kNight) continue;
      const int32_t distance = std::abs(x + y / 2 - centre);
      if (distance < 3) shine.SetPixel(x, y, Lighter(colour, 70));
      else if (distance < 6) shine.SetPixel(x, y, Lighter(colour, 35));
    }
  }
  return shine;
}

}  // namespace

void BuildIntro(const ArtSources& sources, SpriteSheet& sheet, ImageNames& names) {
  names["backdrop"] = static_cast<int32_t>(sheet.AddImage(Placed(Backdrop(sources), 0, 0)));

  const BlockPicture& logo = sources.logo;
  const int32_t left = (kScreenWidth - logo.Columns() * kCell) / 2;
  // Each run of columns between empty ones is a letter, named by the next letter of the name.
  const std::string letters = "ZINTARO";
  size_t letter = 0;
  for (int32_t first = 0; first < logo.Columns();) {
    if (logo.ColumnEmpty(first)) {
      ++first;
      continue;
    }
    int32_t last = first;
    while (last + 1 < logo.Columns() && !logo.ColumnEmpty(last + 1)) ++last;
    Surface piece((last - first + 1) * kCell, kTrailAbove + logo.Rows() * kCell + kTrailBelow);
    piece.Clear(kNight);
    logo.Draw(piece, 0, kTrailAbove, kCell, first, last);
    const std::string name = letter < letters.size() ? std::string(1, letters[letter])
                                                     : "letter_" + std::to_string(letter);
    names[name] = static_cast<int32_t>(
        sheet.AddImage(Placed(piece, left + first * kCell, kLogoTop - kTrailAbove)));
    ++letter;
    first = last + 1;
  }

  const Surface whole = WholeLogo(sources);
  for (int32_t frame = 0; frame < kShineFrames; ++frame) {
    const int32_t centre = -12 + frame * (whole.Width() + 40) / (kShineFrames - 1);
    names["shine_" + std::to_string(frame)] =
        static_cast<int32_t>(sheet.AddImage(Placed(Shine(whole, centre), left, kLogoTop)));
  }
  names["logo"] = static_cast<int32_t>(sheet.AddImage(Placed(whole, left, kLogoTop)));

  const int32_t dotsWidth = 7 * kDotSize + 6 * kDotGap;
  for (size_t i = 0; i < kBlockColours.size(); ++i) {
    Surface dot(kDotSize, kDotSize);
    DrawBlock(dot, 0, 0, kDotSize, kBlockColours[i]);
    const int32_t x =
        (kScreenWidth - dotsWidth) / 2 + static_cast<int32_t>(i) * (kDotSize + kDotGap);
    names["dot_" + std::to_string(i)] =
        static_cast<int32_t>(sheet.AddImage(Placed(dot, x, kDotTop)));
  }
}

}  // namespace zintaro::content
