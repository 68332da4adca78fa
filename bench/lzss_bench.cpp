// Speed of the packed file coder on 64 KiB of sprite-sheet-like pixels and of random bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "support/packed_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kInputSize = 64 * 1024;

uint32_t Next(uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// 128 x 256 RGB565 pixels: a transparent background with a grid of 32 x 32 blocks, each block
// a bevelled square shaded in one of a few colours, plus a little noise in the highlights.
Bytes SpriteSheet() {
  constexpr int kWidth = 128;
  constexpr int kHeight = static_cast<int>(kInputSize / 2 / kWidth);
  const uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF};
  Bytes bytes;
  bytes.reserve(kInputSize);
  uint32_t state = 1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int cx = x % 32;
      const int cy = y % 32;
      const uint16_t base = colours[static_cast<std::size_t>((x / 32 + y / 32 * 4) % 6)];
      uint16_t pixel = 0xF81F;
      if (cx >= 2 && cx < 30 && cy >= 2 && cy < 30) {
        const int shade = (cx < 5 || cy < 5) ? 2 : (cx > 26 || cy > 26) ? 0 : 1;
        pixel = static_cast<uint16_t>((base >> (2 - shade)) & base);
        if (shade == 2 && (Next(state) & 7) == 0) pixel = static_cast<uint16_t>(pixel ^ 0x0821);
      }
      bytes.push_back(static_cast<uint8_t>(pixel));
      bytes.push_back(static_cast<uint8_t>(pixel >> 8));
    }
  }
  return bytes;
}

Bytes RandomBytes() {
  Bytes bytes(kInputSize);
  uint32_t state = 7;
  for (auto& b : bytes) b = static_cast<uint8_t>(Next(state));
  return bytes;
}

Bytes Input(int kind) { return kind == 0 ? SpriteSheet() : RandomBytes(); }

Bytes Compressed(const Bytes& input) {
  Bytes stream(zintaro::CompressBound(input.size()));
  stream.resize(zintaro::Compress(input.data(), input.size(), stream.data()));
  return stream;
}

void SetLabel(benchmark::State& state, const Bytes& input, const Bytes& stream) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.SetLabel(std::string(state.range(0) == 0 ? "sprite sheet" : "random") + ", " +
                 std::to_string(stream.size()) + " bytes packed");
}

void BM_Compress(benchmark::State& state) {
  const Bytes input = Input(static_cast<int>(state.range(0)));
  Bytes stream(zintaro::CompressBound(input.size()));
  std::size_t written = 0;
  for (auto _ : state) {
    written = zintaro::Compress(input.data(), input.size(), stream.data());
    benchmark::DoNotOptimize(stream.data());
  }
  stream.resize(written);
  SetLabel(state, input, stream);
}
BENCHMARK(BM_Compress)->Arg(0)->Arg(1);

void BM_ExpandBuffer(benchmark::State& state) {
  const Bytes input = Input(static_cast<int>(state.range(0)));
  const Bytes stream = Compressed(input);
  Bytes output(input.size());
  for (auto _ : state) {
    zintaro::ExpandBuffer(stream.data(), stream.size(), output.data(), output.size());
    benchmark::DoNotOptimize(output.data());
  }
  SetLabel(state, input, stream);
}
BENCHMARK(BM_ExpandBuffer)->Arg(0)->Arg(1);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The way a resource is loaded: bit by bit from a buffered file.
void BM_ExpandFile(benchmark::State& state) {
  const Bytes input = Input(static_cast<int>(state.range(0)));
  const Bytes stream = Compressed(input);
  const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
  if (!file) {
    state.SkipWithError("no temporary file");
    return;
  }
  std::fwrite(stream.data(), 1, stream.size(), file.get());
  Bytes output(input.size());
  for (auto _ : state) {
    std::rewind(file.get());
    zintaro::Expand(file.get(), output.data(), output.size());
    benchmark::DoNotOptimize(output.data());
  }
  SetLabel(state, input, stream);
}
BENCHMARK(BM_ExpandFile)->Arg(0)->Arg(1);

}  // namespace
