// Fuzz target: packed files and their LZSS coder.
//
// Any file loads into a block no larger than it can expand to, reads stay inside the block,
// and any content comes back whole from compressing and expanding it, and from saving and
// loading it.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "support/byte_stream.h"
#include "support/packed_file.h"

using zintaro::fuzz::Require;

namespace zintaro {
namespace {

uint32_t HeaderLength(const uint8_t* data, size_t size) {
  uint32_t n = 0;
  for (size_t i = 0; i < kPackedHeaderSize && i < size; ++i)
    n |= static_cast<uint32_t>(data[i]) << (8 * i);
  return n;
}

void LoadAsFile(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("input.pak", data, size);
  ByteStream stream;
  Require(stream.Load(path), "a file that can be opened loads");
  Require(stream.Position() == 0, "loading puts the cursor at the start");

  const uint32_t n = HeaderLength(data, size);
  const size_t payload = size > kPackedHeaderSize ? size - kPackedHeaderSize : 0;
  if (n <= kLargestRawContent) {
    Require(stream.Size() == n, "raw content is as long as its header says");
    // What the file holds comes through unchanged; what it lacks reads as zero.
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t expected = i < payload ? data[kPackedHeaderSize + i] : 0;
      Require(stream.Bytes()[i] == expected, "raw content is the file's bytes");
    }
  } else {
    Require(stream.Size() <= n, "no more content than the header announces");
    Require(stream.Size() <= ExpansionLimit(payload), "no more content than the payload can hold");
    // The decoder over memory reads the same stream the same way.
    std::vector<uint8_t> again(stream.Size());
    if (!again.empty()) ExpandBuffer(data + kPackedHeaderSize, payload, again.data(), again.size());
    Require(std::equal(again.begin(), again.end(), stream.Bytes()),
            "expanding from the file and from memory agree");
  }

  // Reading the whole block and then beyond it gives zeros past the end and stops the cursor at it.
  std::vector<uint8_t> all(stream.Size() + 16u, 0xAA);
  stream.ReadBytes(all.data(), static_cast<uint32_t>(all.size()));
  Require(std::all_of(all.end() - 16, all.end(), [](uint8_t b) { return b == 0; }),
          "reads past the content give zeros");
  Require(stream.Position() == stream.Size(), "the cursor stops at the end of the content");
  Require(stream.ReadInt64() == 0 && stream.Position() == stream.Size(),
          "a typed read past the end gives zero and leaves the cursor");
}

void RoundTrip(const uint8_t* data, size_t size) {
  if (size == 0) return;
  std::vector<uint8_t> packed(CompressBound(size));
  const size_t written = Compress(data, size, packed.data());
  Require(written <= CompressBound(size), "the encoder stays within its bound");
  std::vector<uint8_t> back(size);
  const size_t produced = ExpandBuffer(packed.data(), written, back.data(), back.size());
  Require(produced == size && std::equal(back.begin(), back.end(), data),
          "expanding gives back what was compressed");

  ByteStream out;
  Require(out.Append(data, static_cast<uint32_t>(size)), "the content can be appended");
  const std::string path = fuzz::WriteInput("round.pak", nullptr, 0);
  Require(out.Save(path), "the stream can be saved");
  ByteStream in;
  Require(in.Load(path) && in.Size() == size && std::equal(data, data + size, in.Bytes()),
          "loading gives back what was saved");
}

}  // namespace
}  // namespace zintaro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zintaro::LoadAsFile(data, size);
  zintaro::RoundTrip(data, size);
  return 0;
}
