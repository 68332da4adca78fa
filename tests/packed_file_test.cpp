// Tests of the LZSS coder of packed files: exact bit streams, the decoder's stops and bounds.
#include "support/packed_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zintaro {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes tokens bit by bit, the first bit into 0x80 of the first byte.
class StreamBuilder {
 public:
  StreamBuilder& Literal(uint8_t value) { return Bits(1, 1).Bits(value, 8); }
  StreamBuilder& Match(uint32_t position, uint32_t length) {
    return Bits(0, 1).Bits(position, 12).Bits(length - 2, 4);
  }
  StreamBuilder& End() { return Bits(0, 1).Bits(0, 12); }
  StreamBuilder& Bits(uint32_t value, int k) {
    while (k-- > 0) bits.push_back(((value >> k) & 1) != 0);
    return *this;
  }
  // The stream as the encoder leaves it: the end marker, twelve zero bits, whole bytes only.
  Bytes Encoded() const {
    StreamBuilder finished = *this;
    finished.End().Bits(0, 12);
    return finished.Packed(false);
  }
  // The stream padded with zero bits to whole bytes.
  Bytes Padded() const { return Packed(true); }

 private:
  Bytes Packed(bool keepPartial) const {
    Bytes out((bits.size() + (keepPartial ? 7 : 0)) / 8, 0);
    for (size_t i = 0; i < out.size() * 8; ++i)
      if (bits[i]) out[i / 8] = static_cast<uint8_t>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
  }
  std::vector<bool> bits;
};

Bytes Compressed(const Bytes& input) {
  Bytes out(CompressBound(input.size()));
  out.resize(Compress(input.data(), input.size(), out.data()));
  return out;
}

