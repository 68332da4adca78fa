// Writing RGB565 pictures as PNG files, for the tools that let a person look at the game's art.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/surface.h"

namespace zintaro::tools {

// Writes width × height RGB565 pixels, row-major from the top-left, as an 8-bit RGB PNG. Each
// channel is widened by repeating its top bits, so 0xFFFF becomes pure white. False when the
// file cannot be written or the pixels do not fill the picture.
bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<Colour>& pixels);

// The same for a whole surface.
bool WritePng(const std::string& path, const Surface& surface);

}  // namespace zintaro::tools
