// The keyboard of the desktop as the phone's keypad: which key gives which virtual-key code.
#include "platform/desktop/desktop_keys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <string_view>

#include "shell/key_table.h"

namespace zintaro::platform {
namespace {

// Ties physical keys to the virtual-key codes the game hears, in one constant table that is read
// in both directions. VirtualKeyOfScancode goes from a pressed key to its code, while KeyMapText
// goes from each code back to the labels of its keys, so a new row reaches the game and the help
// text together. CharacterOfKey stands apart from the table: it works from SDL's key code, which
// follows the keyboard layout, and yields text instead of a game key. Nothing here changes state,
// so the functions can be called in any order.
constexpr DesktopKey kKeys[] = {
    {SDL_SCANCODE_LEFT, false, 0x25, "Left arrow"},
    {SDL_SCANCODE_RIGHT, false, 0x27, "Right arrow"},
    {SDL_SCANCODE_UP, false, 0x26, "Up arrow"},
    {SDL_SCANCODE_DOWN, false, 0x28, "Down arrow"},
    {SDL_SCANCODE_1, false, 0x31, "1"},
    {SDL_SCANCODE_KP_1, false, 0x31, "keypad 1"},
    {SDL_SCANCODE_2, false, 0x32, "2"},
    {SDL_SCANCODE_KP_2, false, 0x32, "keypad 2"},
    {SDL_SCANCODE_3, false, 0x33, "3"},
    {SDL_SCANCODE_KP_3, false, 0x33, "keypad 3"},
    {SDL_SCANCODE_4, false, 0x34, "4"},
    {SDL_SCANCODE_KP_4, false, 0x34, "keypad 4"},
    {SDL_SCANCODE_5, false, 0x35, "5"},
    {SDL_SCANCODE_KP_5, false, 0x35, "keypad 5"},
    {SDL_SCANCODE_6, false, 0x36, "6"},
    {SDL_SCANCODE_KP_6, false, 0x36, "keypad 6"},
    {SDL_SCANCODE_7, false, 0x37, "7"},
    {SDL_SCANCODE_KP_7, false, 0x37, "keypad 7"},
    {SDL_SCANCODE_8, false, 0x38, "8"},
    {SDL_SCANCODE_KP_8, false, 0x38, "keypad 8"},
    {SDL_SCANCODE_9, false, 0x39, "9"},
    {SDL_SCANCODE_KP_9, false, 0x39, "keypad 9"},
    {SDL_SCANCODE_0, false, 0x30, "0"},
    {SDL_SCANCODE_KP_0, false, 0x30, "keypad 0"},
    {SDL_SCANCODE_F1, false, 0x70, "F1"},
    {SDL_SCANCODE_F2, false, 0x71, "F2"},
    {SDL_SCANCODE_RETURN, false, 0x0D, "Enter"},
    {SDL_SCANCODE_KP_ENTER, false, 0x0D, "keypad Enter"},
    {SDL_SCANCODE_SPACE, false, 0x0D, "Space"},
    {SDL_SCANCODE_ESCAPE, false, kEscapeVirtualKey, "Escape"},
    {SDL_SCANCODE_BACKSPACE, false, 0x1B, "Backspace"},
    {SDL_SCANCODE_KP_MULTIPLY, false, 0xC0, "keypad *"},
    {SDL_SCANCODE_GRAVE, false, 0xC0, "the key left of 1"},
    {SDL_SCANCODE_KP_DIVIDE, false, 0xDE, "keypad /"},
    {SDL_SCANCODE_APOSTROPHE, false, 0xDE, "'"},
    {SDL_SCANCODE_F6, false, 0x75, "F6"},
    {SDL_SCANCODE_F7, false, 0x76, "F7"},
    {SDL_SCANCODE_F3, false, 0x72, "F3"},
    {SDL_SCANCODE_F4, false, 0x73, "F4"},
    // The phone's last eight function keys have no key of their own on a desktop keyboard.
    {SDL_SCANCODE_F3, true, 0xC2, "Shift+F3"},
    {SDL_SCANCODE_F4, true, 0xC3, "Shift+F4"},
    {SDL_SCANCODE_F5, true, 0xC4, "Shift+F5"},
    {SDL_SCANCODE_F6, true, 0xC5, "Shift+F6"},
    {SDL_SCANCODE_F7, true, 0xC6, "Shift+F7"},
    {SDL_SCANCODE_F8, true, 0xC7, "Shift+F8"},
    {SDL_SCANCODE_F9, true, 0xC8, "Shift+F9"},
    {SDL_SCANCODE_F10, true, 0xC9, "Shift+F10"},
};

}  // namespace

// The span looks straight into the table, which lives as long as the program, so a caller may keep
// it.
std::span<const DesktopKey> DesktopKeys() { return kKeys; }

// F3 gives 0x72 and Shift+F3 gives 0xC2, each from its own row. Shift+Left has no row and falls
// back to 0x25. F5 has only a Shift row, so F5 alone gives 0.
uint32_t VirtualKeyOfScancode(int32_t scancode, bool shift) {
  // A Shift+key without a meaning of its own counts as the key alone.
  uint32_t plain = 0;
  for (const auto& key : kKeys) {
    if (key.scancode != scancode) continue;
    if (key.shift == shift) return key.virtualKey;
    // Only remembered, not returned: the Shift row may stand further down, as it does for F3. The
    // reverse never falls back, so a Shift row is not used for a key pressed alone.
    if (!key.shift) plain = key.virtualKey;
  }
  return plain;
}

char CharacterOfKey(int32_t keycode, uint16_t modifiers) {
  // With Ctrl, Alt or the system key held a key is a command, not text.
  if ((modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return 0;
  // SDL's letter codes are those of the small letters, with or without Shift, so the result is a
  // capital either way: SDLK_c lies 2 past SDLK_a and gives 'C'.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<char>('A' + (keycode - SDLK_a));
  // The number pad's digits have key codes of their own outside this range and so type nothing.
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<char>('0' + (keycode - SDLK_0));
  if (keycode == SDLK_SPACE) return ' ';
  return 0;
}

std::string KeyMapText() {
  std::string text = "Keys (keyboard; game controller):\n";
  // Collects the labels in table order, then the controller buttons with the same code. For 0xC0
  // the keyboard part reads "keypad *, the key left of 1".
  const auto keysGiving = [](uint32_t virtualKey) {
    std::string keys;
    for (const auto& key : kKeys) {
      if (key.virtualKey != virtualKey) continue;
      keys += keys.empty() ? "" : ", ";
      keys += key.label;
    }
    for (const PadButton& button : PadButtons())
      if (button.virtualKey == virtualKey) keys += "; pad " + std::string(button.name);
    return keys;
  };
  // Counts on the key codes running without a gap from 1 to F10; a code added after F10 would be
  // missing from the help.
  for (int code = 1; code <= static_cast<int>(KeyCode::F10); ++code) {
    std::string line = "  " + std::string(KeyName(static_cast<KeyCode>(code)));
    // Pads the name to a column of 14 characters, two of them the indent. A name longer than 12
    // would be cut.
    line.resize(14, ' ');
    text += line + keysGiving(VirtualKeyOf(static_cast<KeyCode>(code))) + "\n";
  }
  // Written by hand because the table does not hold window keys, stick or mouse; a change to those
  // must be repeated here. The line on F5 holds only while F5 has no row without Shift.
  text +=
      "  Escape        Back; DONE on the options, help and online scores screens and on the\n"
      "                highscores unless a name is being typed\n"
      "  pad start     Back in the game (the pause menu), Action elsewhere\n"
      "  left stick    as the pad's arrows; held arrows repeat as held keys do\n"
      "  mouse         the pointer moves the cursor and selects menu rows; a click takes\n"
      "                the group or the row, or presses the soft key it is on; right click Back\n"
      "  letters, digits, space  type a new highscore's name\n"
      "  F11, Alt+Enter  full screen on and off\n"
      "  F5 gives no key; closing the window saves a game in play and ends.\n";
  return text;
}

}  // namespace zintaro::platform
