// Reading back the PNG pictures the programs and the content builder write.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zintaro {

struct PngPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top first; empty when unread
};

inline PngPicture ReadPng(const std::string& path) {
  PngPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0) {
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    picture.rgb = std::move(rgb);
  }
  png_image_free(&image);
  return picture;
}

}  // namespace zintaro
