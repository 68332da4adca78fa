// Fuzz target: "highscores.dat".
//
// Whatever the file holds, every name comes out as one line of at most 15 characters, the
// scores are the file's, the bytes a short file lacks keep what the table held, and loading
// from the file, reading the bytes and saving and loading again all agree.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "store/highscore_table.h"

using zintaro::fuzz::Require;

namespace zintaro {
namespace {

constexpr size_t kNameSize = sizeof(HighscoreName);
constexpr size_t kEntrySize = kNameSize + 4;

// A name that the game would show: terminated within its field, no control characters.
void CheckName(const HighscoreName& name, const uint8_t* image) {
  const auto end = std::find(name.begin(), name.end(), '\0');
  Require(end != name.end() && end - name.begin() <= 15, "a name holds at most 15 characters");
  Require(
      std::none_of(name.begin(), end, [](char c) { return static_cast<unsigned char>(c) < 32; }),
      "a name is one line of text");
  Require(std::equal(name.begin(), end, reinterpret_cast<const char*>(image)),
          "a name's characters are the file's");
}

bool SameTable(const HighscoreTable& a, const HighscoreTable& b) {
  return a.ToBytes() == b.ToBytes() && a.newEntryIndex == b.newEntryIndex;
}

}  // namespace
}  // namespace zintaro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  HighscoreTable before;
  before.SetName(3, "EARLIER");
  before.entries[0].score = 900;
  before.newEntryIndex = 4;

  // The file laid over what the table held: that is what every field must now show.
  std::array<uint8_t, HighscoreTable::kFileSize> image = before.ToBytes();
  std::copy_n(data, std::min(size, image.size()), image.begin());

  HighscoreTable table = before;
  table.FromBytes(data, size);
  Require(table.newEntryIndex == 4, "the new entry's index is never read from the file");
  CheckName(table.lastName, image.data());
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const uint8_t* at = image.data() + kNameSize + kEntrySize * i;
    CheckName(table.entries[i].name, at);
    int32_t score;
    std::memcpy(&score, at + kNameSize, sizeof score);  // the file is little-endian, as we are
    Require(table.entries[i].score == score, "a score is the file's");
  }

  HighscoreTable again = table;
  again.FromBytes(table.ToBytes().data(), HighscoreTable::kFileSize);
  Require(SameTable(again, table), "a table read from its own bytes is the same table");

  HighscoreTable loaded = before;
  loaded.Load(fuzz::WriteInput("highscores.dat", data, size));
  Require(SameTable(loaded, table), "loading the file reads the same as its bytes");

  const std::string path = fuzz::WriteInput("saved.dat", nullptr, 0);
  Require(table.Save(path), "the table can be saved");
  HighscoreTable reloaded;
  reloaded.newEntryIndex = 4;
  reloaded.Load(path);
  Require(SameTable(reloaded, table), "a saved table loads as it was");

  // A new score goes in above the first one it equals or beats, wherever the file put the others.
  const int32_t score = table.entries[size % HighscoreTable::kEntryCount].score;
  const int32_t index = table.Insert(score);
  Require(index >= -1 && index < HighscoreTable::kEntryCount, "a new score gets a place or none");
  if (index >= 0) Require(table.entries[static_cast<size_t>(index)].score == score, "in its place");
  return 0;
}
