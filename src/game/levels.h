// The levels: each difficulty's block size, how many levels it holds, the number each shows.
#pragma once

#include <cstdint>

namespace zintaro {

inline constexpr uint8_t kFirstDifficulty = 1;
inline constexpr uint8_t kLastDifficulty = 10;
// The number shown after the last level of the last difficulty: the game is over.
inline constexpr uint8_t kGameFinished = 255;

// The side of a block at a difficulty; 0 for no such difficulty.
uint8_t BlockSizeFor(uint8_t difficulty);
// The level index at which a difficulty is done: it holds the levels 1 to LevelLimit - 1. 0 for
// no such difficulty.
uint8_t LevelLimit(uint8_t difficulty);
// The number a level shows, from 1 to 33. At the level limit: 0 for a difficulty with another
// after it, kGameFinished for the last one. 0 for any level a difficulty does not have.
uint8_t LevelNumber(uint8_t difficulty, uint8_t levelIndex);

// How many colours a level's board is dealt: two more than its level index.
uint8_t ColoursAt(uint8_t levelIndex);
// What clearing every block of a board is worth at a difficulty.
int32_t ClearBonus(uint8_t difficulty);

// The most a whole game can score: from the first difficulty on, every level's board taken as
// one group, with its colours and the clear bonus. No played game ends above it.
int32_t MostPointsInAGame();

}  // namespace zintaro
