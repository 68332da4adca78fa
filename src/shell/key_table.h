// The one table between the device's virtual-key codes, the game's key codes and the keys' names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/key_code.h"

namespace zintaro {

// Keys of a desktop that the phone lacks. They have no key code of their own: each stands for
// the key the current screen gives it (Escape leaves the screens that Back does not leave).
inline constexpr uint32_t kEscapeVirtualKey = 0x1001;  // the keyboard's Escape
inline constexpr uint32_t kStartVirtualKey = 0x1002;   // a game controller's Start button

// The key code of a virtual-key code, or KeyCode::None for a code the game has no key for.
KeyCode TranslateKey(uint32_t virtualKey);
// The virtual-key code that gives `code`; 0 for KeyCode::None or a value outside the table.
uint32_t VirtualKeyOf(KeyCode code);
// The key's label: "Left", "1", "Left Menu", "*", "VolUp", "F10", "Undo"; "..." for no key.
std::string_view KeyName(KeyCode code);
// The key with that label; KeyCode::None when no key has it.
KeyCode KeyFromName(std::string_view name);

// The virtual-key code that the desktop keyboard's key for `c` gives besides the character:
// a digit's keypad key, Action for the space bar, none (0) for a letter.
uint32_t VirtualKeyOfCharacter(char c);

// A game controller's button, by the name SDL gives it ("a", "start", "dpup"), as the virtual-key
// code it stands for; 0 for a button the game does not use.
uint32_t VirtualKeyOfPadButton(std::string_view name);
// The buttons the game uses, with the virtual-key codes they give, in the key map's order.
struct PadButton {
  std::string_view name;
  uint32_t virtualKey;
};
std::span<const PadButton> PadButtons();

}  // namespace zintaro
