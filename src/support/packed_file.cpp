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

// Writes length bytes, 8 to 17, that repeat the d bytes of period, d below 8, as whole words:
// the period is gathered once into a register and each word is it turned to the word's phase
// and doubled up to eight bytes. Words overlap rather than reach past the match, so that what
// follows it stays untouched. Little-endian only: the first byte goes lowest.
void RepeatPeriod(uint8_t* to, const uint8_t* period, uint32_t d, std::size_t length) {
  uint64_t gathered = 0;
  for (uint32_t i = 0; i < d; ++i) gathered |= uint64_t{period[i]} << (8 * i);
  const uint32_t bits = 8 * d;
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  const auto word = [&](std::size_t offset) {
    const uint32_t turn = 8 * kPhases[d][offset];
    uint64_t w = ((gathered >> turn) | (gathered << (bits - turn))) & mask;
    for (uint32_t filled = bits; filled < 64; filled *= 2) w |= w << filled;
    std::memcpy(to + offset, &w, sizeof w);
  };
  word(0);
  if (length > 16) word(8);
  word(length - 8);
}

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
      // they are made from those, never read back from one just written, which would wait on
      // that store.
      const uint8_t* const period = to - distance;
      if (distance >= 8) {
        // The period is at least half the match: it, then its start once more.
        CopyShort(to, period, distance);
        CopyShort(to + distance, period, length - distance);
      } else if (length >= 8 && std::endian::native == std::endian::little) {
        RepeatPeriod(to, period, static_cast<uint32_t>(distance), length);
      } else {
        const std::array<uint8_t, kLookAhead>& phase = kPhases[distance];
        for (std::size_t i = 0; i < length; ++i) to[i] = period[phase[i]];
      }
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
  uint64_t last;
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

// How many leading bytes the two keys share, kLookAhead when all, and whether a sorts after b.
// The count is made from the three parts without a branch on each, since a search would
// mispredict them; and it is always inlined, since a call would pass the keys through memory.
struct Comparison {
  uint32_t common;
  bool larger;
};

