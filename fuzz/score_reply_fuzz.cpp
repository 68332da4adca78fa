// Fuzz target: the score server's reply.
//
// Whatever it sends, the entries read have names the game can show and send back (one line of
// at most 15 characters, no white space) and no score below zero, and the table keeps ten
// entries best first, loses none of its own to anything lower, and leaves the name last
// entered and the new entry's index alone.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "net/score_client.h"
#include "store/highscore_table.h"

using zintaro::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  const std::string_view reply(reinterpret_cast<const char*>(data), size);

  const std::vector<HighscoreEntry> read = ReplyEntries(reply);
  Require(read.size() <= HighscoreTable::kEntryCount, "a reply gives ten entries at most");
  for (const HighscoreEntry& entry : read) {
    Require(entry.score >= 0, "no entry from the reply scores below zero");
    const auto end = std::find(entry.name.begin(), entry.name.end(), '\0');
    Require(end != entry.name.end() && end - entry.name.begin() <= 15,
            "a name holds at most 15 characters");
    Require(std::none_of(entry.name.begin(), end,
                         [](char c) { return static_cast<unsigned char>(c) <= ' '; }),
            "a name from the reply has no white space or control characters");
  }

  // Scores spread over the range the reply's can take, so that they mix.
  HighscoreTable table;
  for (int i = 0; i < HighscoreTable::kEntryCount; ++i) {
    CopyHighscoreName(table.entries[static_cast<size_t>(i)].name, "OWN" + std::to_string(i));
    table.entries[static_cast<size_t>(i)].score = 1000 - 100 * i;
  }
  table.SetName(0, "LAST");
  table.newEntryIndex = 2;
  const HighscoreTable before = table;

  ParseReply(reply, table);

  Require(table.lastName == before.lastName, "the reply leaves the last name alone");
  Require(table.newEntryIndex == 2, "reading the reply leaves the new entry's index alone");
  for (int i = 1; i < HighscoreTable::kEntryCount; ++i)
    Require(table.entries[static_cast<size_t>(i - 1)].score >=
                table.entries[static_cast<size_t>(i)].score,
            "the table stays best first");
  const int32_t lowest = table.entries.back().score;
  for (const HighscoreEntry& own : before.entries) {
    const bool kept = std::any_of(table.entries.begin(), table.entries.end(),
                                  [&](const HighscoreEntry& entry) {
                                    return entry.score == own.score && entry.name == own.name;
                                  });
    Require(kept || own.score <= lowest, "an entry of the table gives way only to better ones");
  }
  return 0;
}
