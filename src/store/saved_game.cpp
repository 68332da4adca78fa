// Writing and checking "save.dat".
#include "store/saved_game.h"

#include <cstdio>
#include <utility>

#include "game/levels.h"
#include "store/file_replace.h"
#include "support/file_handle.h"
#include "support/little_endian.h"

namespace zintaro {
namespace {

constexpr size_t kHeaderSize = 18;
constexpr size_t kCellSize = 7;
// Cursor column and row, the inset and the level score, before the cells of one removal.
constexpr size_t kStateHeaderSize = 7;
constexpr size_t kLargestSave =
    kHeaderSize + kCellSize * Board::maxCells +
    UndoHistory::kMostSteps * (kStateHeaderSize + kCellSize * Board::maxCells);
constexpr int8_t kLastPhase = 4;
constexpr uint8_t kMarker = 0x01;

// Whether the blocks move as the stage of the removal in `phase` leaves them. From the selection
// to the check the links are clear, so that no group can be chosen while blocks move; nothing
// slides before the closing stage and nothing falls in it; the shrunk blocks are gone once the
// shrink is over; at rest nothing moves at all. A board that moved otherwise would be played on
// into a state that no save can hold, and the game saved from it could not be resumed.
bool MovesAsItsPhase(const Board& board, int8_t phase) {
  for (const Cell& cell : board.cells) {
    if (phase != 0 && cell.links != 0) return false;
    if (!cell.IsBlock()) continue;
    const bool falling = cell.Is(Cell::Falling);
    const bool sliding = cell.Is(Cell::Sliding);
    const bool shrinking = cell.Is(Cell::Marked);
    switch (phase) {
      case 1:
        // The blocks above the group wait for the shrink to end before they fall.
        if (sliding || (falling && cell.fallCounter != 1)) return false;
        break;
      case 2:
        if (sliding || shrinking) return false;
        break;
      case 3:
        if (falling || shrinking) return false;
        break;
      default:
        if (falling || sliding || shrinking) return false;
        break;
    }
  }
  return true;
}

void AppendCells(std::vector<uint8_t>& out, const std::vector<Cell>& cells) {
  for (const Cell& cell : cells) {
    out.insert(out.end(), {cell.links, cell.state, cell.colour, cell.fallCounter, cell.slideCounter,
                           cell.x, cell.y});
  }
}

const uint8_t* ReadCells(const uint8_t* at, std::vector<Cell>& cells) {
  for (Cell& cell : cells) {
    cell = Cell{at[0], at[1], at[2], at[3], at[4], at[5], at[6]};
    at += kCellSize;
  }
  return at;
}

// Whether a board taken back to `state` could be played on: at rest, as consistent as a loaded
// board, with the links its blocks give.
bool RestingState(const Board& board, const BoardState& state) {
  Board restored = board;
  if (!RestoreState(restored, state)) return false;
  if (!restored.IsConsistent() || !MovesAsItsPhase(restored, 0)) return false;
  int32_t remaining = 0;
  Board linked = restored;
  linked.ComputeLinks(remaining);
  return linked.cells == restored.cells;
}

// The removals after the save proper, into `history`; nothing when any of them is damaged.
void DecodeHistory(const uint8_t* at, size_t size, const Board& board, UndoHistory& history) {
  history.Clear();
  const size_t stateSize = kStateHeaderSize + kCellSize * board.cells.size();
  if (size % stateSize != 0 || size / stateSize > UndoHistory::kMostSteps) return;
  UndoHistory read;
  for (size_t left = size; left > 0; left -= stateSize) {
    BoardState state;
    state.cursorColumn = static_cast<int8_t>(at[0]);
    state.cursorRow = static_cast<int8_t>(at[1]);
    state.step = at[2];
    state.levelScore = static_cast<int32_t>(ReadLittleEndian32(at + 3));
    state.cells.resize(board.cells.size());
    at = ReadCells(at + kStateHeaderSize, state.cells);
    if (!RestingState(board, state)) return;
    read.Push(std::move(state));
  }
  history = std::move(read);
}

}  // namespace

size_t SavedGameSize(uint8_t columns, uint8_t rows) {
  return kHeaderSize + kCellSize * columns * rows;
}

std::vector<uint8_t> EncodeSavedGame(const GameProgress& progress, const Board& board,
                                     const UndoHistory* history) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + kCellSize * board.cells.size());
  out.push_back(progress.levelIndex);
  out.push_back(progress.difficulty);
  out.push_back(progress.reserved);
  AppendLittleEndian(out, static_cast<uint32_t>(progress.totalScore), 4);
  out.push_back(static_cast<uint8_t>(progress.phase));
  out.push_back(board.columns);
  out.push_back(board.rows);
  out.push_back(static_cast<uint8_t>(board.cursorColumn));
  out.push_back(static_cast<uint8_t>(board.cursorRow));
  out.push_back(board.step);
  out.push_back(board.colours);
  AppendLittleEndian(out, static_cast<uint32_t>(board.levelScore), 4);
  AppendCells(out, board.cells);
  if (history == nullptr) return out;
  for (const BoardState& state : history->States()) {
    if (state.cells.size() != board.cells.size()) continue;
    out.push_back(static_cast<uint8_t>(state.cursorColumn));
    out.push_back(static_cast<uint8_t>(state.cursorRow));
    out.push_back(state.step);
    AppendLittleEndian(out, static_cast<uint32_t>(state.levelScore), 4);
    AppendCells(out, state.cells);
  }
  return out;
}

