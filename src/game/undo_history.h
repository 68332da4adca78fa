// The removals of the level in play, as the board stood before each, for the Undo key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/board.h"
#include "game/cell.h"

namespace zintaro {

// All that a removal changes on the board: the cells, the cursor, the removal's inset and the
// level score. The grid, its colours and its geometry stay for the whole level.
struct BoardState {
  std::vector<Cell> cells;
  int8_t cursorColumn = 0;
  int8_t cursorRow = 0;
  uint8_t step = 0;
  int32_t levelScore = 0;

  bool operator==(const BoardState&) const = default;
};

BoardState StateOf(const Board& board);
// Puts `state` back on `board`; false, and the board untouched, when its cells do not fit the grid.
bool RestoreState(Board& board, const BoardState& state);

class UndoHistory {
 public:
  // Every removal takes two blocks or more, so no level holds more removals than this.
  static constexpr std::size_t kMostSteps = Board::maxCells / 2;

  // The board as it stood before the removal that is about to begin. Past kMostSteps the oldest
  // is forgotten.
  void Push(BoardState state);
  // Puts the board back as it stood before the last removal and forgets that removal; false,
  // with the board untouched, when there is none.
  bool TakeBack(Board& board);
  void Clear() { states.clear(); }

  bool Empty() const { return states.empty(); }
  std::size_t Size() const { return states.size(); }
  // Oldest first.
  const std::vector<BoardState>& States() const { return states; }

 private:
  std::vector<BoardState> states;
};

}  // namespace zintaro
