// The interface sheet's pictures and the sliding panel frame of the menu screens.
//
// The options, highscores, help and online scores screens build their picture from the frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/font.h"
#include "gfx/mover.h"
#include "gfx/sprite_sheet.h"
#include "gfx/surface.h"
#include "screens/screen.h"

namespace zintaro {

inline constexpr const char* kInterfaceSheetPath = "Game_Sprite\\interface.spr";

// Indexes of the images in the interface sheet.
namespace interface_sprite {
inline constexpr uint32_t kMainMenuTitle = 0;
inline constexpr uint32_t kOptionsTitle = 1;
inline constexpr uint32_t kHighscoresTitle = 2;
inline constexpr uint32_t kHelpTitle = 3;
inline constexpr uint32_t kOnlineScoresTitle = 4;
inline constexpr uint32_t kTopLeftPiece = 5;
inline constexpr uint32_t kTopRightPiece = 6;
inline constexpr uint32_t kMenuHeaderPiece = 7;
inline constexpr uint32_t kMenuRowLeftEnd = 8;
inline constexpr uint32_t kMenuRowRightEnd = 9;
inline constexpr uint32_t kFirstItemLabel = 10;  // new game, resume, options, highscores, help
inline constexpr uint32_t kMenuMarker = 15;      // keyed
inline constexpr uint32_t kPanelHeaderPiece = 16;
inline constexpr uint32_t kSoftKeyPlate = 17;
inline constexpr uint32_t kTableBand = 18;
inline constexpr uint32_t kPanelTop = 19;
inline constexpr uint32_t kPanelMiddle = 20;
inline constexpr uint32_t kPanelBottom = 21;
inline constexpr uint32_t kDiallingIcon = 22;    // keyed, as are the four that follow
inline constexpr uint32_t kExchangingIcon = 23;
inline constexpr uint32_t kCompleteIcon = 24;
inline constexpr uint32_t kStepMarker = 25;
inline constexpr uint32_t kCompleteMark = 26;
}  // namespace interface_sprite

// Text of the panel screens, and the line of their soft-key labels ("DONE" on the left).
inline constexpr Colour kPanelTextColour = 0xD67A;
inline constexpr Colour kPanelHighlightColour = 0xF800;
inline constexpr int32_t kSoftKeyLabelY = 208;
inline constexpr int32_t kLeftSoftKeyLabelX = 34;
inline constexpr int32_t kRightSoftKeyLabelX = 120;

// The standard frame (title, top pieces, header pieces, ten table bands, two soft-key plates) and
// the online one (the help panel between two plates) have 17 movers; the help frame has 16, with
// the left plate only.
using PanelMovers = std::array<Mover, 17>;
using HelpMovers = std::array<Mover, 16>;

// The speed of the pieces that scale with the screen: 8 pixels a frame on the 176-pixel screen,
// 12 on any other.
constexpr int32_t MenuStep(int32_t width) { return width == 176 ? 8 : 12; }

// Each sets every mover to its start, target, step and image (none when the sheet lacks it), for
// a screen `width` pixels wide, with `titleSprite` as the title.
void InitPanelFrame(PanelMovers& movers, const SpriteSheet& sheet, int32_t width,
                    uint32_t titleSprite);
void InitHelpFrame(HelpMovers& movers, const SpriteSheet& sheet, int32_t width,
                   uint32_t titleSprite);
void InitOnlineFrame(PanelMovers& movers, const SpriteSheet& sheet, int32_t width,
                     uint32_t titleSprite);

// Updates every mover in order, each drawing itself; true when any of them moved.
bool UpdateMovers(std::span<Mover> movers, Surface& surface);
// The same over a cleared surface: the picture of a screen whose pieces slide in. While it gives
// true the pieces are still moving and the rest of the screen waits.
bool RedrawMovers(std::span<Mover> movers, Surface& surface);

// Buttons over the soft-key plates where they come to rest (the right one only when `right`):
// kLeftSoftKeyButton and kRightSoftKeyButton. None for a plate the sheet has no picture of.
void AddSoftKeyButtons(std::vector<Button>& buttons, const SpriteSheet& sheet, int32_t width,
                       bool right);
// The rectangle an image covers when drawn at (x, y); empty when there is no image.
Rect ImageRect(const Image* image, int32_t x, int32_t y);
// A line in the highlight colour, centred in the strip between the title and the first band,
// over whatever stood there: what went wrong ("Could not save the options").
void DrawPanelProblem(Font& font, Surface& surface, std::string_view text);

// "DONE" over the left soft key and, unless it is empty, `right` over the right one, in the
// font's current colour.
void DrawSoftKeyLabels(const Font& font, Surface& surface, std::string_view right);

}  // namespace zintaro
