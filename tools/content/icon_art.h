// The game's icon at the sizes a desktop asks for, drawn from a picture of blocks.
#pragma once

#include <cstdint>

#include "block_picture.h"
#include "gfx/surface.h"

namespace zintaro::content {

// The sizes, in pixels a side, of the icons a desktop's icon theme holds.
inline constexpr int32_t kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The picture filling a size × size square. Up to 48 pixels its blocks are drawn at the size
// itself; larger sizes that are whole multiples of 32 are the 32-pixel icon blown up, so the
// blocks keep the look of the game's own pixels.
Surface DrawIcon(const BlockPicture& picture, int32_t size);

}  // namespace zintaro::content
