// Tests of the multi-tap name field: letter cycles, the pause, digit mode, editing keys, drawing.
#include "gfx/text_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zintaro {
namespace {

// A script of the field's input: a key code, or a number of ticks written as -n.
struct Input {
  // Play tells the two apart by sign alone, so key codes must not be negative, and Ticks(0) would
  // be taken for key code 0.
  int value;
};
constexpr Input Ticks(int n) { return Input{-n}; }
constexpr Input K(KeyCode key) { return Input{static_cast<int>(key)}; }

constexpr Input k1 = K(KeyCode::Key1), k2 = K(KeyCode::Key2), k3 = K(KeyCode::Key3), k7 = K(KeyCode::Key7),
                k9 = K(KeyCode::Key9), k0 = K(KeyCode::Key0), left = K(KeyCode::Left),
                right = K(KeyCode::Right), back = K(KeyCode::Back), star = K(KeyCode::Star);

void Play(TextEntry& field, const std::vector<Input>& script) {
  for (Input in : script) {
    if (in.value < 0)
      for (int i = 0; i < -in.value; ++i) field.Tick();
    else
      field.KeyDown(static_cast<KeyCode>(in.value));
  }
}

TEST(TextEntry, MultiTapSequences) {
  struct Case {
    const char* what;
    // A repeated key steps through its letters until 32 ticks have passed; another key fixes the
    // letter and writes in the next place. Key2 is the first letter key and Key1 the first digit
    // key, so after Star, Key1 counts as a repeat of the pending Key2 and overwrites its letter.
    std::vector<Input> script;
    std::string text;
    // A pending letter lies under the cursor, so "C" after three taps leaves it at 0. It moves
    // past the letter when the pause runs out or another key is taken: Key2, Key3 gives "AD" with
    // the cursor on D.
    int cursor;
  } cases[] = {
      {"three taps", {k2, k2, k2}, "C", 0},
      {"four taps wrap", {k2, k2, k2, k2}, "A", 0},
      {"seven has four letters", {k7, k7, k7, k7}, "S", 0},
      {"nine wraps after Z", {k9, k9, k9, k9, k9}, "W", 0},
      {"another key fixes the letter", {k2, k3}, "AD", 1},
      {"the pause fixes the letter", {k2, Ticks(32), k2}, "AA", 1},
      {"one tick short of the pause", {k2, Ticks(31), k2}, "B", 0},
      {"digits rewrite without a pause", {star, k1, k1}, "1", 0},
      {"digits after a pause", {star, k1, Ticks(32), k1}, "11", 1},
      {"zero is the last digit key", {star, k0, k9}, "09", 1},
      {"one and zero give no letters", {k1, k0}, "", 0},
      {"a digit key index matches a pending letter", {k2, star, k1}, "1", 0},
      {"back at the start erases all", {k2, k3, Ticks(32), left, left, back}, "", 0},
      {"back removes before the cursor", {k2, k3, Ticks(32), back}, "A", 1},
      {"back keeps the taps", {k2, k2, back, k2}, "C", 0},
      {"right on an empty field", {right}, "", 0},
      {"left at the start", {left}, "", 0},
      {"right then another key goes on", {k2, right, k3}, "AD", 1},
      {"left then another key moves on first", {k2, k3, left, k9}, "AW", 1},
      {"other keys change nothing",
       {k2, K(KeyCode::Up), K(KeyCode::Down), K(KeyCode::Action), K(KeyCode::Hash), K(KeyCode::LeftMenu),
        K(KeyCode::F10), k2},
       "B",
       0},
  };
  for (const Case& c : cases) {
    // A new field for each case keeps a pending letter or digit mode from reaching the next one.
    TextEntry field(16);
    Play(field, c.script);
    EXPECT_EQ(std::string(field.Text()), c.text) << c.what;
    EXPECT_EQ(field.Cursor(), c.cursor) << c.what;
    EXPECT_EQ(field.Length(), c.text.size()) << c.what;
  }
}

TEST(TextEntry, FifteenCharactersAtMostAndTheLastIsOverwritten) {
  TextEntry field(16);
  // A size of 16 holds 15 characters. Each round types an A and waits for it to be fixed; from the
  // fifteenth on, the cursor stays at 14 and later rounds overwrite that place.
  for (int i = 0; i < 20; ++i) Play(field, {k2, Ticks(32)});
  EXPECT_EQ(std::string(field.Text()), std::string(15, 'A'));
  EXPECT_EQ(field.Cursor(), 14);
  Play(field, {k3});
  EXPECT_EQ(std::string(field.Text()), std::string(14, 'A') + "D");
  Play(field, {right, right});
  EXPECT_EQ(field.Cursor(), 14);
}

TEST(TextEntry, TickReportsTheFixOnlyOnce) {
  TextEntry field(16);
  EXPECT_FALSE(field.Tick());  // nothing pending
  field.KeyDown(KeyCode::Key2);
  for (int i = 0; i < 31; ++i) EXPECT_FALSE(field.Tick()) << i;
  // The 32nd tick fixes the letter, returns true and moves the cursor on; with nothing pending,
  // the next tick returns false again.
  EXPECT_TRUE(field.Tick());
  EXPECT_FALSE(field.Tick());
  EXPECT_EQ(field.Cursor(), 1);
}

TEST(TextEntry, ADisabledFieldIgnoresKeysAndTicks) {
  TextEntry field(16);
  field.KeyDown(KeyCode::Key2);
  field.SetEnabled(false);
  // Forty ticks would be more than the pause, yet the pending A survives because a disabled field
  // does not count them.
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(field.Tick());
  field.KeyDown(KeyCode::Key3);
  field.KeyDown(KeyCode::Star);
  EXPECT_TRUE(field.LetterMode());
  EXPECT_EQ(std::string(field.Text()), "A");
  field.SetEnabled(true);
  // No tick had counted before the field was disabled, so the full 32 are still to come.
  for (int i = 0; i < 31; ++i) EXPECT_FALSE(field.Tick());
  EXPECT_TRUE(field.Tick());
}

TEST(TextEntry, SetTextAndClear) {
  TextEntry field(16);
  // Nineteen letters are cut to the fifteen that fit, and the cursor stays at the start.
  field.SetText("ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(std::string(field.Text()), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(field.Cursor(), 0);
  Play(field, {right, right, right});
  // The cursor stood at 3, beyond the new text, so it is pulled back to its end at 2 and the next
  // letter is appended.
  field.SetText("XY");
  EXPECT_EQ(field.Cursor(), 2);
  Play(field, {k2});
  EXPECT_EQ(std::string(field.Text()), "XYA");

  field.Clear();
  EXPECT_EQ(field.Length(), 0u);
  // Clear resets the cursor and the pending letter too, so D starts the field instead of following
  // an old position.
  Play(field, {k3});
  EXPECT_EQ(std::string(field.Text()), "D");
}

TEST(TextEntry, DrawPutsTheMarkAtTheCursor) {
  Font font;
  // The font's 94 glyphs run from '!' (code 33) to '~', which puts '_' (code 95) at 62. The two
  // shapes differ in width and height so that the mark can be told from a letter.
  for (int i = 0; i < 94; ++i) {
    // '_' (glyph 62) is a 3 × 1 bar; every other glyph a 4 × 4 block.
    font.AddImage(i == 62 ? Image(3, 1, {1, 1, 1}) : Image(4, 4, std::vector<Colour>(16, 1)));
  }
  font.SetColour(0xF800);
  // Inked columns of one row.
  auto inked = [](const Surface& s, int y) {
    std::vector<int> xs;
    for (int x = 0; x < s.Width(); ++x)
      if (s.PixelAt(x, y) == 0xF800) xs.push_back(x);
    return xs;
  };
  using Columns = std::vector<int>;

  TextEntry field(16);
  Surface empty(64, 16);
  field.Draw(10, 2, empty, font);
  // With no text the mark stands at the drawing position itself, 10 to 12.
  EXPECT_EQ(inked(empty, 2), (Columns{10, 11, 12}));

  Play(field, {k2, Ticks(32)});
  Surface after(64, 16);
  field.Draw(10, 2, after, font);
  // The A covers columns 10 to 13, one column stays free, and the mark follows at 15 to 17. Being
  // one pixel high, it is missing from row 3.
  EXPECT_EQ(inked(after, 2), (Columns{10, 11, 12, 13, 15, 16, 17}));
  EXPECT_EQ(inked(after, 3), (Columns{10, 11, 12, 13}));

  Play(field, {left});
  Surface under(64, 16);
  field.Draw(10, 2, under, font);
  // With the cursor back on the A, the mark falls within the letter's own columns, so no ink is
  // left to its right.
  EXPECT_EQ(inked(under, 2), (Columns{10, 11, 12, 13}));
}

}  // namespace
}  // namespace zintaro
