// The pictures of the intro: the letters of the game's name that fall into place, and what follows.
#pragma once

#include "art_sources.h"
#include "gfx/sprite_sheet.h"

namespace zintaro::content {

// Fills the sheet with the intro's images and names them for the intro's script:
//   backdrop        the whole screen: the night sky and the heap of blocks at its foot
//   Z I N T A R O   the letters, each placed so that offset (0, 0) puts it where it lands
//   shine_0 ...     the whole name with a gleam passing over it, placed the same way
//   logo            the whole name without the gleam
//   dot_0 ... dot_6 the row of blocks under the name, one of each colour, placed the same way
void BuildIntro(const ArtSources& sources, SpriteSheet& sheet, ImageNames& names);

}  // namespace zintaro::content
