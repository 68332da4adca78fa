// Taking removals back: the board's state before each, kept for the level in play.
#include "game/undo_history.h"

#include <utility>

namespace zintaro {

// Snapshots of the board's changing fields are stacked here and put back newest first.
BoardState StateOf(const Board& board) {
  return BoardState{board.cells, board.cursorColumn, board.cursorRow, board.step,
                    board.levelScore};
}

bool RestoreState(Board& board, const BoardState& state) {
  // Only the cell counts are compared, before any write: 30 saved cells never land on a 550-cell
  // grid.
  if (state.cells.size() != board.cells.size()) return false;
  board.cells = state.cells;
  board.cursorColumn = state.cursorColumn;
  board.cursorRow = state.cursorRow;
  board.step = state.step;
  board.levelScore = state.levelScore;
  return true;
}

void UndoHistory::Push(BoardState state) {
  // With 275 states held, dropping the first makes room, shifting the rest down.
  if (states.size() >= kMostSteps) states.erase(states.begin());
  states.push_back(std::move(state));
}

bool UndoHistory::TakeBack(Board& board) {
  // A state that does not fit stays on the stack, because the pop comes only after a successful
  // restore.
  if (states.empty() || !RestoreState(board, states.back())) return false;
  states.pop_back();
  return true;
}

}  // namespace zintaro
