// The LZSS coder of packed files: a 4096-byte window, 12-bit positions, lengths 2 to 17.
#include "support/packed_file.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Fills bytes from the most significant bit down; only whole bytes reach the output.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* output) : cursor(output) {}

  // The low k bits of value, k at most 24.
  void PutBits(uint32_t value, uint32_t k) {
    pending = (pending << k) | (value & ((1u << k) - 1));
    pendingBits += k;
    while (pendingBits >= 8) {
      pendingBits -= 8;
      *cursor++ = static_cast<uint8_t>(pending >> pendingBits);
      ++count;
    }
  }

  std::size_t Count() const { return count; }

 private:
  uint8_t* cursor;
  uint64_t pending = 0;
  uint32_t pendingBits = 0;
  std::size_t count = 0;
};

// Takes the bit stream from memory, most significant bit first; past the end of the data it
// reads zero bits, so a truncated stream ends at the zero bits of an end marker.
class BitReader {
 public:
  BitReader(const uint8_t* input, std::size_t size) : data(input), end(input + size) {}

  // The next k bits, k at most 17. The buffer holds its bits at the top; it is topped up to at
  // least 57 bits by one word read where eight bytes are left, else a byte at a time.
  uint32_t GetBits(uint32_t k) {
    if (held < k) Refill();
    const auto value = static_cast<uint32_t>(buffer >> (64 - k));
    buffer <<= k;
    held -= k;
    return value;
  }

 private:
  void Refill() {
    if (end - data >= 8) {
      uint64_t word = 0;
      std::memcpy(&word, data, sizeof word);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      buffer |= word >> held;
      data += (63 - held) / 8;
      held |= 56;
      return;
    }
    for (; held <= 56; held += 8) {
      const uint64_t byte = data < end ? *data++ : 0u;
      buffer |= byte << (56 - held);
    }
  }

  const uint8_t* data;
  const uint8_t* end;
  uint64_t buffer = 0;
  uint32_t held = 0;
};

// Copies 2 to 17 bytes between ranges that do not overlap, as a few word moves rather than a
// call: the ranges are covered by words that overlap each other instead.
void CopyShort(uint8_t* to, const uint8_t* from, std::size_t length) {
  uint64_t head = 0;
  uint64_t tail = 0;
  if (length >= 8) {
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + length - 8, 8);
    const uint8_t middle = from[8];
    std::memcpy(to, &head, 8);
    if (length > 16) to[8] = middle;
    std::memcpy(to + length - 8, &tail, 8);
    return;
  }
  uint32_t first = 0;
  uint32_t last = 0;
  if (length >= 4) {
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + length - 4, 4);
    std::memcpy(to, &first, 4);
    std::memcpy(to + length - 4, &last, 4);
    return;
  }
  for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
}

// Where in its period of d bytes each byte of an overlapping match lies, for d below the
// longest match: looked up, so that no byte waits on the position of the one before.
constexpr auto kPhases = [] {
  std::array<std::array<uint8_t, kLookAhead>, kLookAhead> phases{};
  for (uint32_t d = 1; d < kLookAhead; ++d)
    for (uint32_t i = 0; i < kLookAhead; ++i) phases[d][i] = static_cast<uint8_t>(i % d);
  return phases;
}();

// The window is the output itself: window index j holds the byte last produced at output index
// o with (o + 1) mod 4096 = j, or zero before anything was produced there. A match at window
// position p thus starts `distance` bytes back, 4096 when p is the write index itself.
std::size_t Decode(BitReader& reader, uint8_t* output, std::size_t n) {
  std::size_t produced = 0;
  while (produced < n) {
    if (reader.GetBits(1) == 1) {
      output[produced++] = static_cast<uint8_t>(reader.GetBits(8));
      continue;
    }
    const uint32_t token = reader.GetBits(kPositionBits + kLengthBits);
    const uint32_t p = token >> kLengthBits;
    if (p == kEndPosition) break;
    const std::size_t wanted = (token & ((1u << kLengthBits) - 1)) + kShortestMatch;
    const std::size_t length = std::min(wanted, n - produced);
    const uint32_t w = static_cast<uint32_t>(produced + kFirstWriteIndex) & kWindowMask;
    const std::size_t back = (w - p) & kWindowMask;
    const std::size_t distance = back == 0 ? kWindowSize : back;
    uint8_t* to = output + produced;
    if (distance <= produced && distance >= length) {
      CopyShort(to, to - distance, length);
    } else if (distance <= produced) {
      // The match overlaps the bytes it makes, so they repeat the distance bytes before it:
      // each is read from those, never from one just written, which would wait on that store.
      const uint8_t* const period = to - distance;
      const std::array<uint8_t, kLookAhead>& phase = kPhases[distance];
      for (std::size_t i = 0; i < length; ++i) to[i] = period[phase[i]];
    } else {
      // Before the first byte of the output the window holds zeros.
      for (std::size_t i = produced; i < produced + length; ++i)
        output[i] = distance <= i ? output[i - distance] : 0;
    }
    produced += length;
  }
  return produced;
}

