// The keyboard as the phone's keypad: which physical key gives which virtual-key code.
//
// One map serves the desktop, which names a physical key by its USB usage (SDL's scancode), and
// the browser, which names it by the key event's code ("ArrowLeft", "Numpad1").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zintaro::platform {

struct KeyboardKey {
  uint16_t usage;    // the physical key as a USB keyboard usage, whatever the layout prints on it
  const char* code;  // the same key as a browser's KeyboardEvent.code names it
  bool shift;        // only with a Shift key held
  uint32_t virtualKey;
  const char* label;
  bool control = false;  // only with a Ctrl key held
};

// Every key the game hears, in the order the key map lists them.
std::span<const KeyboardKey> KeyboardKeys();
// The virtual-key code of a physical key, or 0 when it gives none; by usage or by code.
uint32_t VirtualKeyOfUsage(int32_t usage, bool shift, bool control = false);
uint32_t VirtualKeyOfCode(std::string_view code, bool shift, bool control = false);
// The key map for --help: one line per game key with the keyboard keys that give it, then the
// keys of the window itself.
std::string KeyMapText();

}  // namespace zintaro::platform
