// A sprite that slides from its start to its target by a fixed step per frame.
#pragma once

#include <cstdint>

#include "gfx/image.h"
#include "gfx/surface.h"

namespace zintaro {

class Mover {
 public:
  // (x, y) is the start, an anchored position; the sign of a non-zero step points toward the
  // target. The image belongs to the caller's sheet and may be none.
  void Init(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t stepX, int32_t stepY,
            const Image* image);
  // False when already at the target; otherwise moves one frame's worth and returns true.
  bool Step();
  // Steps, then draws the image opaque and clipped at the current position, also once arrived.
  bool Update(Surface& surface);

  int32_t X() const { return x; }
  int32_t Y() const { return y; }
  bool Arrived() const { return x == targetX && y == targetY; }

 private:
  int32_t x = 0;
  int32_t y = 0;
  int32_t targetX = 0;
  int32_t targetY = 0;
  int32_t stepX = 0;
  int32_t stepY = 0;
  const Image* image = nullptr;
};

}  // namespace zintaro
