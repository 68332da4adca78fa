// The LZSS coder of packed files: a 4096-byte window, 12-bit positions, lengths 2 to 17.
#include "support/packed_file.h"

#include <array>
#include <cstring>

namespace zintaro {
namespace {

constexpr uint32_t kWindowSize = 4096;
constexpr uint32_t kWindowMask = kWindowSize - 1;
constexpr uint32_t kLookAhead = 17;
constexpr uint32_t kShortestMatch = 2;
constexpr uint32_t kPositionBits = 12;
constexpr uint32_t kLengthBits = 4;
// The first byte goes to window index 1 so that position 0 can mark the end of the stream.
constexpr uint32_t kFirstWriteIndex = 1;
constexpr uint32_t kEndPosition = 0;

// Fills bytes from the most significant bit down.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* output) : cursor(output) {}

  void PutBit(uint32_t bit) {
    if (bit != 0) byte = static_cast<uint8_t>(byte | mask);
    mask = static_cast<uint8_t>(mask >> 1);
    if (mask == 0) {
      *cursor++ = byte;
      ++count;
      byte = 0;
      mask = 0x80;
    }
  }

  void PutBits(uint32_t value, uint32_t k) {
    while (k-- > 0) PutBit((value >> k) & 1);
  }

  std::size_t Count() const { return count; }

 private:
  uint8_t* cursor;
  uint8_t mask = 0x80;
  uint8_t byte = 0;
  std::size_t count = 0;
};

// Takes bytes through a source whose Next() gives 0 once the data run out, so a truncated
// stream ends at the zero bits of an end marker.
template <typename Source>
class BitReader {
 public:
  explicit BitReader(Source& from) : source(from) {}

  uint32_t GetBit() {
    if (mask == 0x80) byte = source.Next();
    const uint32_t bit = (byte & mask) != 0 ? 1 : 0;
    mask = static_cast<uint8_t>(mask >> 1);
    if (mask == 0) mask = 0x80;
    return bit;
  }

  uint32_t GetBits(uint32_t k) {
    uint32_t value = 0;
    while (k-- > 0) value = (value << 1) | GetBit();
    return value;
  }

 private:
  Source& source;
  uint8_t mask = 0x80;
  uint8_t byte = 0;
};

struct FileSource {
  std::FILE* file;
  uint8_t Next() {
    const int c = std::fgetc(file);
    return c == EOF ? 0 : static_cast<uint8_t>(c);
  }
};

struct MemorySource {
  const uint8_t* data;
  std::size_t size;
  std::size_t offset = 0;
  uint8_t Next() { return offset < size ? data[offset++] : 0; }
};

template <typename Source>
std::size_t Decode(Source& source, uint8_t* output, std::size_t n) {
  if (n == 0) return 0;
  std::array<uint8_t, kWindowSize> window{};
  BitReader<Source> reader(source);
  uint32_t w = kFirstWriteIndex;
  std::size_t produced = 0;
  for (;;) {
    if (reader.GetBit() == 1) {
      const auto v = static_cast<uint8_t>(reader.GetBits(8));
      output[produced++] = v;
      window[w] = v;
      w = (w + 1) & kWindowMask;
    } else {
      const uint32_t p = reader.GetBits(kPositionBits);
      if (p == kEndPosition) return produced;
      const uint32_t length = reader.GetBits(kLengthBits) + kShortestMatch;
      // One byte at a time, so a source that overlaps the write index repeats what was just
      // produced.
      for (uint32_t i = 0; i < length; ++i) {
        const uint8_t v = window[(p + i) & kWindowMask];
        output[produced++] = v;
        if (produced == n) return produced;
        window[w] = v;
        w = (w + 1) & kWindowMask;
      }
    }
    if (produced == n) return produced;
  }
}

// Node numbers: 0 is none, 1 to 4095 are window positions, and the holder of the root uses its
// larger link only.
constexpr uint32_t kNone = 0;
constexpr uint32_t kRootHolder = kWindowSize;

struct Node {
  uint32_t parent;
  uint32_t smaller;
  uint32_t larger;
};

// The encoder's window and the binary search tree of the window positions, ordered by the
// 17-byte strings that start at them. Position 0 is never entered.
class Encoder {
 public:
  Encoder() : window{}, tree{} {}

