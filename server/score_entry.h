// One row of a game's score table as the server keeps and sends it.
#pragma once

#include <cstdint>
#include <string>

namespace zintaro::server {

struct ScoreEntry {
  int32_t score = 0;
  std::string name;

  bool operator==(const ScoreEntry&) const = default;
};

// The game's table holds ten places; the reply always fills all of them.
inline constexpr int kTableSize = 10;

}  // namespace zintaro::server
