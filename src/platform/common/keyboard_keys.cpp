// The keyboard as the phone's keypad: which physical key gives which virtual-key code.
#include "platform/common/keyboard_keys.h"

#include <string_view>

#include "shell/key_table.h"

namespace zintaro::platform {
namespace {

// The usages are those of the USB keyboard page: the letters from 4, the digits from 30, Enter
// 40, F1 from 58, the arrows from 79, the keypad from 84.
constexpr KeyboardKey kKeys[] = {
    {80, "ArrowLeft", false, 0x25, "Left arrow"},
    {79, "ArrowRight", false, 0x27, "Right arrow"},
    {82, "ArrowUp", false, 0x26, "Up arrow"},
    {81, "ArrowDown", false, 0x28, "Down arrow"},
    {30, "Digit1", false, 0x31, "1"},
    {89, "Numpad1", false, 0x31, "keypad 1"},
    {31, "Digit2", false, 0x32, "2"},
    {90, "Numpad2", false, 0x32, "keypad 2"},
    {32, "Digit3", false, 0x33, "3"},
    {91, "Numpad3", false, 0x33, "keypad 3"},
    {33, "Digit4", false, 0x34, "4"},
    {92, "Numpad4", false, 0x34, "keypad 4"},
    {34, "Digit5", false, 0x35, "5"},
    {93, "Numpad5", false, 0x35, "keypad 5"},
    {35, "Digit6", false, 0x36, "6"},
    {94, "Numpad6", false, 0x36, "keypad 6"},
    {36, "Digit7", false, 0x37, "7"},
    {95, "Numpad7", false, 0x37, "keypad 7"},
    {37, "Digit8", false, 0x38, "8"},
    {96, "Numpad8", false, 0x38, "keypad 8"},
    {38, "Digit9", false, 0x39, "9"},
    {97, "Numpad9", false, 0x39, "keypad 9"},
    {39, "Digit0", false, 0x30, "0"},
    {98, "Numpad0", false, 0x30, "keypad 0"},
    {58, "F1", false, 0x70, "F1"},
    {59, "F2", false, 0x71, "F2"},
    {40, "Enter", false, 0x0D, "Enter"},
    {88, "NumpadEnter", false, 0x0D, "keypad Enter"},
    {44, "Space", false, 0x0D, "Space"},
    {41, "Escape", false, kEscapeVirtualKey, "Escape"},
    {42, "Backspace", false, 0x1B, "Backspace"},
    {85, "NumpadMultiply", false, 0xC0, "keypad *"},
    {53, "Backquote", false, 0xC0, "the key left of 1"},
    {84, "NumpadDivide", false, 0xDE, "keypad /"},
    {52, "Quote", false, 0xDE, "'"},
    {63, "F6", false, 0x75, "F6"},
    {64, "F7", false, 0x76, "F7"},
    {60, "F3", false, 0x72, "F3"},
    {61, "F4", false, 0x73, "F4"},
    // The phone's last eight function keys have no key of their own on a desktop keyboard.
    {60, "F3", true, 0xC2, "Shift+F3"},
    {61, "F4", true, 0xC3, "Shift+F4"},
    {62, "F5", true, 0xC4, "Shift+F5"},
    {63, "F6", true, 0xC5, "Shift+F6"},
    {64, "F7", true, 0xC6, "Shift+F7"},
    {65, "F8", true, 0xC7, "Shift+F8"},
    {66, "F9", true, 0xC8, "Shift+F9"},
    {67, "F10", true, 0xC9, "Shift+F10"},
    {24, "KeyU", false, 0x55, "U"},
    {29, "KeyZ", false, 0x55, "Ctrl+Z", true},
};

// A Shift+key without a meaning of its own counts as the key alone. Ctrl counts only where a key
// asks for it, and is otherwise not looked at.
template <typename Matches>
uint32_t FindVirtualKey(Matches matches, bool shift, bool control) {
  // Remembers the unshifted meaning while the search goes on for an exact one. Shift+F3 first
  // meets the plain F3 row and notes 0x72, then reaches the Shift row and returns 0xC2.
  // Shift+ArrowLeft finds no Shift row and falls back to 0x25. F5 without Shift matches only a
  // Shift row, which is not noted, and gives 0.
  uint32_t plain = 0;
  for (const auto& key : kKeys) {
    if (!matches(key)) continue;
    // A Ctrl row is decided by Ctrl alone: Ctrl+Z gives 0x55 with or without Shift. Without Ctrl
    // the row is passed over before it can become the fallback, so a bare Z gives 0.
    if (key.control) {
      if (control) return key.virtualKey;
      continue;
    }
    // An exact match ends the search, so of two rows with the same key and the same Shift state
    // the first would win.
    if (key.shift == shift) return key.virtualKey;
    if (!key.shift) plain = key.virtualKey;
  }
  return plain;
}

}  // namespace

// The span looks into a constant table, so it stays valid for the whole run.
std::span<const KeyboardKey> KeyboardKeys() { return kKeys; }

// A usage that is negative or not in the table matches no row and gives 0.
uint32_t VirtualKeyOfUsage(int32_t usage, bool shift, bool control) {
  return FindVirtualKey([usage](const KeyboardKey& key) { return key.usage == usage; }, shift,
                        control);
}

// The comparison is by content and exact, capitals included: "KeyU" is found, "keyu" gives 0.
uint32_t VirtualKeyOfCode(std::string_view code, bool shift, bool control) {
  return FindVirtualKey([code](const KeyboardKey& key) { return key.code == code; }, shift,
                        control);
}

std::string KeyMapText() {
  std::string text = "Keys (keyboard; game controller):\n";
  // Collects the labels in table order, so rows sharing a code should stand in the order they are
  // to be read: 0x31 gives "1, keypad 1" and 0x0D gives "Enter, keypad Enter, Space". Pad buttons
  // with the same code follow, each after a semicolon.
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
  // Counts through the key codes from 1 and ends at Undo, so a code added after Undo would be
  // missing from the help.
  for (int code = 1; code <= static_cast<int>(KeyCode::Undo); ++code) {
    std::string line = "  " + std::string(KeyName(static_cast<KeyCode>(code)));
    // Pads the name to a fixed column: two spaces and a six-letter name make 8, and 6 more spaces
    // bring it to 14. A name longer than 12 letters would be cut. The text below is indented by
    // hand to the same column.
    line.resize(14, ' ');
    text += line + keysGiving(VirtualKeyOf(static_cast<KeyCode>(code))) + "\n";
  }
  // These lines are plain text and do not come from kKeys, so a change to what they describe has
  // to be repeated here.
  text +=
      "  Escape      Back; DONE on the options, help and online scores screens, and on\n"
      "              the highscores unless a name is being typed\n"
      "  pad start   Back in the game (the pause menu), Action elsewhere\n"
      "  left stick  the pad's arrows; held arrows repeat as held keys do\n"
      "  mouse       the pointer moves the cursor and chooses menu rows; a click takes the\n"
      "              group or the row, or presses the soft key whose plate it is on; the\n"
      "              right button is Back\n"
      "  typing      letters, digits and spaces type a new highscore's name\n"
      "  F11, Alt+Enter  full screen on and off\n"
      "  F5 gives no key; closing the window saves a game in play and ends.\n";
  return text;
}

}  // namespace zintaro::platform
