// The one palette of Zintaro's pictures: the board's seven block colours and the menus' blues.
#pragma once

#include <array>

#include "gfx/surface.h"

namespace zintaro::content {

constexpr Colour RgbColour(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<Colour>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
}

// The colours the board paints its blocks with, in the board's order; the art repeats them so
// that the menus look like the game.
constexpr Colour kRed = 0xFA08;
constexpr Colour kYellow = 0xFFE8;
constexpr Colour kGreen = 0x47E8;
constexpr Colour kCyan = 0x47FF;
constexpr Colour kBlue = 0x421F;
constexpr Colour kMagenta = 0xFA1F;
constexpr Colour kGrey = 0x8410;
constexpr std::array<Colour, 7> kBlockColours = {kRed,  kYellow,  kGreen, kCyan,
                                                 kBlue, kMagenta, kGrey};

// The menu screens write their text in this pale grey and a selected row in pure red.
constexpr Colour kMenuText = 0xD67A;
constexpr Colour kSelectedText = 0xF800;

constexpr Colour kBlack = 0x0000;
constexpr Colour kWhite = 0xFFFF;
// Black in pictures drawn with a colour key, where 0 would be a hole.
constexpr Colour kInk = RgbColour(8, 8, 16);

// The blues of the frames, from the deepest shadow to the brightest edge.
constexpr Colour kNavy0 = RgbColour(8, 10, 28);
constexpr Colour kNavy1 = RgbColour(16, 22, 54);
constexpr Colour kNavy2 = RgbColour(28, 38, 88);
constexpr Colour kNavy3 = RgbColour(46, 62, 136);
constexpr Colour kNavy4 = RgbColour(82, 108, 200);
constexpr Colour kSky = RgbColour(150, 176, 248);

// The sky of the intro, behind the falling letters.
constexpr Colour kNight = RgbColour(10, 12, 36);

constexpr Colour kGold = RgbColour(248, 200, 56);

}  // namespace zintaro::content
