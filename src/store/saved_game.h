// The saved game "save.dat": the game in play with its board, written on leaving, read to resume.
//
// A game saved in the middle of a removal resumes there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/undo_history.h"

namespace zintaro {

// The bit of GameProgress::reserved that marks a game in which a removal was taken back. Saves
// from before there was undo hold 0 there.
inline constexpr uint8_t kAssistedGame = 0x01;

// What the game screen keeps of its own state; paused, the menu and the sounds start afresh.
struct GameProgress {
  uint8_t levelIndex = 1;  // level within its difficulty, from 1
  uint8_t difficulty = 1;  // 1 to 10
  uint8_t reserved = 0;    // kAssistedGame; the other bits are carried into the next save
  int32_t totalScore = 0;
  int8_t phase = 0;  // 0 idle, 1 removing, 2 falling, 3 closing columns, 4 checking
};

// 18 bytes of progress and board, then seven bytes a cell.
size_t SavedGameSize(uint8_t columns, uint8_t rows);

// The save, and after it the removals of the level that can still be taken back, oldest first:
// each the cursor, the inset, the level score and the cells as the board stood before it. A game
// without them is the save alone, as it always was.
std::vector<uint8_t> EncodeSavedGame(const GameProgress& progress, const Board& board,
                                     const UndoHistory* history = nullptr);
// Reads a save into `progress` and `board`. False, with both untouched, when the bytes are short
// or hold anything a save never does: a difficulty or level that does not exist, a grid other
// than the difficulty's, the cursor or a block outside the grid, a colour beyond the level's,
// blocks moving, or links set, where the stage of the removal never leaves them. The removals
// that follow go into `history` when one is given; any damage in them leaves it empty, and the
// game loads all the same.
bool DecodeSavedGame(const uint8_t* bytes, size_t size, GameProgress& progress, Board& board,
                     UndoHistory* history = nullptr);

// Writes the save to `path` as a whole; false, with an earlier save left intact, when it could
// not be written or the board has no grid.
bool SaveGame(const std::string& path, const GameProgress& progress, const Board& board,
              const UndoHistory* history = nullptr);
// True when `path` held a save that can be played on; otherwise nothing is changed.
bool LoadGame(const std::string& path, GameProgress& progress, Board& board,
              UndoHistory* history = nullptr);

// Whatever `path` holds, as far as LoadGame would read it: false when there is no such file.
bool ReadSavedGameFile(const std::string& path, std::vector<uint8_t>& bytes);

// A game left without saving leaves a file of the single byte 0x01: no save to resume.
bool MarkNoSavedGame(const std::string& path);
// Whether there is a save to resume: a file of more than 2 bytes. Creates an empty file when
// there is none, as the main menu's look at it always has.
bool SavedGamePresent(const std::string& path);

}  // namespace zintaro
