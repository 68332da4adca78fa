// The level tables, indexed by difficulty.
#include "game/levels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "game/board.h"

namespace zintaro {
namespace {

// Index 0 is no difficulty.
constexpr std::array<uint8_t, kLastDifficulty + 1> kBlockSizes = {0,  32, 28, 25, 20, 18,
                                                                  16, 14, 12, 10, 8};
constexpr std::array<uint8_t, kLastDifficulty + 1> kLevelLimits = {0, 3, 4, 4, 4, 4,
                                                                   4, 4, 5, 5, 6};
// For each difficulty the number of every level index from 0 (unused) to the level limit.
constexpr size_t kLongestRow = 7;
constexpr std::array<std::array<uint8_t, kLongestRow>, kLastDifficulty + 1> kLevelNumbers = {{
    {},
    {0, 1, 2, 0},
    {0, 3, 4, 5, 0},
    {0, 6, 7, 8, 0},
    {0, 9, 10, 11, 0},
    {0, 12, 13, 14, 0},
    {0, 15, 16, 17, 0},
    {0, 18, 19, 20, 0},
    {0, 21, 22, 23, 24, 0},
    {0, 25, 26, 27, 28, 0},
    {0, 29, 30, 31, 32, 33, kGameFinished},
}};

// Clearing every block is worth this many points times the difficulty.
constexpr int32_t kClearBonusStep = 10;

}  // namespace

uint8_t BlockSizeFor(uint8_t difficulty) {
  return difficulty <= kLastDifficulty ? kBlockSizes[difficulty] : 0;
}

uint8_t LevelLimit(uint8_t difficulty) {
  return difficulty <= kLastDifficulty ? kLevelLimits[difficulty] : 0;
}

uint8_t LevelNumber(uint8_t difficulty, uint8_t levelIndex) {
  if (difficulty > kLastDifficulty || levelIndex > LevelLimit(difficulty)) return 0;
  return kLevelNumbers[difficulty][levelIndex];
}

uint8_t ColoursAt(uint8_t levelIndex) { return static_cast<uint8_t>(levelIndex + 2); }

int32_t ClearBonus(uint8_t difficulty) { return kClearBonusStep * difficulty; }

int32_t MostPointsInAGame() {
  int64_t total = 0;
  for (uint8_t difficulty = kFirstDifficulty; difficulty <= kLastDifficulty; ++difficulty) {
    const uint8_t size = BlockSizeFor(difficulty);
    const int64_t blocks = int64_t{Board::ColumnsFor(size)} * Board::RowsFor(size);
    // The board's colours clamp as the board itself clamps them when it is dealt.
    for (uint8_t level = 1; level < LevelLimit(difficulty); ++level) {
      const auto colours = std::min<size_t>(ColoursAt(level), Board::palette.size());
      total += Board::GroupPoints(blocks, static_cast<uint8_t>(colours)) + ClearBonus(difficulty);
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

}  // namespace zintaro