bool DecodeSavedGame(const uint8_t* bytes, size_t size, GameProgress& progress, Board& board,
                     UndoHistory* history) {
  if (size < kHeaderSize) return false;
  GameProgress read;
  read.levelIndex = bytes[0];
  read.difficulty = bytes[1];
  read.reserved = bytes[2];
  read.totalScore = static_cast<int32_t>(ReadLittleEndian32(bytes + 3));
  read.phase = static_cast<int8_t>(bytes[7]);
  if (BlockSizeFor(read.difficulty) == 0) return false;
  if (read.levelIndex < 1 || read.levelIndex >= LevelLimit(read.difficulty)) return false;
  if (read.phase < 0 || read.phase > kLastPhase) return false;

  Board loaded;
  if (!loaded.Setup(BlockSizeFor(read.difficulty))) return false;
  if (bytes[8] != loaded.columns || bytes[9] != loaded.rows) return false;
  if (size < SavedGameSize(loaded.columns, loaded.rows)) return false;
  loaded.cursorColumn = static_cast<int8_t>(bytes[10]);
  loaded.cursorRow = static_cast<int8_t>(bytes[11]);
  loaded.step = bytes[12];
  loaded.colours = bytes[13];
  loaded.levelScore = static_cast<int32_t>(ReadLittleEndian32(bytes + 14));
  ReadCells(bytes + kHeaderSize, loaded.cells);
  if (!loaded.IsConsistent()) return false;
  // A removal shrinks the blocks from an inset of 1 up to the block size, then moves on to the
  // fall; any other inset would leave the marked blocks on the board for hundreds of frames.
  if (read.phase == 1 && (loaded.step < 1 || loaded.step > loaded.blockSize)) return false;
  if (!MovesAsItsPhase(loaded, read.phase)) return false;

  if (history != nullptr) {
    const size_t saveSize = SavedGameSize(loaded.columns, loaded.rows);
    DecodeHistory(bytes + saveSize, size - saveSize, loaded, *history);
  }
  progress = read;
  board = std::move(loaded);
  return true;
}

bool SaveGame(const std::string& path, const GameProgress& progress, const Board& board,
              const UndoHistory* history) {
  if (board.cells.empty() || board.cells.size() != static_cast<size_t>(board.columns) * board.rows)
    return false;
  const std::vector<uint8_t> bytes = EncodeSavedGame(progress, board, history);
  return ReplaceFile(path, bytes.data(), bytes.size());
}

bool LoadGame(const std::string& path, GameProgress& progress, Board& board,
              UndoHistory* history) {
  std::vector<uint8_t> bytes;
  const size_t most = history != nullptr ? kLargestSave : kHeaderSize + kCellSize * Board::maxCells;
  if (!ReadFilePrefix(path, most, bytes)) return false;
  return DecodeSavedGame(bytes.data(), bytes.size(), progress, board, history);
}

bool ReadSavedGameFile(const std::string& path, std::vector<uint8_t>& bytes) {
  return ReadFilePrefix(path, kLargestSave, bytes);
}

bool MarkNoSavedGame(const std::string& path) { return ReplaceFile(path, &kMarker, 1); }

bool SavedGamePresent(const std::string& path) {
  // Append mode opens an existing file without cutting it and creates a missing one.
  const FileHandle file = OpenFile(path, "ab");
  if (!file) return false;
  long size = -1;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
  return size > 2;
}

}  // namespace zintaro
