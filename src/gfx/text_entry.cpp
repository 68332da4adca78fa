// Multi-tap typing: composing, fixing and deleting characters, and drawing the field.
#include "gfx/text_entry.h"

#include <algorithm>
#include <cstring>

namespace zintaro {

namespace {

// Letter keys "2" to "9" in letter mode, digit keys "1" to "0" in digit mode, by table index.
constexpr std::string_view kLetters[8] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
constexpr std::string_view kDigits = "1234567890";
constexpr int32_t kFirstLetterKey = static_cast<int32_t>(KeyCode::Key2);
constexpr int32_t kFirstDigitKey = static_cast<int32_t>(KeyCode::Key1);
// A pending character is fixed on the 32nd tick after its key.
constexpr uint32_t kPauseTicks = 30;

constexpr uint32_t kMinCapacity = 2;
constexpr uint32_t kMaxCapacity = 129;

}  // namespace

TextEntry::TextEntry(uint32_t size)
    : text(std::clamp(size, kMinCapacity, kMaxCapacity), '\0') {}

void TextEntry::Clear() {
  std::fill(text.begin(), text.end(), '\0');
  taps.fill(0);
  pending = false;
  // A cursor left past the end would write characters beyond the zero that ends the text,
  // where nobody could see them.
  cursor = 0;
  lastKey = -1;
}

uint32_t TextEntry::Length() const { return static_cast<uint32_t>(std::strlen(text.data())); }

void TextEntry::SetText(std::string_view s) {
  s = s.substr(0, std::min(s.find('\0'), text.size() - 1));
  std::fill(text.begin(), text.end(), '\0');
  std::copy(s.begin(), s.end(), text.begin());
  // A composition in progress belonged to the old text.
  taps.fill(0);
  pending = false;
  lastKey = -1;
  cursor = static_cast<int8_t>(std::min<int32_t>(cursor, static_cast<int32_t>(s.size())));
}

void TextEntry::SetEnabled(bool flag) {
  enabled = flag;
  idle = 0;
}

void TextEntry::AdvanceCursor() {
  if (cursor < LastCursor()) ++cursor;
}

void TextEntry::CommitByTick() {
  pending = false;
  AdvanceCursor();
  lastKey = -1;
  taps.fill(0);
  idle = 0;
}

void TextEntry::CommitByKeyChange() {
  taps.fill(0);
  // Moving on past the end of the text would leave a gap (after Right at the end) that hides
  // everything typed next, so the cursor moves on only while it stands on a character.
  if (cursor < static_cast<int32_t>(Length())) AdvanceCursor();
}

bool TextEntry::Tick() {
  if (!enabled || !pending) return false;
  const uint32_t ticks = idle++;
  if (ticks <= kPauseTicks) return false;
  CommitByTick();
  return true;
}

void TextEntry::KeyDown(KeyCode key) {
  if (!enabled) return;
  switch (key) {
    case KeyCode::Left:
      cursor = static_cast<int8_t>(std::max(cursor - 1, 0));
      taps.fill(0);
      pending = false;
      return;
    case KeyCode::Right: {
      const int32_t last = std::min(static_cast<int32_t>(Length()), LastCursor());
      cursor = static_cast<int8_t>(std::min(cursor + 1, last));
      taps.fill(0);
      pending = false;
      return;
    }
    case KeyCode::Back:
      Backspace();
      return;
    case KeyCode::Star:
      letterMode = !letterMode;
      return;
    default:
      if (letterMode)
        LetterKey(static_cast<int32_t>(key) - kFirstLetterKey);
      else
        DigitKey(static_cast<int32_t>(key) - kFirstDigitKey);
      return;
  }
}

void TextEntry::Type(char c) {
  if (!enabled || c == '\0') return;
  if (pending) CommitByKeyChange();
  text[static_cast<size_t>(cursor)] = c;
  AdvanceCursor();
  taps.fill(0);
  lastKey = -1;
  pending = false;
}

void TextEntry::LetterKey(int32_t key) {
  if (key < 0 || key > 7) return;
  if (lastKey >= 0 && key != lastKey) CommitByKeyChange();
  lastKey = key;
  const std::string_view letters = kLetters[key];
  int8_t& count = taps[static_cast<size_t>(key)];
  if (count < 0 || static_cast<size_t>(count) >= letters.size()) count = 0;
  text[static_cast<size_t>(cursor)] = letters[static_cast<size_t>(count)];
  ++count;
  idle = 0;
  pending = true;
}

void TextEntry::DigitKey(int32_t key) {
  if (key < 0 || key > 9) return;
  if (lastKey >= 0 && key != lastKey) CommitByKeyChange();
  lastKey = key;
  text[static_cast<size_t>(cursor)] = kDigits[static_cast<size_t>(key)];
  idle = 0;
  pending = true;
}

// The taps are left alone: the same key pressed next goes on with its cycle.
void TextEntry::Backspace() {
  if (cursor <= 0) {
    std::fill(text.begin(), text.end(), '\0');
  } else if (text[0] != '\0') {
    std::copy(text.begin() + cursor, text.end(), text.begin() + cursor - 1);
    text.back() = '\0';
  }
  lastKey = -1;
  cursor = static_cast<int8_t>(std::max(cursor - 1, 0));
  pending = false;
}

void TextEntry::Draw(int32_t x, int32_t y, Surface& surface, const Font& font) const {
  if (text[0] != '\0') font.DrawText(x, y, text.data(), surface);
  const int32_t before =
      font.TextLineWidth(std::string_view(text.data(), static_cast<size_t>(cursor)));
  font.DrawText(x + before, y, "_", surface);
}

}  // namespace zintaro
