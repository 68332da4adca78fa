// The pictures of the menu screens: titles, menu rows, the panel frame, the online step icons.
#pragma once

#include <string>

#include "art_sources.h"
#include "gfx/sprite_sheet.h"

namespace zintaro::content {

// Fills the sheet with the menus' images in the order the screens index them (0 to 26), then
// the frames of the busy icon, named "busy_0" onward in names.
void BuildInterface(const ArtSources& sources, SpriteSheet& sheet, ImageNames& names);

}  // namespace zintaro::content