[[gnu::always_inline]] inline Comparison Compare(const Key& a, const Key& b) {
  const uint64_t high = a.high ^ b.high;
  const uint64_t low = a.low ^ b.low;
  const auto highCommon = static_cast<uint32_t>(std::countl_zero(high)) / 8;
  const auto lowCommon = static_cast<uint32_t>(std::countl_zero(low)) / 8;
  // The low word counts only when the whole high word is shared.
  const uint32_t wordsCommon = highCommon + (highCommon >> 3) * lowCommon;
  const uint32_t common = wordsCommon + (wordsCommon == 16 && a.last == b.last ? 1u : 0u);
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

// Node numbers: 0 is none, 1 to 4095 are the tree's nodes, and the holder of the root uses its
// larger link only. They fit 16 bits, so that the tree and the window together stay close to
// the first level of the data cache.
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
// and so never give a match: the search starts at the topmost node of the string's bucket.
// The strings that share only a first byte have a topmost node of their own as well, where a
// string whose bucket is empty starts instead, and only one whose first byte is new walks from
// the root. A bucket number is a string's first two bytes; shifted right by 8, the first byte.
constexpr uint32_t kBuckets = 1u << 16;
constexpr uint32_t kPair = 0;
constexpr uint32_t kFirstByte = 8;

// How far along the tree's order a string's neighbours are looked for from where the last
// match suggests, before the search falls back to walking down from the bucket's top.
constexpr uint32_t kNearSteps = 3;

// The encoder's window and the binary search tree of the strings in it, ordered by their 17
// bytes. A node holds one string and the newest window position where it starts: when the
// string recurs in full, the newer position takes over the node, and the tree, the order and
// the bucket tops stay as they are. Position 0 is never entered.
//
// The tree's shape is that of the reference coder, which searches it from the root, and so are
// the matches. A search ends below the string's neighbours in the order, the nearest strings
// smaller and larger than it, and its longest match is with one of them, the deeper one when
// both match alike; so a search may find the neighbours by any way and hang the string where
// the walk from the root would have.
class Encoder {
 public:
  Encoder()
      : window{}, parents{}, links{}, places{}, before{}, after{}, nodes{}, tops{}, firstTops{} {}

  std::size_t Compress(const uint8_t* input, std::size_t n, uint8_t* output) {
    BitWriter writer(output);
    const auto firstCount = static_cast<uint32_t>(n < kLookAhead ? n : kLookAhead);
    for (uint32_t i = 0; i < firstCount; ++i) Put(kFirstWriteIndex + i, input[i]);
    uint32_t ahead = firstCount;
    std::size_t next = firstCount;

    const uint32_t first = NewNode(kFirstWriteIndex);
    links[kLarger][kRootHolder] = static_cast<NodeNumber>(first);
    parents[first] = kRootHolder;
    Top<kPair>(Bucket(kFirstWriteIndex)) = static_cast<NodeNumber>(first);
    Top<kFirstByte>(Bucket(kFirstWriteIndex)) = static_cast<NodeNumber>(first);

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
  // Enters the string at x and sets length and position to its longest match; of equally long
  // matches the most recent wins, and a full-length one hands its node to x. The string after
  // the last match is most often right beside the new string's place in the order, or a few
  // steps from it, so its neighbours are looked for there first.
  void InsertPosition(uint32_t x, uint32_t& length, uint32_t& position) {
    if (x == kNone) {
      length = 0;
      return;
    }
    if (nodes[hint] == kNone || !InsertNear(x, hint, length, position))
      InsertFromTop(x, length, position);
    hint = length >= kShortestMatch ? (position + 1) & kWindowMask : kNone;
  }

  // Finds x's neighbours by stepping along the order from the string at c, at most
  // kNearSteps steps, and enters x between them; false, with nothing changed, when they lie
  // further.
  bool InsertNear(uint32_t x, uint32_t c, uint32_t& length, uint32_t& position) {
    const Key key = KeyAt(&window[x]);
    const Comparison here = Compare(key, KeyAt(&window[c]));
    if (here.common == kLookAhead) {
      TakeOver(nodes[c], x, length, position);
      return true;
    }
    // Walks the way x lies from c until it passes x; `from` ends as x's neighbour on c's side,
    // `to` as the one on the other side.
    const bool way = here.larger;
    const std::array<NodeNumber, kWindowSize>& onward = way ? after : before;
    uint32_t from = c;
    uint32_t fromCommon = here.common;
    uint32_t to = kNone;
    uint32_t toCommon = 0;
    for (uint32_t step = 0;; ++step) {
      to = onward[from];
      if (to == kNone) break;
      const Comparison next = Compare(key, KeyAt(&window[to]));
      if (next.common == kLookAhead) {
        TakeOver(nodes[to], x, length, position);
        return true;
      }
      if (next.larger != way) {
        toCommon = next.common;
        break;
      }
      if (step == kNearSteps) return false;
      from = to;
      fromCommon = next.common;
    }
    const uint32_t smaller = way ? from : to;
    const uint32_t larger = way ? to : from;
    const uint32_t smallerCommon = way ? fromCommon : toCommon;
    const uint32_t largerCommon = way ? toCommon : fromCommon;
    // Between two neighbours the free link is the smaller one's larger link when it has none,
    // else the larger one's smaller link; the one that holds it is the deeper of the two and
    // wins a tie.
    const uint32_t smallerNode = nodes[smaller];
    const bool underSmaller = smallerNode != kNone && links[kLarger][smallerNode] == kNone;
    const bool pickSmaller =
        underSmaller ? smallerCommon >= largerCommon : smallerCommon > largerCommon;
    length = pickSmaller ? smallerCommon : largerCommon;
    position = pickSmaller ? smaller : larger;
    if (underSmaller)
      Attach(x, smallerNode, kLarger, smaller, larger);
    else
      Attach(x, nodes[larger], kSmaller, smaller, larger);
    return true;
  }

  // The walk down from the top of x's bucket, or of its first byte, as the reference coder
  // walks from the root.
  //
  // Every node below the last one the walk went right at and the last one it went left at lies
  // between them in the tree's order, so it shares with x at least the bytes both of them
  // share. A step thus compares one word starting there, and reads only the rest when that word
  // is equal. The children's positions and words are read while the node itself is compared,
  // so that a step does not also wait on the node's links after its comparison.
  void InsertFromTop(uint32_t x, uint32_t& length, uint32_t& position) {
    const uint32_t bucket = Bucket(x);
    uint32_t t = Top<kPair>(bucket);
    if (t == kNone) t = Top<kFirstByte>(bucket);
    if (t == kNone) t = links[kLarger][kRootHolder];
    const uint8_t* const key = &window[x];
    uint32_t best = 0;
    uint32_t found = kNone;
    // The bytes shared with the last node gone right at and the last gone left at; the offset
    // of the word compared, which is at most the smaller of the two.
    uint32_t smallerCommon = 0;
    uint32_t largerCommon = 0;
    uint32_t offset = 0;
    uint32_t hereOffset = 0;
    uint64_t here = BigEndianWord(&window[places[t]]);
    for (;;) {
      const uint32_t smallerChild = links[kSmaller][t];
      const uint32_t largerChild = links[kLarger][t];
      const uint64_t smaller = BigEndianWord(&window[places[smallerChild] + offset]);
      const uint64_t larger = BigEndianWord(&window[places[largerChild] + offset]);
      const uint64_t keyWord = BigEndianWord(key + hereOffset);
      const uint64_t difference = keyWord ^ here;
      uint32_t common;
      bool isLarger;
      if (difference != 0) [[likely]] {
        common = hereOffset + static_cast<uint32_t>(std::countl_zero(difference)) / 8;
        isLarger = keyWord > here;
      } else {
        // Only here can the whole string match: x then takes t's node.
        const Comparison c = Compare(KeyAt(key), KeyAt(&window[places[t]]));
        if (c.common == kLookAhead) {
          TakeOver(t, x, length, position);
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
        length = best;
        position = places[found];
        if (isLarger)
          Attach(x, t, kLarger, places[t], after[places[t]]);
        else
          Attach(x, t, kSmaller, before[places[t]], places[t]);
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

  // The string at x is node t's in full: x takes the node over from t's position.
  void TakeOver(uint32_t t, uint32_t x, uint32_t& length, uint32_t& position) {
    const uint32_t older = places[t];
    nodes[older] = kNone;
    places[t] = static_cast<NodeNumber>(x);
    nodes[x] = static_cast<NodeNumber>(t);
    const uint32_t previous = before[older];
    const uint32_t following = after[older];
    before[x] = static_cast<NodeNumber>(previous);
    after[x] = static_cast<NodeNumber>(following);
    after[previous] = static_cast<NodeNumber>(x);
    before[following] = static_cast<NodeNumber>(x);
    length = kLookAhead;
    position = older;
  }

  // Hangs a new node for x on parent's side link, between smaller and larger in the order.
  void Attach(uint32_t x, uint32_t parent, std::size_t side, uint32_t smaller, uint32_t larger) {
    const auto n = static_cast<NodeNumber>(NewNode(x));
    links[side][parent] = n;
    parents[n] = static_cast<NodeNumber>(parent);
    links[kSmaller][n] = kNone;
    links[kLarger][n] = kNone;
    const uint32_t bucket = Bucket(x);
    for (NodeNumber* top : {&Top<kPair>(bucket), &Top<kFirstByte>(bucket)})
      if (*top == kNone) *top = n;
    before[x] = static_cast<NodeNumber>(smaller);
    after[x] = static_cast<NodeNumber>(larger);
    after[smaller] = static_cast<NodeNumber>(x);
    before[larger] = static_cast<NodeNumber>(x);
  }

  // Takes the string at q out of the tree as the reference coder does: a node with one child
  // gives its place to the child, one with two children to its predecessor in the order, whose
  // string then moves into it.
  void RemovePosition(uint32_t q) {
    const uint32_t m = nodes[q];
    if (m == kNone) return;
    nodes[q] = kNone;
    const uint32_t sPlace = before[q];
    Unthread(q);
    const uint32_t bucket = Bucket(q);
    const uint32_t smaller = links[kSmaller][m];
    const uint32_t larger = links[kLarger][m];
    if (smaller == kNone || larger == kNone) {
      const uint32_t child = larger == kNone ? smaller : larger;
      Splice(m, child);
      HandDownTop<kPair>(m, child, bucket);
      HandDownTop<kFirstByte>(m, child, bucket);
      FreeNode(m);
      return;
    }
    const uint32_t s = nodes[sPlace];
    const uint32_t sBucket = Bucket(sPlace);
    RaiseTop<kPair>(m, s, bucket, sBucket);
    RaiseTop<kFirstByte>(m, s, bucket, sBucket);
    Splice(s, links[kSmaller][s]);
    FreeNode(s);
    places[m] = static_cast<NodeNumber>(sPlace);
    nodes[sPlace] = static_cast<NodeNumber>(m);
    HandDownTop<kPair>(m, m, bucket);
    HandDownTop<kFirstByte>(m, m, bucket);
  }

  // Once node below holds the place in the tree where m held the string that left: if m was
  // the top of that string's bucket, the top is now the topmost node of the bucket under below,
  // below itself when it holds a string of the bucket.
  template <uint32_t Shift>
  void HandDownTop(uint32_t m, uint32_t below, uint32_t bucket) {
    NodeNumber& top = Top<Shift>(bucket);
    if (top == m) top = TopmostBelow<Shift>(below, bucket >> Shift);
  }

  // Before s's string moves up into m: the nodes from m's smaller child down to s rise above
  // s's bucket, so when the top of that bucket is among them, or s itself, m becomes it.
  template <uint32_t Shift>
  void RaiseTop(uint32_t m, uint32_t s, uint32_t bucket, uint32_t sBucket) {
    if ((sBucket >> Shift) == (bucket >> Shift)) return;
    NodeNumber& top = Top<Shift>(sBucket);
    for (uint32_t w = links[kSmaller][m];; w = links[kLarger][w]) {
      if (top == w) {
        top = static_cast<NodeNumber>(m);
        return;
      }
      if (w == s) return;
    }
  }

  // The topmost node of bucket b under node t, or none.
  template <uint32_t Shift>
  NodeNumber TopmostBelow(uint32_t t, uint32_t b) const {
    while (t != kNone) {
      const uint32_t here = Bucket(places[t]) >> Shift;
      if (here == b) break;
      t = links[here < b ? kLarger : kSmaller][t];
    }
    return static_cast<NodeNumber>(t);
  }

  // The topmost node of the strings that share a bucket's two bytes, or only its first byte.
  template <uint32_t Shift>
  NodeNumber& Top(uint32_t bucket) {
    if constexpr (Shift == kPair) return tops[bucket];
    else return firstTops[bucket >> Shift];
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
  }

  // Takes the string at position t out of the order.
  void Unthread(uint32_t t) {
    after[before[t]] = after[t];
    before[after[t]] = before[t];
  }

  // A node for the string at x: one given back before, or one never used.
  uint32_t NewNode(uint32_t x) {
    const uint32_t n = spareCount > 0 ? spare[--spareCount] : fresh++;
    places[n] = static_cast<NodeNumber>(x);
    nodes[x] = static_cast<NodeNumber>(n);
    return n;
  }

  // Gives back a node that holds no string any more.
  void FreeNode(uint32_t n) { spare[spareCount++] = static_cast<NodeNumber>(n); }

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
  // search reads a child with a single scaled load, and the position its string starts at.
  std::array<NodeNumber, kWindowSize + 1> parents;
  std::array<std::array<NodeNumber, kWindowSize + 1>, 2> links;
  std::array<NodeNumber, kWindowSize + 1> places;
  // The order by position: the positions of the strings before and after each one, or none.
  // Position 0 is never entered, so its entries take the links to a missing neighbour.
  std::array<NodeNumber, kWindowSize> before;
  std::array<NodeNumber, kWindowSize> after;
  // The node that holds each position's string, or none.
  std::array<NodeNumber, kWindowSize> nodes;
  // The topmost node of each bucket, or none when no string of the window starts with it, and
  // of each first byte.
  std::array<NodeNumber, kBuckets> tops;
  std::array<NodeNumber, (kBuckets >> kFirstByte)> firstTops;
  // Nodes given back, to be used again, and the lowest node number never used.
  std::array<NodeNumber, kWindowSize> spare;
  uint32_t spareCount = 0;
  uint32_t fresh = 1;
  // Where the last match suggests the next string lies, or none.
  uint32_t hint = kNone;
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
