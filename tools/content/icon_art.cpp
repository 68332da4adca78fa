// The game's icon at the sizes a desktop asks for, drawn from a picture of blocks.
#include "icon_art.h"

#include <algorithm>

namespace zintaro::content {
namespace {

constexpr int32_t kLargestDrawn = 48;
constexpr int32_t kBlownUpFrom = 32;

Surface DrawBlocks(const BlockPicture& picture, int32_t size) {
  Surface icon(size, size);
  const int32_t cells = std::max({picture.Columns(), picture.Rows(), 1});
  const int32_t cell = size / cells;
  // What the whole cells leave over is shared out on both sides.
  picture.Draw(icon, (size - cell * picture.Columns()) / 2, (size - cell * picture.Rows()) / 2,
               cell);
  return icon;
}

}  // namespace

Surface DrawIcon(const BlockPicture& picture, int32_t size) {
  if (size <= kLargestDrawn || size % kBlownUpFrom != 0) return DrawBlocks(picture, size);
  const Surface small = DrawBlocks(picture, kBlownUpFrom);
  const int32_t factor = size / kBlownUpFrom;
  Surface icon(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) icon.SetPixel(x, y, small.PixelAt(x / factor, y / factor));
  return icon;
}

}  // namespace zintaro::content