// The kLookAhead bytes at a window position as two big-endian words and a byte: words compare
// as their bytes do in order, and the highest differing bit lies in the first differing byte,
// so eight bytes are compared at once.
struct Key {
  uint64_t high;
  uint64_t low;
  uint8_t last;
};

uint64_t BigEndianWord(const uint8_t* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

Key KeyAt(const uint8_t* bytes) {
  static_assert(kLookAhead == 17, "two words and a byte");
  return Key{BigEndianWord(bytes), BigEndianWord(bytes + 8), bytes[16]};
}

// How many leading bytes the two keys share, and whether a sorts after b. Both are picked from
// what the three parts give, without a branch on each: the tree search would mispredict them.
struct Comparison {
  uint32_t common;
  bool larger;
};

Comparison Compare(const Key& a, const Key& b) {
  const uint64_t high = a.high ^ b.high;
  const uint64_t low = a.low ^ b.low;
  const auto highCommon = static_cast<uint32_t>(std::countl_zero(high)) / 8;
  const auto lowCommon = static_cast<uint32_t>(std::countl_zero(low)) / 8;
  const uint32_t lastCommon = a.last == b.last ? 1 : 0;
  const uint32_t common = high != 0 ? highCommon : low != 0 ? 8 + lowCommon : 16 + lastCommon;
  const bool larger = high != 0 ? a.high > b.high : low != 0 ? a.low > b.low : a.last > b.last;
  return {common, larger};
}

// Of two values, the one the condition picks, by a conditional move where the compiler would
// otherwise branch: which side a search step takes is as good as random, and a mispredicted
// branch costs more than waiting for the comparison.
template <class T>
T Select(bool condition, T ifTrue, T ifFalse) {
#if defined(__GNUC__) && defined(__x86_64__)
  asm("test %[c], %[c]\n\tcmovnz %[t], %[f]"
      : [f] "+r"(ifFalse)
      : [c] "r"(static_cast<T>(condition)), [t] "r"(ifTrue)
      : "cc");
  return ifFalse;
#else
  return condition ? ifTrue : ifFalse;
#endif
}

// Node numbers: 0 is none, 1 to 4095 are window positions, and the holder of the root uses its
// larger link only. They fit 16 bits, so that the tree and the window together stay within the
// first level of the data cache.
using NodeNumber = uint16_t;
constexpr uint32_t kNone = 0;
constexpr uint32_t kRootHolder = kWindowSize;

// A node's two links side by side, so that the search picks one by the comparison's outcome
// instead of by a branch that mispredicts on every other node.
constexpr std::size_t kSmaller = 0;
constexpr std::size_t kLarger = 1;

// The strings that start with the same two bytes, a bucket, lie side by side in the tree's
// order, so they have one topmost node, above all the others, and every search for a string of
// that bucket passes through it. The nodes above it share at most one byte with such a string
// and so never give a match: the search starts at the topmost node of the string's bucket, and
// only a string whose bucket is empty walks from the root.
constexpr uint32_t kBuckets = 1u << 16;

// The encoder's window and the binary search tree of the window positions, ordered by the
// 17-byte strings that start at them. Position 0 is never entered.
class Encoder {
 public:
  Encoder() : window{}, parents{}, links{}, tops{} {}

  std::size_t Compress(const uint8_t* input, std::size_t n, uint8_t* output) {
    BitWriter writer(output);
    const auto firstCount = static_cast<uint32_t>(n < kLookAhead ? n : kLookAhead);
    for (uint32_t i = 0; i < firstCount; ++i) Put(kFirstWriteIndex + i, input[i]);
    uint32_t ahead = firstCount;
    std::size_t next = firstCount;

    links[kLarger][kRootHolder] = kFirstWriteIndex;
    parents[kFirstWriteIndex] = kRootHolder;
    tops[Bucket(kFirstWriteIndex)] = kFirstWriteIndex;

    uint32_t r = kFirstWriteIndex;
    uint32_t length = 0;
    uint32_t position = 0;
    while (ahead > 0) {
      if (length > ahead) length = ahead;
      uint32_t taken;
      // A flag bit, then a literal byte or a position and a length.
      if (length < kShortestMatch) {
        writer.PutBits(0x100u | window[r], 9);
        taken = 1;
      } else {
        writer.PutBits(position << kLengthBits | (length - kShortestMatch),
                       1 + kPositionBits + kLengthBits);
        taken = length;
      }
      for (uint32_t i = 0; i < taken; ++i) {
        const uint32_t incoming = (r + kLookAhead) & kWindowMask;
        RemovePosition(incoming);
        if (next < n)
          Put(incoming, input[next++]);
        else
          --ahead;
        r = (r + 1) & kWindowMask;
        if (ahead > 0) InsertPosition(r, length, position);
      }
    }
    writer.PutBits(kEndPosition, 1 + kPositionBits);
    // Twelve more zero bits make sure the whole end marker reaches the file.
    writer.PutBits(0, kPositionBits);
    return writer.Count();
  }

 private:
  // Enters x in the tree and sets length and position to its longest match; of equally long
  // matches the most recent wins, and a full-length one takes the older node's place.
  //
  // Every node below the last one the walk went right at and the last one it went left at lies
  // between them in the tree's order, so it shares with x at least the bytes both of them
  // share. A step thus compares one word starting there, and reads only the rest when that word
  // is equal. The children's words are read while the node itself is compared, so that the
  // walk waits on one memory access a step rather than on two in a row.
  void InsertPosition(uint32_t x, uint32_t& length, uint32_t& position) {
    if (x == kNone) {
      length = 0;
      return;
    }
    NodeNumber& top = tops[Bucket(x)];
    uint32_t t = top != kNone ? top : links[kLarger][kRootHolder];
    const uint8_t* const key = &window[x];
    uint32_t best = 0;
    uint32_t found = position;
    // The bytes shared with the last node gone right at and the last gone left at; the offset
    // of the word compared, which is at most the smaller of the two.
    uint32_t smallerCommon = 0;
    uint32_t largerCommon = 0;
    uint32_t offset = 0;
    uint32_t hereOffset = 0;
    uint64_t here = BigEndianWord(&window[t]);
    for (;;) {
      const uint32_t smallerChild = links[kSmaller][t];
      const uint32_t largerChild = links[kLarger][t];
      const uint64_t smaller = BigEndianWord(&window[smallerChild + offset]);
      const uint64_t larger = BigEndianWord(&window[largerChild + offset]);
      const uint64_t keyWord = BigEndianWord(key + hereOffset);
      const uint64_t difference = keyWord ^ here;
      uint32_t common;
      bool isLarger;
      if (difference != 0) [[likely]] {
        common = hereOffset + static_cast<uint32_t>(std::countl_zero(difference)) / 8;
        isLarger = keyWord > here;
      } else {
        // Only here can the whole string match: x then takes t's place.
        const Comparison c = Compare(KeyAt(key), KeyAt(&window[t]));
        if (c.common == kLookAhead) {
          Substitute(t, x, true);
          if (top == t) top = static_cast<NodeNumber>(x);
          length = kLookAhead;
          position = t;
          return;
        }
        common = c.common;
        isLarger = c.larger;
      }
      const bool better = common >= best;
      best = better ? common : best;
      found = better ? t : found;
      const uint32_t next = Select(isLarger, largerChild, smallerChild);
      if (next == kNone) {
        links[static_cast<std::size_t>(isLarger)][t] = static_cast<NodeNumber>(x);
        parents[x] = static_cast<NodeNumber>(t);
        links[kSmaller][x] = kNone;
        links[kLarger][x] = kNone;
        if (top == kNone) top = static_cast<NodeNumber>(x);
        length = best;
        position = found;
        return;
      }
      here = Select(isLarger, larger, smaller);
      largerCommon = Select(isLarger, common, largerCommon);
      smallerCommon = Select(isLarger, smallerCommon, common);
      t = next;
      hereOffset = offset;
      offset = std::min(std::min(smallerCommon, largerCommon), kLookAhead - 8);
    }
  }

  // Takes q out of the tree as the reference coder does: a node with one child gives its place
  // to the child, one with two children to its predecessor in the tree's order.
  void RemovePosition(uint32_t q) {
    if (parents[q] == kNone) return;
    const uint32_t bucket = Bucket(q);
    const uint32_t smaller = links[kSmaller][q];
    const uint32_t larger = links[kLarger][q];
    if (smaller == kNone || larger == kNone) {
      const uint32_t child = larger == kNone ? smaller : larger;
      Splice(q, child);
      if (tops[bucket] == q) tops[bucket] = TopmostBelow(child, bucket);
      return;
    }
    uint32_t s = smaller;
    while (links[kLarger][s] != kNone) s = links[kLarger][s];
    const uint32_t sBucket = Bucket(s);
    // The nodes from q's smaller child down to s rise above s's bucket once s takes q's place:
    // when the topmost node of that bucket is among them, s becomes it.
    if (sBucket != bucket && tops[sBucket] != s) {
      for (uint32_t w = smaller; w != s; w = links[kLarger][w]) {
        if (tops[sBucket] == w) {
          tops[sBucket] = static_cast<NodeNumber>(s);
          break;
        }
      }
    }
    Splice(s, links[kSmaller][s]);
    Substitute(q, s, false);
    if (tops[bucket] == q)
      tops[bucket] = sBucket == bucket ? static_cast<NodeNumber>(s) : TopmostBelow(s, bucket);
  }

  // The topmost node of the bucket under node t, or none.
  NodeNumber TopmostBelow(uint32_t t, uint32_t bucket) const {
    while (t != kNone) {
      const uint32_t here = Bucket(t);
      if (here == bucket) break;
      t = links[here < bucket ? kLarger : kSmaller][t];
    }
    return static_cast<NodeNumber>(t);
  }

  // Which link of parent holds child: picked as an index, not by a branch, since either is as
  // likely.
  std::size_t SideOf(uint32_t child, uint32_t parent) const {
    return links[kLarger][parent] == child ? kLarger : kSmaller;
  }

  // Puts child in old's place under old's parent.
  void Splice(uint32_t old, uint32_t child) {
    const uint32_t parent = parents[old];
    if (child != kNone) parents[child] = static_cast<NodeNumber>(parent);
    links[SideOf(old, parent)][parent] = static_cast<NodeNumber>(child);
    parents[old] = kNone;
  }

  // Puts replacement in old's place, with old's parent and children. Which of the parent's
  // links held old is settled by a branch where the caller expects the same side time after
  // time (a string that recurs replaces its last occurrence), else by an index: a branch that
  // mispredicts costs more than waiting for the index, a foreseen one less.
  void Substitute(uint32_t old, uint32_t replacement, bool sideForeseen) {
    const uint32_t parent = parents[old];
    if (!sideForeseen)
      links[SideOf(old, parent)][parent] = static_cast<NodeNumber>(replacement);
    else if (links[kSmaller][parent] == old)
      links[kSmaller][parent] = static_cast<NodeNumber>(replacement);
    else
      links[kLarger][parent] = static_cast<NodeNumber>(replacement);
    parents[replacement] = static_cast<NodeNumber>(parent);
    for (const std::size_t side : {kSmaller, kLarger}) {
      const NodeNumber child = links[side][old];
      links[side][replacement] = child;
      if (child != kNone) parents[child] = static_cast<NodeNumber>(replacement);
    }
    parents[old] = kNone;
  }

  // The first two bytes of the string at a position.
  uint32_t Bucket(uint32_t p) const { return uint32_t{window[p]} << 8 | window[p + 1]; }

  // A byte of the window; the first kLookAhead - 1 stand again past its end, so that the
  // strings that wrap around read straight on.
  void Put(uint32_t index, uint8_t value) {
    window[index] = value;
    if (index < kLookAhead - 1) window[kWindowSize + index] = value;
  }

  std::array<uint8_t, kWindowSize + kLookAhead - 1> window;
  // The tree: each node's parent and its two children, kept apart so that a step of the
  // search reads a child with a single scaled load.
  std::array<NodeNumber, kWindowSize + 1> parents;
  std::array<std::array<NodeNumber, kWindowSize + 1>, 2> links;
  // The topmost node of each bucket, or none when no string of the window starts with it.
  std::array<NodeNumber, kBuckets> tops;
};

}  // namespace

std::size_t Compress(const uint8_t* input, std::size_t n, uint8_t* output) {
  // The state lives on the stack rather than in static buffers, so coders on different
  // threads never share a window.
  Encoder encoder;
  return encoder.Compress(input, n, output);
}

std::size_t ExpandBuffer(const uint8_t* input, std::size_t inputSize, uint8_t* output,
                         std::size_t n) {
  BitReader reader(input, inputSize);
  return Decode(reader, output, n);
}

}  // namespace zintaro
