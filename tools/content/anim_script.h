// Animation scripts written as text, turned into the game's animations.
#pragma once

#include <string>
#include <string_view>

#include "art_sources.h"
#include "gfx/animation.h"

namespace zintaro::content {

// One command a line; lines starting with ';' are comments. An image is named as in names or
// given by its index; x and y are the frame's offsets from the screen's anchor (0 when left out).
//
//   name TEXT               the animation's name (at most 25 characters)
//   sequence                starts the next sequence
//   delay N                 frames per step from here on
//   show IMAGE [X Y]        one step showing the image
//   hidden IMAGE [X Y]      one step that shows nothing
//   hold IMAGE X Y N        the image for N frames, then the delay in force before
//   fall IMAGE X Y1 Y2 N    N steps moving the image from y offset Y1 to Y2, faster and faster
//   repeat N ... again      the commands between run N times
//   wait J                  jumps J commands on until the signal is raised
//   emit V                  one step reporting V to the screen
bool ParseAnimScript(std::string_view fileName, std::string_view text, const ImageNames& names,
                     Animation& animation, std::string& error);

}  // namespace zintaro::content
