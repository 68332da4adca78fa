// The colours of an RGB565 pixel as 8-bit red, green and blue: what every picture the game shows
// or writes is made of.
#pragma once

#include <array>
#include <cstdint>

namespace zintaro::platform {

// Each channel is widened by repeating its top bits (5-bit red r gives (r << 3) | (r >> 2)), so
// white stays 255 and black 0.
constexpr std::array<uint8_t, 3> WidenPixel(uint16_t c) {
  const auto r = static_cast<uint8_t>(c >> 11);
  const auto g = static_cast<uint8_t>((c >> 5) & 0x3F);
  const auto b = static_cast<uint8_t>(c & 0x1F);
  return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
          static_cast<uint8_t>((b << 3) | (b >> 2))};
}

}  // namespace zintaro::platform
