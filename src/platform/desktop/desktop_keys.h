// The keyboard of the desktop as the phone's keypad: which key gives which virtual-key code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zintaro::platform {

struct DesktopKey {
  int32_t scancode;  // the physical key, whatever the keyboard layout prints on it
  bool shift;        // only with a Shift key held
  uint32_t virtualKey;
  const char* label;
};

// Every key the game hears, in the order the key map lists them.
std::span<const DesktopKey> DesktopKeys();
// The virtual-key code of a physical key, or 0 when it gives none.
uint32_t VirtualKeyOfScancode(int32_t scancode, bool shift);
// The character a key types for the game (capital letters, digits, space), from SDL's key code
// and modifiers; 0 for any other key and for keys held with Ctrl, Alt or the system key.
char CharacterOfKey(int32_t keycode, uint16_t modifiers);
// The key map for --help: one line per game key with the desktop keys that give it, then the
// keys of the window itself.
std::string KeyMapText();

}  // namespace zintaro::platform
