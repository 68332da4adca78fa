// The one table between the device's virtual-key codes, the game's key codes and the keys' names.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/key_code.h"

namespace zintaro {

// The key code of a virtual-key code, or KeyCode::None for a code the game has no key for.
KeyCode TranslateKey(uint32_t virtualKey);
// The virtual-key code that gives `code`; 0 for KeyCode::None or a value outside the table.
uint32_t VirtualKeyOf(KeyCode code);
// The key's label: "Left", "1", "Left Menu", "*", "VolUp", "F10", "Undo"; "..." for no key.
std::string_view KeyName(KeyCode code);
// The key with that label; KeyCode::None when no key has it.
KeyCode KeyFromName(std::string_view name);

}  // namespace zintaro
