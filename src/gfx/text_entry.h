// A one-line text field typed by multi-tap on the phone's digit keys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/font.h"
#include "gfx/surface.h"
#include "shell/key_code.h"

namespace zintaro {

// Letter mode: "2" to "9" step through ABC, DEF, GHI, JKL, MNO, PQRS, TUV, WXYZ while pressed
// again within the pause; digit mode ("*" switches) gives "0" to "9". A character stays pending
// at the cursor until 32 ticks pass or another character key is pressed. Left and Right move the
// cursor, Back deletes.
class TextEntry {
 public:
  // Holds size − 1 characters and a zero byte. The size is kept between 2 and 129 so
  // that the field holds a character and the cursor fits its signed byte.
  explicit TextEntry(uint32_t size);

  // Empties the field and puts the cursor back at the start.
  void Clear();
  const char* Text() const { return text.data(); }
  uint32_t Length() const;
  // Takes the first capacity − 1 characters; the cursor stays unless the text is now shorter.
  void SetText(std::string_view s);
  void SetEnabled(bool flag);
  // Once a frame; true when it has just fixed a pending character, so the field needs drawing.
  bool Tick();
  void KeyDown(KeyCode key);
  // A character typed on a keyboard: a pending one is fixed first, then `c` stands at the cursor
  // as a fixed character and the cursor moves on.
  void Type(char c);
  // The text and, at the cursor, the mark "_", in the font's current colour.
  void Draw(int32_t x, int32_t y, Surface& surface, const Font& font) const;

  int32_t Cursor() const { return cursor; }
  bool LetterMode() const { return letterMode; }
  bool Pending() const { return pending; }
  bool Enabled() const { return enabled; }

 private:
  void CommitByTick();
  void CommitByKeyChange();
  void AdvanceCursor();
  void LetterKey(int32_t key);
  void DigitKey(int32_t key);
  void Backspace();
  int32_t LastCursor() const { return static_cast<int32_t>(text.size()) - 2; }

  // Its size is the capacity: the characters and the zero byte that ends them.
  std::vector<char> text;
  int8_t cursor = 0;
  std::array<int8_t, 8> taps{};
  bool letterMode = true;
  int32_t lastKey = -1;
  uint32_t idle = 0;
  bool pending = false;
  bool enabled = true;
};

}  // namespace zintaro
