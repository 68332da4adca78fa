// What the picture builders draw with: the font, the bold capitals and the name in blocks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "block_picture.h"
#include "glyph_pictures.h"
#include "gfx/font.h"

namespace zintaro::content {

struct ArtSources {
  Font& font;  // its colour is changed while drawing and set back
  const std::vector<GlyphPicture>& bold;
  const BlockPicture& logo;
  const BlockPicture& introPile;  // the heap of blocks at the foot of the intro
};

// Names under which animation scripts refer to the images of a sheet.
using ImageNames = std::map<std::string, int32_t>;

}  // namespace zintaro::content
