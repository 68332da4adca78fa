// Tests of the key table: virtual-key codes to key codes and back, the keys' names, and the
// keyboard that produces the codes.
#include "shell/key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "platform/common/keyboard_keys.h"

namespace zintaro {
namespace {

// One expected row of the key table, written out here independently of the table under test. The
// tests walk these rows in three ways: each must translate there and back, any virtual key absent
// from them must give None, and the keyboard must be able to produce every one.
struct Row {
  uint32_t virtualKey;
  KeyCode code;
  const char* name;
};

// The order of rows has no meaning, but virtual keys, codes and names must each stay unique, since
// every row is looked up by all three. A new key code needs a row here, or the test of unmapped
// virtual keys fails on it.
constexpr Row kTable[] = {
    {0x25, KeyCode::Left, "Left"},         {0x27, KeyCode::Right, "Right"},
    {0x26, KeyCode::Up, "Up"},             {0x28, KeyCode::Down, "Down"},
    {0x31, KeyCode::Key1, "1"},            {0x32, KeyCode::Key2, "2"},
    {0x33, KeyCode::Key3, "3"},            {0x34, KeyCode::Key4, "4"},
    {0x35, KeyCode::Key5, "5"},            {0x36, KeyCode::Key6, "6"},
    {0x37, KeyCode::Key7, "7"},            {0x38, KeyCode::Key8, "8"},
    {0x39, KeyCode::Key9, "9"},            {0x30, KeyCode::Key0, "0"},
    {0x70, KeyCode::LeftMenu, "Left Menu"}, {0x71, KeyCode::RightMenu, "Right Menu"},
    {0x0D, KeyCode::Action, "Action"},     {0x1B, KeyCode::Back, "Back"},
    {0xC0, KeyCode::Star, "*"},            {0xDE, KeyCode::Hash, "#"},
    {0x75, KeyCode::VolUp, "VolUp"},       {0x76, KeyCode::VolDwn, "VolDwn"},
    {0x72, KeyCode::F1, "F1"},             {0x73, KeyCode::F2, "F2"},
    {0xC2, KeyCode::F3, "F3"},             {0xC3, KeyCode::F4, "F4"},
    {0xC4, KeyCode::F5, "F5"},             {0xC5, KeyCode::F6, "F6"},
    {0xC6, KeyCode::F7, "F7"},             {0xC7, KeyCode::F8, "F8"},
    {0xC8, KeyCode::F9, "F9"},             {0xC9, KeyCode::F10, "F10"},
    {0x55, KeyCode::Undo, "Undo"},
};

TEST(KeyTable, EveryRowBothWaysWithItsName) {
  for (const Row& row : kTable) {
    EXPECT_EQ(TranslateKey(row.virtualKey), row.code) << row.name;
    EXPECT_EQ(VirtualKeyOf(row.code), row.virtualKey) << row.name;
    EXPECT_EQ(KeyName(row.code), row.name);
    EXPECT_EQ(KeyFromName(row.name), row.code) << row.name;
  }
  // None has no row and so no virtual key; only its placeholder name is checked.
  EXPECT_EQ(KeyName(KeyCode::None), "...");
}

TEST(KeyTable, EveryOtherVirtualKeyGivesNothing) {
  std::set<uint32_t> mapped;
  for (const Row& row : kTable) mapped.insert(row.virtualKey);
  EXPECT_EQ(TranslateKey(0x74), KeyCode::None);  // the device's F5
  // The range runs past one byte on purpose: 0x125 must give None and not be cut down to 0x25,
  // which is Left.
  for (uint32_t vk = 0; vk < 0x200; ++vk)
    if (mapped.count(vk) == 0) {
      EXPECT_EQ(TranslateKey(vk), KeyCode::None) << vk;
    }
}

TEST(KeyTable, NamesOutsideTheTableGiveNoKey) {
  // Names match whole and exactly: "left" differs in case, "Left  Menu" has two spaces, and "F11"
  // and "10" must not pass as "F1" and "1". The placeholder "..." does not lead back to a key
  // either.
  for (const char* name : {"", "...", "left", "LeftMenu", "Left  Menu", "F11", "Enter", "10"})
    EXPECT_EQ(KeyFromName(name), KeyCode::None) << name;
  EXPECT_EQ(VirtualKeyOf(static_cast<KeyCode>(34)), 0u);
}

TEST(KeyboardKeys, EveryGameKeyCanBeTypedAndNoKeyMeansTwoThings) {
  std::set<uint32_t> reachable;
  // A physical key may appear twice if Shift tells the entries apart. Ctrl is not part of the
  // pair, so a Ctrl entry and a plain entry for the same key and Shift state count as a clash.
  std::set<std::pair<int32_t, bool>> seen;
  std::set<std::pair<std::string, bool>> seenCodes;
  for (const platform::KeyboardKey& key : platform::KeyboardKeys()) {
    // Escape has no code of its own: the screen says what it stands for.
    if (key.virtualKey != kEscapeVirtualKey) {
      EXPECT_NE(TranslateKey(key.virtualKey), KeyCode::None) << key.label;
    }
    EXPECT_TRUE(seen.insert({key.usage, key.shift}).second) << key.label;
    EXPECT_TRUE(seenCodes.insert({key.code, key.shift}).second) << key.label;
    // Several keyboard keys may share a virtual key, as U and Ctrl+Z do for Undo, so repeats are
    // fine here.
    reachable.insert(key.virtualKey);
  }
  for (const Row& row : kTable) EXPECT_EQ(reachable.count(row.virtualKey), 1u) << row.name;
}

TEST(KeyboardKeys, TheUsageAndTheCodeOfAKeyGiveTheSameAndShiftAloneIsTheKeyAlone) {
  for (const platform::KeyboardKey& key : platform::KeyboardKeys()) {
    // A Ctrl key has a test of its own.
    if (key.control) continue;
    for (bool shift : {false, true}) {
      const uint32_t byUsage = platform::VirtualKeyOfUsage(key.usage, shift);
      EXPECT_EQ(platform::VirtualKeyOfCode(key.code, shift), byUsage) << key.label;
      if (shift == key.shift) {
        EXPECT_EQ(byUsage, key.virtualKey) << key.label;
      }
      // A key listed without Shift must still give something while Shift is held, though another
      // entry may then decide what. A key listed only with Shift may give 0 without it.
      if (!key.shift) {
        EXPECT_NE(byUsage, 0u) << key.label;
      }
    }
  }
  // Keys outside the map give nothing, so the browser keeps them (F5 reloads the page).
  for (const char* code : {"F5", "F12", "KeyR", "", "arrowleft"})
    EXPECT_EQ(platform::VirtualKeyOfCode(code, false), 0u) << code;
  EXPECT_EQ(platform::VirtualKeyOfUsage(4, false), 0u);
}

// The physical key of a keyboard key by its label.
const platform::KeyboardKey* KeyLabelled(std::string_view label) {
  // Taken by reference, so the address returned is that of the listed element and not of a loop
  // copy.
  for (const platform::KeyboardKey& key : platform::KeyboardKeys())
    if (key.label == label) return &key;
  ADD_FAILURE() << "no keyboard key " << label;
  return nullptr;
}

TEST(KeyboardKeys, CtrlCountsOnlyWhereAKeyAsksForIt) {
  const uint32_t undo = VirtualKeyOf(KeyCode::Undo);
  const platform::KeyboardKey* z = KeyLabelled("Ctrl+Z");
  const platform::KeyboardKey* u = KeyLabelled("U");
  // A missing label yields null, so the test must stop here before z and u are dereferenced.
  ASSERT_TRUE(z != nullptr && u != nullptr);
  EXPECT_EQ(platform::VirtualKeyOfUsage(z->usage, false, true), undo);
  EXPECT_EQ(platform::VirtualKeyOfUsage(z->usage, true, true), undo);
  EXPECT_EQ(platform::VirtualKeyOfCode(z->code, false, true), undo);
  // Without Ctrl the same key gives 0, so a plain Z never undoes.
  EXPECT_EQ(platform::VirtualKeyOfUsage(z->usage, false, false), 0u);
  EXPECT_EQ(platform::VirtualKeyOfUsage(u->usage, false, false), undo);
  // Every other key ignores Ctrl, as it always has.
  EXPECT_EQ(platform::VirtualKeyOfUsage(KeyLabelled("Left arrow")->usage, false, true),
            VirtualKeyOf(KeyCode::Left));
  EXPECT_EQ(platform::VirtualKeyOfUsage(KeyLabelled("F3")->usage, true, true),
            VirtualKeyOf(KeyCode::F3));
}

}  // namespace
}  // namespace zintaro
