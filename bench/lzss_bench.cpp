// Speed of the packed file coder on 64 KiB each of sprite-sheet pixels, text, a program and random
// bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/byte_stream.h"
#include "support/packed_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr std::size_t kInputSize = 64 * 1024;

uint32_t Next(uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// The kinds of input, each cut to kInputSize: the pixels of the intro's sprite sheet as the
// build makes it, the text of the game's sources, the start of this very program, and
// random bytes that do not compress at all.
enum Kind : int { kSpriteSheet, kText, kBinary, kRandom };
constexpr const char* kKindNames[] = {"sprite sheet", "text", "binary", "random"};

Bytes Cut(Bytes bytes) {
  bytes.resize(std::min(bytes.size(), kInputSize));
  return bytes;
}

Bytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes MakeInput(int kind) {
  namespace fs = std::filesystem;
  switch (kind) {
    case kSpriteSheet: {
      zintaro::ByteStream sheet;
      if (!sheet.Load(ZINTARO_BINARY_DIR "/Game_Sprite/intro.spr")) return {};
      return Cut(Bytes(sheet.Bytes(), sheet.Bytes() + sheet.Size()));
    }
    case kText: {
      std::vector<fs::path> sources;
      for (const auto& entry : fs::recursive_directory_iterator(ZINTARO_SOURCE_DIR "/src"))
        if (entry.path().extension() == ".cpp") sources.push_back(entry.path());
      std::sort(sources.begin(), sources.end());
      Bytes text;
      for (const fs::path& source : sources) {
        const Bytes bytes = FileBytes(source);
        text.insert(text.end(), bytes.begin(), bytes.end());
      }
      return Cut(std::move(text));
    }
    case kBinary:
      return Cut(FileBytes("/proc/self/exe"));
    default: {
      Bytes bytes(kInputSize);
      uint32_t state = 7;
      for (auto& b : bytes) b = static_cast<uint8_t>(Next(state));
      return bytes;
    }
  }
}

// Made once each; with ZINTARO_LZSS_INPUTS=DIR they are also written there, so that another
// coder can be timed on the very same bytes.
const Bytes& Input(int kind) {
  static std::array<Bytes, 4> inputs;
  Bytes& input = inputs[static_cast<size_t>(kind)];
  if (input.empty()) {
    input = MakeInput(kind);
    if (const char* folder = std::getenv("ZINTARO_LZSS_INPUTS"); folder != nullptr) {
      std::ofstream out(std::filesystem::path(folder) / (std::string(kKindNames[kind]) + ".bin"),
                        std::ios::binary);
      out.write(reinterpret_cast<const char*>(input.data()),
                static_cast<std::streamsize>(input.size()));
    }
  }
  return input;
}

Bytes Compressed(const Bytes& input) {
  Bytes stream(zintaro::CompressBound(input.size()));
  stream.resize(zintaro::Compress(input.data(), input.size(), stream.data()));
  return stream;
}

void SetLabel(benchmark::State& state, const Bytes& input, const Bytes& stream) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.SetLabel(std::string(kKindNames[state.range(0)]) + ", " + std::to_string(input.size()) +
                 " bytes, " +
                 std::to_string(stream.size()) + " bytes packed");
}

void BM_Compress(benchmark::State& state) {
  const Bytes& input = Input(static_cast<int>(state.range(0)));
  if (input.empty()) {
    state.SkipWithError("input missing: build the content first");
    return;
  }
  Bytes stream(zintaro::CompressBound(input.size()));
  std::size_t written = 0;
  for (auto _ : state) {
    written = zintaro::Compress(input.data(), input.size(), stream.data());
    benchmark::DoNotOptimize(stream.data());
  }
  stream.resize(written);
  SetLabel(state, input, stream);
}
BENCHMARK(BM_Compress)->DenseRange(kSpriteSheet, kRandom);

void BM_ExpandBuffer(benchmark::State& state) {
  const Bytes& input = Input(static_cast<int>(state.range(0)));
  if (input.empty()) {
    state.SkipWithError("input missing: build the content first");
    return;
  }
  const Bytes stream = Compressed(input);
  Bytes output(input.size());
  for (auto _ : state) {
    zintaro::ExpandBuffer(stream.data(), stream.size(), output.data(), output.size());
    benchmark::DoNotOptimize(output.data());
  }
  SetLabel(state, input, stream);
}
BENCHMARK(BM_ExpandBuffer)->DenseRange(kSpriteSheet, kRandom);


}  // namespace
