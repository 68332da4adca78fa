// The player's aids (hints, the group preview, block symbols, undo) and their file "aids.txt".
//
// The file sits beside "settings.dat", whose 13 bytes have no room left: a few name=value lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zintaro {

struct PlayerAids {
  static constexpr const char* kFileName = "aids.txt";
  // More than the four lines ever need; a longer file is read up to here.
  static constexpr size_t kLargestFile = 4096;

  // Messages over a lost and a cleared level, RESUME dimmed without a save, the pause menu on a
  // dark band and a wider cursor on small blocks.
  bool hints = true;
  // The outline of the group under the cursor and its points in the score line.
  bool groupPreview = false;
  // A symbol of its own on the blocks of each colour.
  bool blockSymbols = false;
  // The Undo key takes back the removals of the level in play.
  bool undo = false;

  // Reads `path`; a missing file changes nothing, and so does any line that is not one of the
  // four names with "on" or "off".
  void Load(const std::string& path);
  // Writes every aid to `path`; false when it could not be written (the old file then stays).
  bool Save(const std::string& path) const;

  std::string ToText() const;
  void FromText(std::string_view text);
};

}  // namespace zintaro
