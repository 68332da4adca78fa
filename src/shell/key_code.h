// The game's logical key numbers, named after the keys of the phone's keypad.
#pragma once

#include <cstdint>

namespace zintaro {

enum class KeyCode : uint8_t {
  None = 0,
  Left = 1,
  Right = 2,
  Up = 3,
  Down = 4,
  Key1 = 5,
  Key2 = 6,
  Key3 = 7,
  Key4 = 8,
  Key5 = 9,
  Key6 = 10,
  Key7 = 11,
  Key8 = 12,
  Key9 = 13,
  Key0 = 14,
  LeftMenu = 15,
  RightMenu = 16,
  Action = 17,
  Back = 18,
  Star = 19,
  Hash = 20,
  VolUp = 21,
  VolDwn = 22,
  F1 = 23,
  F2 = 24,
  F3 = 25,
  F4 = 26,
  F5 = 27,
  F6 = 28,
  F7 = 29,
  F8 = 30,
  F9 = 31,
  F10 = 32,
  // Takes back the last removal, when the player has switched undo on; the phone had no such key.
  Undo = 33,
};

}  // namespace zintaro