Bytes Text(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

// Content made by a fixed linear congruential generator, each step giving the bytes f makes of
// the state.
Bytes Generated(uint32_t seed, size_t n, const std::function<Bytes(uint32_t)>& f) {
  Bytes out;
  uint32_t x = seed;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    const Bytes piece = f(x);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  out.resize(n);
  return out;
}

Bytes Random(uint32_t seed, size_t n) {
  return Generated(seed, n, [](uint32_t x) { return Bytes{static_cast<uint8_t>(x >> 16)}; });
}

Bytes Runs(uint32_t seed, size_t n) {
  return Generated(seed, n, [](uint32_t x) {
    return Bytes(((x >> 24) & 15) + 1, static_cast<uint8_t>((x >> 16) & 7));
  });
}

Bytes Words(uint32_t seed, size_t n) {
  static const std::vector<Bytes> words = {
      Text("zintaro"), Text("block"), Bytes(4, 0), Text("ab"),
      Text("abc"),     Bytes{0xFF, 0xFE}, Text("column"), Text("colour")};
  return Generated(seed, n, [](uint32_t x) { return words[(x >> 16) & 7]; });
}

uint64_t Fnv1a(const Bytes& bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3u;
  return hash;
}

TEST(Compress, RunOf101EqualBytesMatchesTheKnownStream) {
  const Bytes stream = Compressed(Bytes(101, 0x41));
  const Bytes expected = {0xA0, 0x80, 0x07, 0xC0, 0x25, 0xE0, 0x23, 0xF0, 0x1A,
                          0x78, 0x11, 0x7C, 0x0A, 0xDA, 0x00, 0x00, 0x00};
  EXPECT_EQ(stream, expected);
  // Each full-length match takes the place of the older equal string, so every match points at
  // the most recent one.
  const Bytes tokens = StreamBuilder()
                           .Literal(0x41)
                           .Match(1, 17)
                           .Match(18, 17)
                           .Match(35, 17)
                           .Match(52, 17)
                           .Match(69, 17)
                           .Match(86, 15)
                           .Encoded();
  EXPECT_EQ(tokens, expected);
}

TEST(Compress, ChoosesTheMatchesOfTheSearchTree) {
  struct Case {
    const char* name;
    Bytes input;
    Bytes expected;
  };
  const Case cases[] = {
      {"one byte", Bytes{0x7F}, StreamBuilder().Literal(0x7F).Encoded()},
      {"18 equal bytes", Bytes(18, 0x5A),
       StreamBuilder().Literal(0x5A).Match(1, 17).Encoded()},
      // The last "XY" also occurs at 5, but the walk from the root down the smaller side never
      // meets that node, so the match keeps position 1.
      {"walk order", Text("XY12XY34XY"),
       StreamBuilder()
           .Literal('X')
           .Literal('Y')
           .Literal('1')
           .Literal('2')
           .Match(1, 2)
           .Literal('3')
           .Literal('4')
           .Match(1, 2)
           .Encoded()},
      // A match found in the window is cut to the bytes still to be sent.
      {"cut at the end", Text("abcabca"),
       StreamBuilder().Literal('a').Literal('b').Literal('c').Match(1, 4).Encoded()},
  };
  for (const Case& c : cases) EXPECT_EQ(Compressed(c.input), c.expected) << c.name;
}

// Fingerprints of the streams an independent encoder writes for the same inputs; they span
// several turns of the window, so they pin down every choice of the match finder.
TEST(Compress, AgreesWithIndependentEncoderOnLongInputs) {
  struct Case {
    const char* name;
    Bytes input;
    size_t size;
    uint64_t hash;
  };
  const Case cases[] = {
      {"runs", Runs(7, 20000), 3098, 0xde82a4b08a652375u},
      {"random", Random(11, 5000), 5605, 0xbd57cad7e8b1c73fu},
      {"words", Words(3, 12000), 2122, 0x24ebc8cafadcefb6u},
  };
  for (const Case& c : cases) {
    const Bytes stream = Compressed(c.input);
    EXPECT_EQ(stream.size(), c.size) << c.name;
    EXPECT_EQ(Fnv1a(stream), c.hash) << c.name;
  }
}

TEST(Compress, NeverExceedsTheBound) {
  // 101 different bytes are all literals: 9 bits each, 13 of end marker, 12 of padding.
  Bytes distinct(101);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<uint8_t>(i * 37);
  EXPECT_EQ(Compressed(distinct).size(), 116u);
  EXPECT_EQ(CompressBound(101), 116u);

  for (size_t n : {1, 2, 3, 7, 8, 9, 100, 101, 4096, 4097, 30000}) {
    const Bytes stream = Compressed(Random(static_cast<uint32_t>(n), n));
    EXPECT_LE(stream.size(), CompressBound(n)) << n;
  }
}

TEST(Expand, RoundTripsContentOfManyKindsAndSizes) {
  const std::function<Bytes(size_t)> kinds[] = {
      [](size_t n) { return Random(1, n); },
      [](size_t n) { return Runs(2, n); },
      [](size_t n) { return Words(3, n); },
      [](size_t n) { return Bytes(n, 0); },
      [](size_t n) { return Bytes(n, 0xFF); },
  };
  for (size_t n : {1, 2, 17, 18, 19, 100, 101, 102, 4095, 4096, 4097, 4113, 70000}) {
    for (size_t k = 0; k < std::size(kinds); ++k) {
      const Bytes input = kinds[k](n);
      const Bytes stream = Compressed(input);
      Bytes output(n);
      EXPECT_EQ(ExpandBuffer(stream.data(), stream.size(), output.data(), n), n);
      EXPECT_EQ(output, input) << "size " << n << ", kind " << k;
    }
  }
}

TEST(Expand, StopsAtTheCountOrAtPositionZero) {
  struct Case {
    const char* name;
    Bytes stream;
    size_t n;
    Bytes expected;  // what lands in the output; the rest keeps its filler
  };
  const Case cases[] = {
      {"match overlapping the write index repeats the literal",
       StreamBuilder().Literal(0x33).Match(1, 17).Padded(), 18, Bytes(18, 0x33)},
      {"match cut at n", StreamBuilder().Literal(0x33).Match(1, 17).Padded(), 5,
       Bytes(5, 0x33)},
      {"match from the zeroed window", StreamBuilder().Match(100, 3).Literal(9).Padded(), 4,
       Bytes{0, 0, 0, 9}},
      {"position 0 ends the stream before n",
       StreamBuilder().Literal(1).Literal(2).End().Literal(3).Padded(), 10, Bytes{1, 2}},
      {"a match of length code 0 still needs a nonzero position",
       StreamBuilder().Literal(7).Bits(0, 1).Bits(0, 12).Bits(5, 4).Literal(8).Padded(), 10,
       Bytes{7}},
      {"positions wrap around the window",
       StreamBuilder().Literal(4).Match(4095, 3).Padded(), 4, Bytes{4, 0, 0, 4}},
  };
  for (const Case& c : cases) {
    Bytes output(c.n + 4, 0xEE);
    const size_t produced = ExpandBuffer(c.stream.data(), c.stream.size(), output.data(), c.n);
    EXPECT_EQ(produced, c.expected.size()) << c.name;
    Bytes expected = c.expected;
    expected.resize(output.size(), 0xEE);
    EXPECT_EQ(output, expected) << c.name;
  }
}

TEST(Expand, TruncatedStreamEndsSoonAfterItsData) {
  const Bytes input = Words(5, 3000);
  Bytes stream = Compressed(input);
  stream.resize(stream.size() / 2);
  Bytes output(input.size(), 0);
  const size_t produced = ExpandBuffer(stream.data(), stream.size(), output.data(), output.size());
  EXPECT_GT(produced, 0u);
  EXPECT_LT(produced, input.size());
  EXPECT_LE(produced, ExpansionLimit(stream.size()));
  // What the data held comes out right; at most the token cut by the end can differ.
  const size_t sure = produced > 17 ? produced - 17 : 0;
  EXPECT_TRUE(std::equal(output.begin(), output.begin() + static_cast<ptrdiff_t>(sure),
                         input.begin()));
}

TEST(Expand, NoStreamExpandsBeyondItsLimit) {
  // The densest stream there is: after one literal, nothing but 17-byte matches.
  StreamBuilder builder;
  builder.Literal(1);
  for (int i = 0; i < 200; ++i) builder.Match(1, 17);
  for (const Bytes& stream : {builder.Padded(), Bytes(64, 0xFF), Bytes(64, 0x00)}) {
    Bytes output(100000);
    const size_t produced = ExpandBuffer(stream.data(), stream.size(), output.data(), output.size());
    EXPECT_LE(produced, ExpansionLimit(stream.size()));
  }
}

// The same independent encoder over every size from 101 to 300 bytes, and over repeats whose
// distance crosses the oldest position still in the window (about 4079 bytes back).
TEST(Compress, AgreesWithIndependentEncoderOnEverySmallSizeAndAtTheWindowEdge) {
  Bytes sizes;
  for (uint32_t n = 101; n <= 300; ++n) {
    for (const Bytes& input : {Words(n, n), Runs(n, n)}) {
      const Bytes stream = Compressed(input);
      sizes.insert(sizes.end(), stream.begin(), stream.end());
    }
  }
  EXPECT_EQ(sizes.size(), 31266u);
  EXPECT_EQ(Fnv1a(sizes), 0x0c88196ea2aa5872u);

  const Bytes block = Random(5, 24);
  Bytes edge;
  for (uint32_t gap = 4040; gap <= 4090; ++gap) {
    Bytes input = block;
    const Bytes filler = Random(gap, gap);
    input.insert(input.end(), filler.begin(), filler.end());
    input.insert(input.end(), block.begin(), block.end());
    input.insert(input.end(), block.begin(), block.end());
    const Bytes stream = Compressed(input);
    edge.insert(edge.end(), stream.begin(), stream.end());
  }
  const Bytes longRun = Compressed(Bytes(9000, 0x41));
  edge.insert(edge.end(), longRun.begin(), longRun.end());
  EXPECT_EQ(edge.size(), 236307u);
  EXPECT_EQ(Fnv1a(edge), 0x7e8ba0afc44a57d9u);
}

}  // namespace
}  // namespace zintaro
