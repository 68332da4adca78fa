// Pictures and sound written as files: RGB PNGs of RGB565 pictures, and 8-bit mono WAVs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zintaro::platform {

// 8-bit red, green and blue of each RGB565 pixel, as WidenPixel gives them.
std::vector<uint8_t> WidenToRgb(const uint16_t* pixels, std::size_t count);

// Writes a width × height RGB565 picture, top row first, as an 8-bit RGB PNG of WidenToRgb's
// colours. False when the file cannot be written.
bool WritePng(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height);

// Writes 8-bit unsigned mono samples at 8000 a second as a WAV file. False when it cannot.
bool WriteWav(const std::string& path, const std::vector<uint8_t>& samples);

}  // namespace zintaro::platform
