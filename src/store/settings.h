// The player's options and their file "settings.dat".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/key_code.h"

namespace zintaro {

// The 13 bytes of the file, in file order. Values are kept as read: the options screen and the
// game screen bring a starting difficulty outside 1 to 9 back into range where they use it.
struct Settings {
  static constexpr size_t kFileSize = 13;

  uint8_t sound = 0;                  // non-zero: sounds on
  uint8_t startingDifficulty = 1;     // difficulty of a new game
  std::array<uint8_t, 2> reserved{};  // carried from file to file, read by nobody
  // Stored and loaded only; every screen's keys are fixed.
  std::array<KeyCode, 9> keyTable{KeyCode::Up,    KeyCode::Down,     KeyCode::Left,
                                  KeyCode::Right, KeyCode::Action,   KeyCode::Back,
                                  KeyCode::Star,  KeyCode::LeftMenu, KeyCode::RightMenu};

  // Reads `path`; a missing file changes nothing, a short one only the bytes it holds.
  void Load(const std::string& path);
  // Writes `path`; false when it could not be written (the old file then stays).
  bool Save(const std::string& path) const;

  std::array<uint8_t, kFileSize> ToBytes() const;
  void FromBytes(const uint8_t* bytes, size_t size);
};

}  // namespace zintaro
