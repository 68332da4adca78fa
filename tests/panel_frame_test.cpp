// The panel frame's variants: where each piece starts and stops, how many frames it travels, and
// which picture it carries.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "gfx/surface.h"
#include "menu_harness.h"
#include "screens/panel_frame.h"

namespace zintaro {
namespace {

using testing::SpriteColour;

enum class Variant { Standard, Help, Online };

std::vector<Mover> Frame(Variant variant, int32_t width, const SpriteSheet& sheet, uint32_t title) {
  if (variant == Variant::Help) {
    HelpMovers movers;
    InitHelpFrame(movers, sheet, width, title);
    return {movers.begin(), movers.end()};
  }
  PanelMovers movers;
  if (variant == Variant::Standard) InitPanelFrame(movers, sheet, width, title);
  if (variant == Variant::Online) InitOnlineFrame(movers, sheet, width, title);
  return {movers.begin(), movers.end()};
}

struct Travel {
  Variant variant;
  int32_t width;
  size_t mover;
  int32_t startX, startY, endX, endY;
  int32_t movingFrames;
};

class PanelTravel : public ::testing::TestWithParam<Travel> {};

TEST_P(PanelTravel, StartsEndsAndTakesItsFrames) {
  const Travel& t = GetParam();
  const SpriteSheet sheet;
  std::vector<Mover> movers = Frame(t.variant, t.width, sheet, 2);
  Mover& mover = movers.at(t.mover);
  EXPECT_EQ(mover.X(), t.startX);
  EXPECT_EQ(mover.Y(), t.startY);
  int32_t frames = 0;
  while (mover.Step() && frames < 1000) ++frames;
  EXPECT_EQ(frames, t.movingFrames);
  EXPECT_EQ(mover.X(), t.endX);
  EXPECT_EQ(mover.Y(), t.endY);
}

constexpr Variant S = Variant::Standard;
constexpr Variant H = Variant::Help;
constexpr Variant O = Variant::Online;
INSTANTIATE_TEST_SUITE_P(
    Pieces, PanelTravel,
    ::testing::Values(
        // The title and the plates go 8 a frame on the 176-pixel screen, 12 on any other.
        Travel{S, 176, 0, 88, -19, 88, 19, 10}, Travel{S, 240, 0, 120, -19, 120, 19, 5},
        Travel{S, 176, 1, 9, -19, 9, 19, 5}, Travel{S, 176, 2, 167, -19, 167, 19, 5},
        // The header pieces stop 62 left and 60 right of the centre.
        Travel{S, 176, 3, -176, 42, 26, 42, 26}, Travel{S, 176, 4, 352, 42, 148, 42, 17},
        Travel{S, 240, 4, 416, 42, 180, 42, 27},
        // The bands come in alternately from the left and the right.
        Travel{S, 176, 5, -176, 52, 88, 52, 22}, Travel{S, 176, 6, 352, 68, 88, 68, 22},
        Travel{S, 176, 14, 352, 196, 88, 196, 22}, Travel{S, 240, 13, -176, 180, 120, 180, 32},
        Travel{S, 176, 15, 42, 225, 42, 212, 6}, Travel{S, 176, 16, 134, 225, 134, 212, 6},
        Travel{S, 240, 16, 166, 225, 166, 212, 2},
        // Help: the panel's top, middles and bottom, and the left plate alone.
        Travel{H, 176, 0, 88, -19, 88, 19, 10}, Travel{H, 176, 3, -176, 42, 26, 42, 26},
        Travel{H, 176, 5, -176, 52, 88, 52, 22}, Travel{H, 176, 6, -176, 68, 88, 68, 22},
        Travel{H, 176, 7, 352, 84, 88, 84, 22}, Travel{H, 176, 13, 352, 180, 88, 180, 22},
        Travel{H, 176, 14, 352, 196, 88, 196, 22}, Travel{H, 176, 15, 42, 225, 42, 212, 6},
        // Online: the title and both plates keep 12 a frame on every screen.
        Travel{O, 176, 0, 88, -19, 88, 19, 5}, Travel{O, 176, 12, -176, 164, 88, 164, 22},
        Travel{O, 176, 15, 42, 225, 42, 212, 2}, Travel{O, 176, 16, 134, 225, 134, 212, 2}));

struct Pictures {
  Variant variant;
  std::vector<uint32_t> sprites;
};

class PanelPictures : public ::testing::TestWithParam<Pictures> {};

TEST_P(PanelPictures, EachPieceCarriesItsPicture) {
  const SpriteSheet sheet = testing::MakeInterfaceSheet();
  std::vector<Mover> movers = Frame(GetParam().variant, 176, sheet, 4);
  ASSERT_EQ(movers.size(), GetParam().sprites.size());
  Surface surface(176, 220);
  int32_t frames = 0;
  while (UpdateMovers(movers, surface) && frames < 1000) ++frames;
  EXPECT_EQ(frames, 26);
  for (size_t i = 0; i < movers.size(); ++i) {
    surface.Clear(0);
    movers[i].Update(surface);
    EXPECT_EQ(surface.PixelAt(movers[i].X(), movers[i].Y()), SpriteColour(GetParam().sprites[i]))
        << "mover " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, PanelPictures,
    ::testing::Values(
        Pictures{S, {4, 5, 6, 16, 16, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 17, 17}},
        Pictures{H, {4, 5, 6, 16, 16, 19, 20, 20, 20, 20, 20, 20, 20, 20, 21, 17}},
        Pictures{O, {4, 5, 6, 16, 16, 19, 20, 20, 20, 20, 20, 20, 20, 20, 21, 17, 17}}));

}  // namespace
}  // namespace zintaro
