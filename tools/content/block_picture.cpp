// Reading and drawing block pictures.
#include "block_picture.h"

#include "paint.h"
#include "palette.h"
#include "source_text.h"

namespace zintaro::content {

namespace {

// Turns rows of letters into a flat list of colour indexes, row after row, and draws from it.
// Parse fills the list, and both ways of drawing read it through BlockAt, which alone handles
// empty cells and the picture's bounds. A letter's position here is the index stored for it, so
// this order must stay that of kBlockColours.
constexpr std::string_view kColourLetters = "rygcbmw";

}  // namespace

// Cells outside count as empty, so callers can ask for neighbours past the edge. When the result
// is false, colour is left unset.
bool BlockPicture::BlockAt(int32_t column, int32_t row, Colour& colour) const {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return false;
  const int32_t index = cells[static_cast<size_t>(row * columns + column)];
  if (index < 0) return false;
  colour = kBlockColours[static_cast<size_t>(index)];
  return true;
}

bool BlockPicture::ColumnEmpty(int32_t column) const {
  Colour colour;
  for (int32_t row = 0; row < rows; ++row)
    if (BlockAt(column, row, colour)) return false;
  return true;
}

// The first column drawn lands at x, wherever it lies in the picture: from column 3 with cells of
// 4 pixels, column 5 starts at x + 8.
void BlockPicture::Draw(Surface& surface, int32_t x, int32_t y, int32_t cellSize,
                        int32_t firstColumn, int32_t lastColumn) const {
  if (lastColumn < 0) lastColumn = columns - 1;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
      Colour colour;
      if (BlockAt(column, row, colour))
        DrawBlock(surface, x + (column - firstColumn) * cellSize, y + row * cellSize, cellSize,
                  colour);
    }
  }
}

// Each block draws only its own top and left lines, so two neighbours share one line rather than
// two. The square is filled first because the lines lie on its edge.
void BlockPicture::DrawAsBoard(Surface& surface, int32_t x, int32_t y, int32_t cellSize) const {
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      Colour colour;
      if (!BlockAt(column, row, colour)) continue;
      const int32_t left = x + column * cellSize;
      const int32_t top = y + row * cellSize;
      surface.FillRect(left, top, left + cellSize, top + cellSize, colour);
      Colour neighbour;
      // The neighbour's colour may be compared only after BlockAt has found a block there.
      if (!BlockAt(column, row - 1, neighbour) || neighbour != colour)
        surface.DrawLine(left, top, left + cellSize, top, kBlack);
      if (!BlockAt(column - 1, row, neighbour) || neighbour != colour)
        surface.DrawLine(left, top, left, top + cellSize, kBlack);
    }
  }
}

// The old picture is dropped at once, and after a mistake the rows read so far remain, so use the
// picture only when the result is true.
bool BlockPicture::Parse(std::string_view fileName, std::string_view text, std::string& error) {
  columns = rows = 0;
  cells.clear();
  for (const SourceLine& line : SplitLines(text)) {
    if (line.text.empty() || line.text[0] == ';') continue;
    if (rows == 0) columns = static_cast<int32_t>(line.text.size());
    if (static_cast<int32_t>(line.text.size()) != columns) {
      error = Where(fileName, line.number, "every row of the picture must be as long as the first");
      return false;
    }
    for (char c : line.text) {
      if (c == '.') {
        cells.push_back(-1);
        continue;
      }
      const size_t index = kColourLetters.find(c);
      if (index == std::string_view::npos) {
        error = Where(fileName, line.number, std::string("no block colour is called '") + c + "'");
        return false;
      }
      cells.push_back(static_cast<int32_t>(index));
    }
    ++rows;
  }
  if (rows == 0) {
    error = std::string(fileName) + ": the picture has no rows";
    return false;
  }
  return true;
}

}  // namespace zintaro::content
