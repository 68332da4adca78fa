// Tests of movers: whole steps, the one-pixel approach, arrival, and drawing while off screen.
#include "gfx/mover.h"

#include <gtest/gtest.h>

#include <vector>

namespace zintaro {
namespace {

// The positions a mover passes on the moving axis, one per Step that reports movement.
std::vector<int> Path(int start, int target, int step, bool vertical) {
  // The other axis starts and ends at 7 with a step of 0, so any drift on it shows up in the check
  // inside the loop.
  Mover mover;
  if (vertical)
    mover.Init(7, start, 7, target, 0, step, nullptr);
  else
    mover.Init(start, 7, target, 7, step, 0, nullptr);
  std::vector<int> path;
  // The cap keeps a mover that never arrives from hanging the test; the Step after the loop would
  // then still report movement and fail.
  for (int frame = 0; frame < 1000 && mover.Step(); ++frame) {
    path.push_back(vertical ? mover.Y() : mover.X());
    EXPECT_EQ(vertical ? mover.X() : mover.Y(), 7);
  }
  EXPECT_FALSE(mover.Step());
  return path;
}

TEST(Mover, PathsEndExactlyOnTheTarget) {
  struct Case {
    int start, target, step;
    bool vertical;
    std::vector<int> path;
  } cases[] = {
      {0, 24, 12, false, {12, 24}},
      {201, 151, -12, false, {189, 177, 165, 153, 152, 151}},
      {201, 151, -8, false, {193, 185, 177, 169, 161, 153, 152, 151}},
      {-19, 19, 12, true, {-7, 5, 17, 18, 19}},
      {225, 212, -8, true, {217, 216, 215, 214, 213, 212}},
      {5, 5, 12, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Path(c.start, c.target, c.step, c.vertical), c.path) << c.start;

  const std::vector<int> longWay = Path(-176, 26, 12, false);
  // Sixteen steps of 12 lead from -176 to 16, and ten single pixels to 26. The size is asserted
  // first because the indexing below relies on it.
  ASSERT_EQ(longWay.size(), 26u);
  EXPECT_EQ(longWay[15], 16);
  EXPECT_EQ(longWay[16], 17);
}

TEST(Mover, UpdateDrawsAlsoOnceArrived) {
  const Image image(2, 2, {9, 9, 9, 9});
  Surface s(16, 16);
  Mover mover;
  mover.Init(3, 4, 3, 4, 0, 12, &image);
  EXPECT_FALSE(mover.Update(s));
  EXPECT_EQ(s.PixelAt(3, 4), 9);
  EXPECT_EQ(s.PixelAt(4, 5), 9);

  // Without an image, Update still moves and reports it.
  Mover blind;
  blind.Init(0, 0, 4, 0, 4, 0, nullptr);
  EXPECT_TRUE(blind.Update(s));
  EXPECT_FALSE(blind.Update(s));
}

TEST(Mover, DrawsNothingUntilItReachesTheSurface) {
  const Image image(10, 10, std::vector<Colour>(100, 9));
  Surface s(176, 220);
  Mover mover;
  mover.Init(-30, 50, 5, 50, 12, 0, &image);
  EXPECT_TRUE(mover.Update(s));  // x = -18
  // At -18 the ten columns end at -9, left of the surface.
  for (int x = 0; x < 176; ++x) ASSERT_EQ(s.PixelAt(x, 50), 0);
  EXPECT_TRUE(mover.Update(s));  // x = -6: columns 0 to 3 show
  for (int x = 0; x < 176; ++x) EXPECT_EQ(s.PixelAt(x, 50), x < 4 ? 9 : 0) << x;
}

}  // namespace
}  // namespace zintaro
