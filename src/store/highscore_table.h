// The ten best scores with their players' names, and their file "highscores.dat".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zintaro {

// A name of at most 15 characters and its zero byte; bytes after the zero have no meaning.
using HighscoreName = std::array<char, 16>;

struct HighscoreEntry {
  HighscoreName name;
  int32_t score;
};

// Copies at most 15 characters of `text`, up to its first zero byte or control character, and a
// zero byte into `name`; the bytes after that zero keep what they held.
void CopyHighscoreName(HighscoreName& name, std::string_view text);
// The name as text: up to its zero byte, and never past its 15 characters.
std::string_view HighscoreNameText(const HighscoreName& name);

// The fields are plain so that the score exchange can fill the entries from its worker thread;
// whoever writes a name goes through CopyHighscoreName so it stays terminated.
class HighscoreTable {
 public:
  static constexpr int kEntryCount = 10;
  static constexpr size_t kFileSize = 216;
  static constexpr std::string_view kDefaultName = "AAAAAAAAAAAAAAA";

  HighscoreTable();

  // Reads the table from `path`. A missing file changes nothing; a short one overwrites only as
  // many bytes as it holds, in file order.
  void Load(const std::string& path);
  // Writes the table to `path`; false when it could not be written (the old file then stays).
  bool Save(const std::string& path) const;

  // Places `score` above every entry it equals or beats, under the default name, and gives its
  // index; -1 for a score of 0 or less or one below all ten. Leaves newEntryIndex alone.
  int32_t Insert(int32_t score);
  // Names entry `index` and remembers the name as lastName.
  void SetName(int32_t index, std::string_view name);
  // Every entry back to the default name with score 0; newEntryIndex and lastName stay.
  void Reset();
  // Keeps the best ten of the table's entries and `others` (best first), best first. An entry
  // of `others` with the name and score of one in the table is that entry, not a second one; of
  // equal scores, the table's own stay above the newcomers. lastName and newEntryIndex stay.
  void Merge(const std::vector<HighscoreEntry>& others);

  // The file's 216 bytes, and the table read back from them (a shorter block fills less).
  std::array<uint8_t, kFileSize> ToBytes() const;
  void FromBytes(const uint8_t* bytes, size_t size);

  // Whether the online exchange sends the new entry: there is one, and its game took nothing
  // back. Otherwise it fetches the server's table.
  bool SubmitPending() const { return newEntryIndex != -1 && !newEntryAssisted; }

  std::array<HighscoreEntry, kEntryCount> entries;  // best first
  int32_t newEntryIndex = -1;  // the entry awaiting its name and submission; never stored
  // The new entry's game had removals taken back: it keeps its place here but is never sent.
  bool newEntryAssisted = false;
  HighscoreName lastName{};    // all zero until a name has been given
};

}  // namespace zintaro
