// Fuzz target: the score server's reply.
//
// Whatever it sends, the table ends with ten names the game can show and send back (one line
// of at most 15 characters, no white space), the pairs fill the table from the tenth place up
// without a gap, and the name last entered is left alone.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "net/score_client.h"
#include "store/highscore_table.h"

using zintaro::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  HighscoreTable table;
  table.SetName(0, "LAST");
  table.newEntryIndex = 2;
  // A name with a space in it is one no reply can give, so it tells an entry the reply missed.
  for (auto& entry : table.entries) CopyHighscoreName(entry.name, "NOT SET");
  const HighscoreTable before = table;

  ParseReply(std::string_view(reinterpret_cast<const char*>(data), size), table);

  Require(table.lastName == before.lastName, "the reply leaves the last name alone");
  Require(table.newEntryIndex == 2, "reading the reply leaves the new entry's index alone");
  bool reached = true;
  for (int i = HighscoreTable::kEntryCount - 1; i >= 0; --i) {
    const HighscoreEntry& entry = table.entries[static_cast<size_t>(i)];
    const auto end = std::find(entry.name.begin(), entry.name.end(), '\0');
    Require(end != entry.name.end() && end - entry.name.begin() <= 15,
            "a name holds at most 15 characters");
    const bool missed = std::string_view(entry.name.data()) == "NOT SET";
    if (missed) {
      // The score of the first pair without its name is taken, as "%i %s" would.
      Require(reached || entry.score == before.entries[static_cast<size_t>(i)].score,
              "an entry the reply did not reach keeps its score");
    } else {
      Require(reached, "the pairs fill the table from the tenth place up");
      Require(std::none_of(entry.name.begin(), end,
                           [](char c) { return static_cast<unsigned char>(c) <= ' '; }),
              "a name from the reply has no white space or control characters");
    }
    reached = reached && !missed;
  }
  return 0;
}
