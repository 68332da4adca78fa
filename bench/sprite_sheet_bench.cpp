// Loading sprite sheets the size of the game's menu sheet and font, packed as the game ships them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gfx/sprite_sheet.h"

namespace zintaro {
namespace {

// Pixels of flat runs broken by noise, as painted art has: it compresses, but not to nothing.
Image Painted(uint8_t width, uint8_t height, uint32_t& seed) {
  std::vector<Colour> pixels(static_cast<size_t>(width) * height);
  Colour colour = 0;
  for (Colour& pixel : pixels) {
    seed = seed * 1664525u + 1013904223u;
    if ((seed >> 28) == 0) colour = static_cast<Colour>(seed >> 8);
    pixel = colour;
  }
  return Image(width, height, pixels);
}

std::string WriteSheet(const char* name, const std::vector<std::pair<uint8_t, uint8_t>>& sizes) {
  SpriteSheet sheet;
  uint32_t seed = 12345;
  for (auto [width, height] : sizes) sheet.AddImage(Painted(width, height, seed));
  sheet.MakeMasks();
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  sheet.Save(path);
  return path;
}

// Loads the sheet at `path` once an iteration, then removes it and its masks.
void LoadRepeatedly(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    SpriteSheet sheet;
    benchmark::DoNotOptimize(sheet.Load(path));
    benchmark::DoNotOptimize(sheet.Get(0));
  }
  std::filesystem::remove(path);
  std::filesystem::remove(SpriteSheet::MaskPath(path));
}

void BM_LoadMenuSheet(benchmark::State& state) {
  // Titles, frame pieces, bands and icons: about as many pixels as the menus' sheet.
  std::vector<std::pair<uint8_t, uint8_t>> sizes;
  for (int i = 0; i < 5; ++i) sizes.emplace_back(140, 24);
  for (int i = 0; i < 12; ++i) sizes.emplace_back(40, 20);
  for (int i = 0; i < 6; ++i) sizes.emplace_back(160, 16);
  for (int i = 0; i < 5; ++i) sizes.emplace_back(24, 24);
  const std::string path = WriteSheet("zintaro_bench_menu.spr", sizes);
  LoadRepeatedly(state, path);
}
BENCHMARK(BM_LoadMenuSheet)->Unit(benchmark::kMicrosecond);

void BM_LoadFont(benchmark::State& state) {
  const std::vector<std::pair<uint8_t, uint8_t>> sizes(94, {7, 10});
  const std::string path = WriteSheet("zintaro_bench_font.spr", sizes);
  LoadRepeatedly(state, path);
}
BENCHMARK(BM_LoadFont)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zintaro
