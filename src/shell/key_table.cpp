// The one table between the device's virtual-key codes, the game's key codes and the keys' names.
#include "shell/key_table.h"

#include <array>

namespace zintaro {
namespace {

struct KeyRow {
  uint32_t virtualKey;
  std::string_view name;
};

// Indexed by key code. The soft keys and the volume keys come from the phone as function keys,
// which is why "F1" of the game is the device's F3.
constexpr std::array<KeyRow, 34> kKeys = {{
    {0x00, "..."},
    {0x25, "Left"},
    {0x27, "Right"},
    {0x26, "Up"},
    {0x28, "Down"},
    {0x31, "1"},
    {0x32, "2"},
    {0x33, "3"},
    {0x34, "4"},
    {0x35, "5"},
    {0x36, "6"},
    {0x37, "7"},
    {0x38, "8"},
    {0x39, "9"},
    {0x30, "0"},
    {0x70, "Left Menu"},
    {0x71, "Right Menu"},
    {0x0D, "Action"},
    {0x1B, "Back"},
    {0xC0, "*"},
    {0xDE, "#"},
    {0x75, "VolUp"},
    {0x76, "VolDwn"},
    {0x72, "F1"},
    {0x73, "F2"},
    {0xC2, "F3"},
    {0xC3, "F4"},
    {0xC4, "F5"},
    {0xC5, "F6"},
    {0xC6, "F7"},
    {0xC7, "F8"},
    {0xC8, "F9"},
    {0xC9, "F10"},
    // The code of the letter U, on a machine of the phone's family.
    {0x55, "Undo"},
}};

// The face buttons as a console's menus use them: A takes, B goes back; the two others are the
// soft keys, the right one (X) nearer to A; the small Back button takes back a removal. The left
// stick gives the direction pad's names.
constexpr PadButton kPadButtons[] = {
    {"dpleft", 0x25}, {"dpright", 0x27}, {"dpup", 0x26},  {"dpdown", 0x28},
    {"a", 0x0D},      {"b", 0x1B},       {"y", 0x70},     {"x", 0x71},
    {"start", kStartVirtualKey},        {"back", 0x55},
};

}  // namespace

uint32_t VirtualKeyOfCharacter(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c);
  if (c == ' ') return VirtualKeyOf(KeyCode::Action);
  return 0;
}

uint32_t VirtualKeyOfPadButton(std::string_view name) {
  for (const PadButton& button : kPadButtons)
    if (button.name == name) return button.virtualKey;
  return 0;
}

std::span<const PadButton> PadButtons() { return kPadButtons; }

KeyCode TranslateKey(uint32_t virtualKey) {
  if (virtualKey == 0) return KeyCode::None;
  for (std::size_t i = 1; i < kKeys.size(); ++i)
    if (kKeys[i].virtualKey == virtualKey) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

uint32_t VirtualKeyOf(KeyCode code) {
  const auto index = static_cast<std::size_t>(code);
  return index < kKeys.size() ? kKeys[index].virtualKey : 0;
}

std::string_view KeyName(KeyCode code) {
  const auto index = static_cast<std::size_t>(code);
  return index < kKeys.size() ? kKeys[index].name : kKeys[0].name;
}

KeyCode KeyFromName(std::string_view name) {
  for (std::size_t i = 1; i < kKeys.size(); ++i)
    if (kKeys[i].name == name) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

}  // namespace zintaro
