// Tests of the byte stream: appends and their growth, typed reads, and packed files on disk.
#include "support/byte_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/packed_file.h"
#include "test_files.h"

namespace zintaro {
namespace {

using Bytes = std::vector<uint8_t>;

class ByteStreamFiles : public ::testing::Test {
 protected:
  TestFolder folder;
};

Bytes Content(const ByteStream& stream) {
  return Bytes(stream.Bytes(), stream.Bytes() + stream.Size());
}

Bytes Written(const ByteStream& stream) {
  return Bytes(stream.Bytes(), stream.Bytes() + stream.Position());
}

Bytes Header(uint32_t n) {
  return Bytes{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
               static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Pattern(size_t n, uint32_t seed) {
  Bytes bytes(n);
  uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    // Mostly short runs of a few values, like the rows of a picture.
    b = static_cast<uint8_t>((x >> 28) < 3 ? x >> 16 : (x >> 29));
  }
  return bytes;
}

TEST(ByteStream, TypedAppendsWriteLittleEndianBytes) {
  ByteStream s;
  EXPECT_TRUE(s.AppendInt32(258));
  EXPECT_TRUE(s.AppendInt16(-2));
  EXPECT_TRUE(s.AppendUInt8(0xAB));
  EXPECT_TRUE(s.AppendInt8(-128));
  EXPECT_TRUE(s.AppendUInt16(0x1234));
  EXPECT_TRUE(s.AppendUInt32(0xDEADBEEF));
  EXPECT_TRUE(s.AppendInt64(-0x0102030405060708));
  const Bytes expected = {0x02, 0x01, 0x00, 0x00, 0xFE, 0xFF, 0xAB, 0x80, 0x34, 0x12,
                          0xEF, 0xBE, 0xAD, 0xDE, 0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC,
                          0xFD, 0xFE};
  EXPECT_EQ(Written(s), expected);
}

TEST_F(ByteStreamFiles, TypedReadsTakeTheirBytesAndSignExtend) {
  const Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x01, 0x00, 0x00, 0x80,
                       0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xEF, 0xBE,
                       0xAD, 0xDE, 0xAA, 0xBB, 0xCC};
  folder.Write("fields", Concat(Header(static_cast<uint32_t>(bytes.size())), bytes));
  ByteStream s;
  ASSERT_TRUE(s.Load(folder.PathOf("fields")));
  EXPECT_EQ(s.ReadInt16(), -1);
  EXPECT_EQ(s.ReadUInt16(), 65535);
  EXPECT_EQ(s.ReadInt8(), -128);
  EXPECT_EQ(s.ReadUInt8(), 128);
  EXPECT_EQ(s.ReadInt32(), INT32_MIN + 1);
  EXPECT_EQ(s.ReadInt64(), -0x0102030405060708);
  EXPECT_EQ(s.ReadUInt32(), 0xDEADBEEFu);
  uint8_t tail[3] = {};
  EXPECT_TRUE(s.ReadBytes(tail, 3));
  EXPECT_EQ(Bytes(tail, tail + 3), (Bytes{0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(s.Position(), bytes.size());
}

TEST(ByteStream, GrowsByTheAppendPlus1024AndKeepsASpareByte) {
  ByteStream s;
  EXPECT_TRUE(s.HasBlock());
  EXPECT_EQ(s.Size(), 0u);
  const Bytes six = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(s.Append(six.data(), 6));
  EXPECT_EQ(s.Size(), 1030u);
  // 6 + 1024 reaches the capacity exactly, which is not enough: one byte stays spare.
  const Bytes more(1024, 0x77);
  ASSERT_TRUE(s.Append(more.data(), 1024));
  EXPECT_EQ(s.Size(), 3078u);
  EXPECT_EQ(s.Position(), 1030u);
  EXPECT_EQ(Written(s), Concat(six, more));
  // The grown part past the content is zero.
  EXPECT_EQ(Bytes(s.Bytes() + 1030, s.Bytes() + 3078), Bytes(2048, 0));
  ASSERT_TRUE(s.AppendUInt8(9));
  EXPECT_EQ(s.Size(), 3078u);
}

TEST_F(ByteStreamFiles, SavesRawUpTo100BytesAndCompressedAbove) {
  struct Case {
    size_t n;
    uint8_t fill;
    Bytes expectedFile;
  };
  const Bytes run101 = {0x65, 0x00, 0x00, 0x00, 0xA0, 0x80, 0x07, 0xC0, 0x25, 0xE0, 0x23,
                        0xF0, 0x1A, 0x78, 0x11, 0x7C, 0x0A, 0xDA, 0x00, 0x00, 0x00};
  const Case cases[] = {
      {0, 0, Bytes{0, 0, 0, 0}},
      {100, 0x41, Concat(Header(100), Bytes(100, 0x41))},
      {101, 0x41, run101},
  };
  for (const Case& c : cases) {
    ByteStream s;
    const Bytes content(c.n, c.fill);
    if (c.n > 0) {
      ASSERT_TRUE(s.Append(content.data(), static_cast<uint32_t>(c.n)));
    }
    ASSERT_TRUE(s.Save(folder.PathOf("out")));
    EXPECT_EQ(folder.Read("out"), c.expectedFile) << c.n;

    ByteStream back;
    ASSERT_TRUE(back.Load(folder.PathOf("out")));
    EXPECT_EQ(back.Size(), c.n);
    EXPECT_EQ(back.Position(), 0u);
    EXPECT_EQ(Content(back), content);
  }
}

TEST_F(ByteStreamFiles, LoadGivesBackWhatSaveWrote) {
  for (size_t n : {1, 2, 99, 100, 101, 102, 1000, 4097, 70000}) {
    for (uint32_t seed : {1u, 2u}) {
      const Bytes content = Pattern(n, seed * 1000 + static_cast<uint32_t>(n));
      ByteStream s;
      for (uint8_t b : content) ASSERT_TRUE(s.AppendUInt8(b));
      ASSERT_TRUE(s.Save(folder.PathOf("round")));
      const Bytes file = folder.Read("round");
      EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), Header(static_cast<uint32_t>(n)));
      if (n <= 100) {
        EXPECT_EQ(file.size(), 4 + n);
      }

      ByteStream back;
      ASSERT_TRUE(back.Load(folder.PathOf("round")));
      EXPECT_EQ(back.Size(), n);
      EXPECT_EQ(back.Position(), 0u);
      EXPECT_EQ(Content(back), content) << n;
    }
  }
}

TEST_F(ByteStreamFiles, FailuresLeaveTheStreamAsItWas) {
  ByteStream s;
  ASSERT_TRUE(s.AppendInt32(42));
  EXPECT_FALSE(s.Load(folder.PathOf("missing")));
  EXPECT_EQ(s.Position(), 4u);
  EXPECT_EQ(s.Size(), 1028u);
  EXPECT_EQ(Written(s), (Bytes{42, 0, 0, 0}));

  EXPECT_FALSE(s.Save(folder.PathOf("no/such/folder/out")));
  EXPECT_FALSE(std::filesystem::exists(folder.PathOf("no")));
}

TEST_F(ByteStreamFiles, ReleaseFreesTheBlockAndLeavesAnEmptyStream) {
  ByteStream s;
  ASSERT_TRUE(s.AppendInt16(7));
  s.Release();
  EXPECT_FALSE(s.HasBlock());
  EXPECT_EQ(s.Bytes(), nullptr);
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.ReadInt32(), 0);
  ASSERT_TRUE(s.Save(folder.PathOf("empty")));
  EXPECT_EQ(folder.Read("empty"), Header(0));
  // A stream without a block can start over.
  ASSERT_TRUE(s.AppendUInt8(5));
  EXPECT_TRUE(s.HasBlock());
  EXPECT_EQ(Written(s), Bytes{5});
  s.Release();
  ASSERT_TRUE(s.Load(folder.PathOf("empty")));
  EXPECT_TRUE(s.HasBlock());
}

TEST_F(ByteStreamFiles, ReadsPastTheContentGiveZerosAndStayInTheBlock) {
  folder.Write("short", Concat(Header(3), Bytes{0x11, 0x22, 0x33}));
  ByteStream s;
  ASSERT_TRUE(s.Load(folder.PathOf("short")));
  EXPECT_EQ(s.ReadUInt16(), 0x2211);
  EXPECT_EQ(s.ReadInt32(), 0x33);
  EXPECT_EQ(s.Position(), 3u);
  Bytes rest(5000, 0xEE);
  EXPECT_TRUE(s.ReadBytes(rest.data(), static_cast<uint32_t>(rest.size())));
  EXPECT_EQ(rest, Bytes(5000, 0));
  EXPECT_EQ(s.ReadInt64(), 0);
  EXPECT_EQ(s.Position(), 3u);
}

// Files come from disk and may be cut short or edited by hand: they load with what is there,
// the rest reads as zero, and the block never outgrows what the file could hold.
TEST_F(ByteStreamFiles, DamagedFilesLoadWithWhatIsThere) {
  const Bytes words = Pattern(400, 9);
  ByteStream writer;
  ASSERT_TRUE(writer.Append(words.data(), 400));
  ASSERT_TRUE(writer.Save(folder.PathOf("whole")));
  const Bytes whole = folder.Read("whole");
  const Bytes cutStream(whole.begin(), whole.begin() + 4 + (whole.size() - 4) / 2);

  struct Case {
    const char* name;
    Bytes file;
    uint32_t size;  // the block Load makes
    Bytes leading;  // what the block starts with
    bool restZero;  // whether everything after it is zero
  };
  const Case cases[] = {
      {"empty file", Bytes{}, 0, Bytes{}, true},
      {"header cut short", Bytes{0x03, 0x00}, 3, Bytes{}, true},
      {"raw payload cut short", Concat(Header(10), Bytes{1, 2, 3, 4}), 10, Bytes{1, 2, 3, 4}, true},
      // Only the token cut by the end of the file may differ from the content.
      {"compressed payload cut short", cutStream, 400,
       Bytes(words.begin(), words.begin() + 100), false},
      // A literal 41, then a match cut after its position: the missing bits are zero, so it
      // copies 14 bytes, and then the zeros read as an end marker.
      {"huge length over a short stream", Concat(Header(0xFFFFFFFF), Bytes{0xA0, 0x80, 0x07}),
       static_cast<uint32_t>(ExpansionLimit(3)), Bytes(15, 0x41), true},
      {"huge length and nothing else", Header(0xFFFFFFFF),
       static_cast<uint32_t>(ExpansionLimit(0)), Bytes{}, true},
  };
  for (const Case& c : cases) {
    folder.Write("damaged", c.file);
    ByteStream s;
    ASSERT_TRUE(s.Load(folder.PathOf("damaged"))) << c.name;
    EXPECT_EQ(s.Size(), c.size) << c.name;
    EXPECT_EQ(s.Position(), 0u) << c.name;
    const Bytes content = Content(s);
    ASSERT_GE(content.size(), c.leading.size()) << c.name;
    EXPECT_TRUE(std::equal(c.leading.begin(), c.leading.end(), content.begin())) << c.name;
    if (c.restZero) {
      EXPECT_TRUE(std::all_of(content.begin() + static_cast<ptrdiff_t>(c.leading.size()),
                              content.end(), [](uint8_t b) { return b == 0; }))
          << c.name;
    }
  }
}

// A length a big payload could really hold is allocated in full; expanding to it takes no
// longer than the payload allows.
TEST_F(ByteStreamFiles, HugeLengthOverALongStreamStopsAtItsEndMarker) {
  const Bytes content = Pattern(5000, 4);
  ByteStream writer;
  ASSERT_TRUE(writer.Append(content.data(), 5000));
  ASSERT_TRUE(writer.Save(folder.PathOf("file")));
  Bytes file = folder.Read("file");
  const Bytes edited = Concat(Header(0xFFFFFFFF), Bytes(file.begin() + 4, file.end()));
  folder.Write("edited", edited);
  ByteStream s;
  ASSERT_TRUE(s.Load(folder.PathOf("edited")));
  EXPECT_EQ(s.Size(), ExpansionLimit(edited.size() - 4));
  const Bytes loaded = Content(s);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), loaded.begin()));
  EXPECT_TRUE(std::all_of(loaded.begin() + 5000, loaded.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace zintaro
