// Fuzz target: "save.dat", loaded and played on.
//
// The removal a save was made in runs to its end within a bound, and so does a removal the
// player starts next; after every frame the board is still one the loader accepts, so saving
// and quitting at that moment loses nothing. Every removal the save holds to take back brings
// back a board at rest that plays on and saves again.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "game/board.h"
#include "game/levels.h"
#include "gfx/surface.h"
#include "store/saved_game.h"

using zintaro::fuzz::Require;

namespace zintaro {
namespace {

// No stage of a removal on any grid takes this many frames: a block falls or slides one cell in
// at most its size in frames, across at most 25 rows or 22 columns.
constexpr int kFramesPerStage = 4096;

enum Phase : int8_t { kIdle = 0, kRemoving = 1, kFalling = 2, kClosing = 3, kChecking = 4 };

// The board at this moment, saved and read back, is the same game.
void CheckResavable(const GameProgress& progress, const Board& board) {
  Require(board.IsConsistent(), "the board stays consistent while it is played");
  const std::vector<uint8_t> bytes = EncodeSavedGame(progress, board);
  GameProgress readProgress;
  Board readBoard;
  Require(DecodeSavedGame(bytes.data(), bytes.size(), readProgress, readBoard),
          "a game saved at any frame loads again");
  Require(EncodeSavedGame(readProgress, readBoard) == bytes, "a save read back is the same save");
}

// The removal sequence as the game screen runs it, one stage call a frame, from `progress.phase`
// until the board is idle again or the level is over. False when the level is over.
bool RunRemoval(GameProgress& progress, Board& board, Surface& surface) {
  const size_t cells = board.cells.size();
  int frames = 0;
  while (progress.phase != kIdle) {
    Require(++frames <= kFramesPerStage * 4, "a removal ends within a bound");
    switch (progress.phase) {
      case kRemoving:
        if (!board.ShrinkStep(surface)) progress.phase = kFalling;
        break;
      case kFalling:
        if (!board.FallStep()) progress.phase = kClosing;
        break;
      case kClosing:
        if (!board.SlideStep()) progress.phase = kChecking;
        break;
      default: {
        int32_t remaining = 0;
        const bool moves = board.ComputeLinks(remaining);
        Require(remaining >= 0 && remaining <= board.CellCount(), "the blocks left are counted");
        if (!moves) return false;
        progress.phase = kIdle;
        break;
      }
    }
    Require(board.cells.size() == cells, "the grid keeps its cells");
    CheckResavable(progress, board);
  }
  // The stages draw into the back buffer; the idle board is drawn whole.
  board.Draw(surface);
  return true;
}

// Moves the cursor to the first group, as a player would, and selects it. False with no group.
bool SelectSomeGroup(Board& board) {
  for (int32_t row = 0; row < board.rows; ++row) {
    for (int32_t column = 0; column < board.columns; ++column) {
      const Cell& cell = board.At(column, row);
      if (!cell.IsBlock() || cell.links == 0 || cell.Is(Cell::Marked)) continue;
      board.MoveCursor(column - board.cursorColumn, row - board.cursorRow);
      if (board.Select()) return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace zintaro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  GameProgress progress;
  progress.totalScore = 12345;
  Board board;
  if (!DecodeSavedGame(data, size, progress, board)) {
    Require(progress.totalScore == 12345 && board.cells.empty(), "a refused save changes nothing");
    return 0;
  }
  Require(board.blockSize == BlockSizeFor(progress.difficulty), "the grid is the difficulty's");
  Require(size >= SavedGameSize(board.columns, board.rows), "the whole board was in the file");
  CheckResavable(progress, board);

  UndoHistory history;
  GameProgress withHistory;
  Board sameBoard;
  Require(DecodeSavedGame(data, size, withHistory, sameBoard, &history),
          "the removals after a save never refuse the save");
  Require(EncodeSavedGame(withHistory, sameBoard) == EncodeSavedGame(progress, board),
          "the removals after a save leave the save as it is");
  for (const BoardState& state : history.States()) {
    Board takenBack = board;
    Require(RestoreState(takenBack, state), "a removal taken back fits the grid");
    GameProgress atRest = progress;
    atRest.phase = kIdle;
    CheckResavable(atRest, takenBack);
  }
  if (!history.Empty()) {
    const std::vector<uint8_t> again = EncodeSavedGame(progress, board, &history);
    UndoHistory readAgain;
    Require(DecodeSavedGame(again.data(), again.size(), withHistory, sameBoard, &readAgain) &&
                readAgain.States() == history.States(),
            "the removals to take back save and load again");
  }

  Surface surface(Board::screenWidth, Board::screenHeight);
  board.Draw(surface);
  if (!RunRemoval(progress, board, surface)) return 0;
  // The cursor wraps around the grid in every direction.
  board.MoveCursor(-1, -1);
  board.MoveCursor(1, 1);
  Require(board.InGrid(board.cursorColumn, board.cursorRow), "the cursor stays on the grid");
  if (SelectSomeGroup(board)) {
    board.ClearLinks();
    progress.phase = 1;
    RunRemoval(progress, board, surface);
  }
  return 0;
}
