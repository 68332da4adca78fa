// Movers: whole steps while a step does not overshoot, then one pixel a frame onto the target.
#include "gfx/mover.h"

namespace zintaro {

namespace {

int32_t Advance(int32_t position, int32_t target, int32_t step) {
  if (step == 0 || position == target) return position;
  // Widened so that a step near the ends of the range cannot overflow the comparison.
  const int64_t stepped = static_cast<int64_t>(position) + step;
  if (step < 0) return stepped >= target ? static_cast<int32_t>(stepped) : position - 1;
  return stepped <= target ? static_cast<int32_t>(stepped) : position + 1;
}

}  // namespace

void Mover::Init(int32_t startX, int32_t startY, int32_t newTargetX, int32_t newTargetY,
                 int32_t newStepX, int32_t newStepY, const Image* newImage) {
  x = startX;
  y = startY;
  targetX = newTargetX;
  targetY = newTargetY;
  stepX = newStepX;
  stepY = newStepY;
  image = newImage;
}

bool Mover::Step() {
  if (Arrived()) return false;
  x = Advance(x, targetX, stepX);
  y = Advance(y, targetY, stepY);
  return true;
}

bool Mover::Update(Surface& surface) {
  const bool moved = Step();
  if (image != nullptr) image->DrawOpaqueClipped(surface, x, y);
  return moved;
}

}  // namespace zintaro
