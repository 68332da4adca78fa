// Pictures and sound written as files: RGB PNGs of RGB565 pictures, and 8-bit mono WAVs.
#include "platform/headless/capture_files.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/common/rgb565.h"
#include "support/file_handle.h"
#include "support/little_endian.h"

namespace zintaro::platform {
namespace {

// Writes the rows; false when libpng reports an error. Kept apart from anything with a
// destructor, because libpng leaves this function by longjmp.
bool EncodePng(std::FILE* file, png_bytep* rows, int32_t width, int32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> WidenToRgb(const uint16_t* pixels, std::size_t count) {
  std::vector<uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<uint8_t, 3> widened = WidenPixel(pixels[i]);
    std::copy(widened.begin(), widened.end(), rgb.begin() + static_cast<std::ptrdiff_t>(i * 3));
  }
  return rgb;
}

bool WritePng(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<uint8_t> rgb = WidenToRgb(pixels, w * h);
  std::vector<png_bytep> rows(h);
  for (std::size_t y = 0; y < h; ++y) rows[y] = rgb.data() + y * w * 3;

  FileHandle file = OpenFile(path, "wb");
  if (!file) return false;
  const bool encoded = EncodePng(file.get(), rows.data(), width, height);
  const bool closed = std::fclose(file.release()) == 0;
  if (!encoded || !closed) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

bool WriteWav(const std::string& path, const std::vector<uint8_t>& samples) {
  const auto size = static_cast<uint32_t>(samples.size());
  std::vector<uint8_t> header;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  // A chunk of odd size is followed by a pad byte that the RIFF size counts.
  const uint32_t pad = size & 1;
  AppendLittleEndian(header, 36 + size + pad, 4);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  AppendLittleEndian(header, 16, 4);
  AppendLittleEndian(header, 1, 2);     // PCM
  AppendLittleEndian(header, 1, 2);     // one channel
  AppendLittleEndian(header, 8000, 4);  // samples a second
  AppendLittleEndian(header, 8000, 4);  // bytes a second
  AppendLittleEndian(header, 1, 2);     // block alignment
  AppendLittleEndian(header, 8, 2);     // bits a sample
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  AppendLittleEndian(header, size, 4);

  FileHandle file = OpenFile(path, "wb");
  if (!file) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
  if (ok && size > 0)
    ok = std::fwrite(samples.data(), 1, samples.size(), file.get()) == samples.size();
  if (ok && pad != 0) ok = std::fputc(0, file.get()) == 0;
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace zintaro::platform
