// Tests of the level tables: the grid of each difficulty and the 33 numbered levels in order.
#include "game/levels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zintaro {
namespace {

TEST(LevelsTest, EachDifficultyHasItsBlockSizeAndLevelCount) {
  struct Row {
    uint8_t difficulty, blockSize, limit;
  };
  const Row rows[] = {{1, 32, 3},  {2, 28, 4},  {3, 25, 4}, {4, 20, 4}, {5, 18, 4},
                      {6, 16, 4},  {7, 14, 4},  {8, 12, 5}, {9, 10, 5}, {10, 8, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.difficulty));
    EXPECT_EQ(BlockSizeFor(row.difficulty), row.blockSize);
    EXPECT_EQ(LevelLimit(row.difficulty), row.limit);
  }
}

TEST(LevelsTest, NoDifficultyOutsideOneToTen) {
  for (const uint8_t difficulty : {uint8_t{0}, uint8_t{11}, uint8_t{255}}) {
    EXPECT_EQ(BlockSizeFor(difficulty), 0);
    EXPECT_EQ(LevelLimit(difficulty), 0);
    EXPECT_EQ(LevelNumber(difficulty, 0), 0);
    EXPECT_EQ(LevelNumber(difficulty, 1), 0);
  }
}

// Walking every difficulty from its first level to its limit shows 1 to 33 once each, and
// the entry at the limit says whether another difficulty follows.
TEST(LevelsTest, ThirtyThreeLevelsInOrderThenTheEnd) {
  std::vector<int> shown;
  for (uint8_t difficulty = kFirstDifficulty; difficulty <= kLastDifficulty; ++difficulty) {
    const uint8_t limit = LevelLimit(difficulty);
    for (uint8_t index = 1; index < limit; ++index) shown.push_back(LevelNumber(difficulty, index));
    EXPECT_EQ(LevelNumber(difficulty, limit), difficulty == kLastDifficulty ? kGameFinished : 0);
    EXPECT_EQ(LevelNumber(difficulty, static_cast<uint8_t>(limit + 1)), 0);
  }
  std::vector<int> expected;
  for (int number = 1; number <= 33; ++number) expected.push_back(number);
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace zintaro