  std::size_t Compress(const uint8_t* input, std::size_t n, uint8_t* output) {
    BitWriter writer(output);
    const auto firstCount = static_cast<uint32_t>(n < kLookAhead ? n : kLookAhead);
    if (firstCount > 0) std::memcpy(&window[kFirstWriteIndex], input, firstCount);
    uint32_t ahead = firstCount;
    std::size_t next = firstCount;

    tree[kRootHolder].larger = kFirstWriteIndex;
    tree[kFirstWriteIndex] = Node{kRootHolder, kNone, kNone};

    uint32_t r = kFirstWriteIndex;
    uint32_t length = 0;
    uint32_t position = 0;
    while (ahead > 0) {
      if (length > ahead) length = ahead;
      uint32_t taken;
      if (length < kShortestMatch) {
        writer.PutBit(1);
        writer.PutBits(window[r], 8);
        taken = 1;
      } else {
        writer.PutBit(0);
        writer.PutBits(position, kPositionBits);
        writer.PutBits(length - kShortestMatch, kLengthBits);
        taken = length;
      }
      for (uint32_t i = 0; i < taken; ++i) {
        const uint32_t incoming = (r + kLookAhead) & kWindowMask;
        RemovePosition(incoming);
        if (next < n)
          window[incoming] = input[next++];
        else
          --ahead;
        r = (r + 1) & kWindowMask;
        if (ahead > 0) InsertPosition(r, length, position);
      }
    }
    writer.PutBit(0);
    writer.PutBits(kEndPosition, kPositionBits);
    // Twelve more zero bits make sure the whole end marker reaches the file.
    writer.PutBits(0, kPositionBits);
    return writer.Count();
  }

 private:
  // Enters x in the tree and sets length and position to its longest match; of equally long
  // matches the most recent wins, and a full-length one takes the older node's place.
  void InsertPosition(uint32_t x, uint32_t& length, uint32_t& position) {
    if (x == kNone) {
      length = 0;
      return;
    }
    uint32_t t = tree[kRootHolder].larger;
    uint32_t best = 0;
    for (;;) {
      uint32_t i = 0;
      int d = 0;
      for (; i < kLookAhead; ++i) {
        d = window[(x + i) & kWindowMask] - window[(t + i) & kWindowMask];
        if (d != 0) break;
      }
      if (i >= best) {
        best = i;
        position = t;
        if (i == kLookAhead) {
          Substitute(t, x);
          length = kLookAhead;
          return;
        }
      }
      uint32_t& link = d >= 0 ? tree[t].larger : tree[t].smaller;
      if (link == kNone) {
        link = x;
        tree[x] = Node{t, kNone, kNone};
        length = best;
        return;
      }
      t = link;
    }
  }

  void RemovePosition(uint32_t q) {
    if (tree[q].parent == kNone) return;
    if (tree[q].larger == kNone) {
      Splice(q, tree[q].smaller);
    } else if (tree[q].smaller == kNone) {
      Splice(q, tree[q].larger);
    } else {
      uint32_t s = tree[q].smaller;
      while (tree[s].larger != kNone) s = tree[s].larger;
      RemovePosition(s);
      Substitute(q, s);
    }
  }

  // Puts child in old's place under old's parent.
  void Splice(uint32_t old, uint32_t child) {
    const uint32_t parent = tree[old].parent;
    if (child != kNone) tree[child].parent = parent;
    if (tree[parent].larger == old)
      tree[parent].larger = child;
    else
      tree[parent].smaller = child;
    tree[old].parent = kNone;
  }

  // Puts replacement in old's place, with old's parent and children.
  void Substitute(uint32_t old, uint32_t replacement) {
    const uint32_t parent = tree[old].parent;
    if (tree[parent].smaller == old)
      tree[parent].smaller = replacement;
    else
      tree[parent].larger = replacement;
    tree[replacement] = tree[old];
    if (tree[replacement].smaller != kNone) tree[tree[replacement].smaller].parent = replacement;
    if (tree[replacement].larger != kNone) tree[tree[replacement].larger].parent = replacement;
    tree[old].parent = kNone;
  }

  std::array<uint8_t, kWindowSize> window;
  std::array<Node, kWindowSize + 1> tree;
};

}  // namespace

std::size_t Compress(const uint8_t* input, std::size_t n, uint8_t* output) {
  // The state lives on the stack rather than in static buffers, so coders on different
  // threads never share a window.
  Encoder encoder;
  return encoder.Compress(input, n, output);
}

std::size_t Expand(std::FILE* file, uint8_t* output, std::size_t n) {
  FileSource source{file};
  return Decode(source, output, n);
}

std::size_t ExpandBuffer(const uint8_t* input, std::size_t inputSize, uint8_t* output,
                         std::size_t n) {
  MemorySource source{input, inputSize};
  return Decode(source, output, n);
}

}  // namespace zintaro
