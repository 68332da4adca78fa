// Pictures and sound of a headless run written as files: RGB PNGs and 8-bit WAVs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zintaro::platform {

// Writes a width × height RGB565 picture, top row first, as an 8-bit RGB PNG. Each channel is
// widened by repeating its top bits, so white stays 255 and black 0. False when the file cannot
// be written.
bool WritePng(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height);

// Writes 8-bit unsigned mono samples at 8000 a second as a WAV file. False when it cannot.
bool WriteWav(const std::string& path, const std::vector<uint8_t>& samples);

}  // namespace zintaro::platform
