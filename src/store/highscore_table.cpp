// The highscore table: placing scores, naming entries and the 216 bytes of "highscores.dat".
#include "store/highscore_table.h"

#include <algorithm>
#include <cstring>

#include "store/file_replace.h"
#include "support/little_endian.h"

namespace zintaro {
namespace {

constexpr size_t kNameSize = sizeof(HighscoreName);
constexpr size_t kEntrySize = kNameSize + 4;

HighscoreName DefaultName() {
  HighscoreName name{};
  CopyHighscoreName(name, HighscoreTable::kDefaultName);
  return name;
}

// A name is one line of text: it ends at its zero byte or at the first control character (a line
// feed would push the rest of the name onto the next row of the table).
bool EndsName(char c) { return static_cast<unsigned char>(c) < 32; }

// A damaged file may hold a name without its zero byte, cut to its first 15 characters, or one
// with control characters, cut before the first of them.
void Terminate(HighscoreName& name) {
  auto end = std::find_if(name.begin(), name.end() - 1, EndsName);
  *end = '\0';
}

}  // namespace

void CopyHighscoreName(HighscoreName& name, std::string_view text) {
  text = text.substr(0, std::min(text.size(), kNameSize - 1));
  const size_t length =
      static_cast<size_t>(std::find_if(text.begin(), text.end(), EndsName) - text.begin());
  std::copy_n(text.begin(), length, name.begin());
  name[length] = '\0';
}

std::string_view HighscoreNameText(const HighscoreName& name) {
  const std::string_view text(name.data(), kNameSize - 1);
  return text.substr(0, text.find('\0'));
}

HighscoreTable::HighscoreTable() { Reset(); }

void HighscoreTable::Load(const std::string& path) { LoadRecord(path, *this); }

bool HighscoreTable::Save(const std::string& path) const { return SaveRecord(path, *this); }

int32_t HighscoreTable::Insert(int32_t score) {
  if (score <= 0) return -1;
  for (int32_t i = 0; i < kEntryCount; ++i) {
    if (score >= entries[static_cast<size_t>(i)].score) {
      std::move_backward(entries.begin() + i, entries.end() - 1, entries.end());
      entries[static_cast<size_t>(i)] = HighscoreEntry{DefaultName(), score};
      return i;
    }
  }
  return -1;
}

void HighscoreTable::SetName(int32_t index, std::string_view name) {
  if (index < 0 || index >= kEntryCount) return;
  CopyHighscoreName(entries[static_cast<size_t>(index)].name, name);
  CopyHighscoreName(lastName, name);
}

void HighscoreTable::Reset() {
  for (HighscoreEntry& entry : entries) entry = HighscoreEntry{DefaultName(), 0};
}

void HighscoreTable::Merge(const std::vector<HighscoreEntry>& others) {
  const auto same = [](const HighscoreEntry& a, const HighscoreEntry& b) {
    return a.score == b.score && HighscoreNameText(a.name) == HighscoreNameText(b.name);
  };
  // Each newcomer matches at most one entry of the table, so that a player's two equal games
  // stay two entries when the other side knows of only one of them.
  std::vector<HighscoreEntry> all(entries.begin(), entries.end());
  std::vector<bool> matched(all.size(), false);
  for (const HighscoreEntry& other : others) {
    bool known = false;
    for (size_t i = 0; i < entries.size() && !known; ++i) {
      if (!matched[i] && same(entries[i], other)) matched[i] = known = true;
    }
    if (!known) all.push_back(other);
  }
  // Stable, with the table's entries first: a tie keeps the entry that was here before.
  std::stable_sort(all.begin(), all.end(), [](const HighscoreEntry& a, const HighscoreEntry& b) {
    return a.score > b.score;
  });
  std::copy_n(all.begin(), entries.size(), entries.begin());
}

std::array<uint8_t, HighscoreTable::kFileSize> HighscoreTable::ToBytes() const {
  std::array<uint8_t, kFileSize> bytes{};
  std::memcpy(bytes.data(), lastName.data(), kNameSize);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* at = bytes.data() + kNameSize + kEntrySize * i;
    std::memcpy(at, entries[i].name.data(), kNameSize);
    WriteLittleEndian(at + kNameSize, static_cast<uint32_t>(entries[i].score), 4);
  }
  return bytes;
}

void HighscoreTable::FromBytes(const uint8_t* bytes, size_t size) {
  // Laying the file over the table's own image leaves every byte the file does not reach as it
  // was, down to the single bytes of a score cut short.
  std::array<uint8_t, kFileSize> image = ToBytes();
  std::copy_n(bytes, std::min(size, kFileSize), image.begin());

  std::memcpy(lastName.data(), image.data(), kNameSize);
  Terminate(lastName);
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* at = image.data() + kNameSize + kEntrySize * i;
    std::memcpy(entries[i].name.data(), at, kNameSize);
    Terminate(entries[i].name);
    entries[i].score = static_cast<int32_t>(ReadLittleEndian32(at + kNameSize));
  }
}

}  // namespace zintaro
