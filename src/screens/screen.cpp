// The base of every screen: the operations the game application calls while it is current.
#include "screens/screen.h"

namespace zintaro {

void Screen::PenDown(int32_t x, int32_t y) {
  for (const Button& button : buttons) {
    const Rect& r = button.rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      OnButton(button.id, button);
      return;
    }
  }
}

}  // namespace zintaro
