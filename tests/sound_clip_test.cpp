// Tests of loading sound clips: the chunk walk over RIFF/WAVE files, whole and damaged.
#include "audio/sound_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_files.h"

namespace zintaro {
namespace {

using Bytes = std::vector<uint8_t>;

// Adds the characters alone, with neither a length nor a closing zero, as the four-letter ids of a
// RIFF file need.
void Append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Writes the lowest byte first, the byte order of RIFF. For example 1000, which is 0x3E8, becomes
// E8 03 00 00.
void AppendU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A chunk with its header; `declared` overrides the size written into the header.
Bytes Chunk(const std::string& id, const Bytes& body, int64_t declared = -1) {
  Bytes out;
  Append(out, id);
  // The parameter is 64 bits wide so that -1 can mean "use the real size" while 0xFFFFFFFF stays a
  // positive number that can be declared. No pad byte is added after an odd body; a test that
  // wants one appends it itself.
  AppendU32(out,
            declared < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declared));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Puts the 12-byte file header before the chunks, so an empty list gives the shortest input that
// still loads.
Bytes Wave(const std::vector<Bytes>& chunks) {
  Bytes out;
  Append(out, "RIFF");
  AppendU32(out, 0);  // the RIFF size is not trusted, so it need not be right
  Append(out, "WAVE");
  for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

Bytes Fill(size_t count, uint8_t value) { return Bytes(count, value); }

Bytes Samples(const SoundClip& clip) {
  return Bytes(clip.Samples(), clip.Samples() + clip.Length());
}

TEST(SoundClipLoad, WalksTheChunks) {
  const Bytes samples = {10, 20, 30, 40, 50};
  // This chunk takes 8 + 3 + 1 = 12 bytes with its pad. The pad is the letter d, so a walk that
  // forgot it would read the next id as "ddat" and miss the samples.
  Bytes oddChunk = Chunk("LIST", Fill(3, 0xEE));
  oddChunk.push_back(0x64);  // pad byte, which must not be read as the start of a chunk
  Bytes hugeFirst = Wave({Chunk("data", samples)});
  // With its pad byte this size would come to 2^32, which is 0 in 32 bits. A walk that added it up
  // that way could step back or stand still instead of ending.
  Bytes tail = Chunk("junk", Fill(2, 1), 0xFFFFFFFF);
  hugeFirst.insert(hugeFirst.end(), tail.begin(), tail.end());
  Bytes trailing = Wave({Chunk("data", samples)});
  trailing.insert(trailing.end(), {'d', 'a', 't', 'a', 1, 0, 0});  // under 8 bytes: not a chunk

  struct Case {
    const char* name;
    Bytes file;
    Bytes expected;
  };
  const Case cases[] = {
      {"fmt, other, data",
       Wave({Chunk("fmt ", Fill(16, 1)), Chunk("fact", Fill(4, 2)), Chunk("data", samples)}),
       samples},
      {"odd chunk then its pad byte", Wave({oddChunk, Chunk("data", samples)}), samples},
      {"odd data chunk last", Wave({Chunk("data", {7, 8, 9})}), {7, 8, 9}},
      {"no data chunk", Wave({Chunk("fmt ", Fill(16, 1))}), {}},
      {"nothing after the header", Wave({}), {}},
      {"data longer than the file", Wave({Chunk("data", samples, 1000)}), samples},
      {"last data chunk wins",
       Wave({Chunk("data", {1, 2}), Chunk("data", {3, 4, 5, 6})}),
       {3, 4, 5, 6}},
      {"huge chunk size ends the walk", hugeFirst, samples},
      {"short tail ignored", trailing, samples},
  };
  for (const Case& c : cases) {
    SoundClip clip;
    // A file with a proper header counts as loaded even when no data chunk is found; the clip is
    // then just empty. A declared size of 1000 over five real bytes gives five samples.
    EXPECT_TRUE(clip.LoadFromMemory(c.file.data(), c.file.size())) << c.name;
    EXPECT_EQ(Samples(clip), c.expected) << c.name;
  }
}

TEST(SoundClipLoad, RejectsWhatIsNoWaveFile) {
  Bytes notRiff = Wave({Chunk("data", {1, 2})});
  notRiff[0] = 'X';
  Bytes notWave = Wave({Chunk("data", {1, 2})});
  notWave[11] = 'X';
  // Eleven bytes, one fewer than the header needs. It starts correctly, so only its length can
  // make it fail.
  Bytes shortFile = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'};
  const Bytes* cases[] = {&notRiff, &notWave, &shortFile};
  for (const Bytes* file : cases) {
    SoundClip clip;
    // Samples from before the call, so that a length of 0 afterwards proves the failed load
    // emptied the clip.
    clip.Assign({1, 2, 3});
    EXPECT_FALSE(clip.LoadFromMemory(file->data(), file->size()));
    EXPECT_EQ(clip.Length(), 0u);
  }
}

TEST(SoundClipLoad, ReadsAFileAndEmptiesOnFailure) {
  const TestFolder folder;
  const std::string path = folder.PathOf("select.wav");
  Bytes samples(3000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i);
  // The format chunk is all zeros here and all ones in the table above, and both load: its fields
  // do not decide the result.
  ASSERT_TRUE(WriteFileBytes(path, Wave({Chunk("fmt ", Fill(16, 0)), Chunk("data", samples)})));

  SoundClip clip;
  ASSERT_TRUE(clip.Load(path));
  EXPECT_EQ(Samples(clip), samples);

  // The clip still holds 3000 samples at this point, so the check below sees them removed and not
  // merely absent.
  EXPECT_FALSE(clip.Load(folder.PathOf("missing.wav")));
  EXPECT_EQ(clip.Length(), 0u);
}

}  // namespace
}  // namespace zintaro
