// The base of every screen: the operations the game application calls while it is current.
#include "screens/screen.h"

#include "shell/key_table.h"

namespace zintaro {

const Button* Screen::ButtonAt(int32_t x, int32_t y) const {
  for (const Button& button : buttons) {
    const Rect& r = button.rect;
    // Right and bottom edges are exclusive, so touching buttons share no pixel: with option rows
    // spanning 60 to 76 and 76 to 92, y = 76 hits only the second.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return &button;
  }
  return nullptr;
}

void Screen::PenDown(int32_t x, int32_t y) {
  const Button* button = ButtonAt(x, y);
  if (button == nullptr) return;
  // The soft-key plates act as key presses, so a screen handles both in KeyDown; other ids reach
  // OnButton.
  if (button->id == kLeftSoftKeyButton)
    KeyDown(KeyCode::LeftMenu);
  else if (button->id == kRightSoftKeyButton)
    KeyDown(KeyCode::RightMenu);
  else
    OnButton(button->id, *button);
}

void Screen::PenMove(int32_t x, int32_t y) {
  if (const Button* button = ButtonAt(x, y)) OnHover(button->id, *button);
}

KeyCode Screen::ContextKey(uint32_t virtualKey) const {
  // Anything but the start key counts as Back, so an override must test its own keys before
  // deferring here.
  return virtualKey == kStartVirtualKey ? KeyCode::Action : KeyCode::Back;
}

}  // namespace zintaro
