// PNG output through libpng.
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace zintaro::tools {

namespace {

// Turns RGB565 pixels into PNG files through libpng, one widened row at a time. The surface
// overload copies its pixels into a vector and hands them to the main one, which checks the size,
// opens the file and writes header, rows and end in that order. The file is held by a unique_ptr
// with this closer, so each return closes it, while the libpng structures are destroyed by hand on
// each path.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The top bits fill the low ones, so 0 stays 0, 16 gives 132 and 31 gives 255; a plain shift would
// stop at 248.
uint8_t Widen5(uint32_t value) { return static_cast<uint8_t>((value << 3) | (value >> 2)); }
uint8_t Widen6(uint32_t value) { return static_cast<uint8_t>((value << 2) | (value >> 4)); }

}  // namespace

bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<Colour>& pixels) {
  if (width <= 0 || height <= 0) return false;
  if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;

  // With no handlers given, libpng uses its own, which print the error and jump to the setjmp
  // point below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // libpng reports its errors by jumping back here; nothing with a destructor is created
  // between this point and the calls that may jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Colour c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      uint8_t* out = &row[static_cast<size_t>(x) * 3];
      // For 0xFA08 the channels are 31, 16 and 8, which widen to 255, 65 and 66.
      out[0] = Widen5(c >> 11);
      out[1] = Widen6((c >> 5) & 0x3F);
      out[2] = Widen5(c & 0x1F);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePng(const std::string& path, const Surface& surface) {
  const auto count = static_cast<size_t>(surface.Width()) * static_cast<size_t>(surface.Height());
  std::vector<Colour> pixels(surface.Pixels(), surface.Pixels() + count);
  return WritePng(path, surface.Width(), surface.Height(), pixels);
}

}  // namespace zintaro::tools
