// A stand-in for a screen that has not been written yet: its name on a plain background.
#include "screens/placeholder_screen.h"

#include "screens/game_app.h"

namespace zintaro {
namespace {

constexpr Colour kBackground = 0x2945;  // dark grey-blue, a colour none of the real screens use
constexpr Colour kFrame = 0x7BEF;

}  // namespace

void PlaceholderScreen::Enter() {
  Surface& buffer = owner.backBuffer;
  buffer.Clear(kBackground);
  buffer.FillRect(Rect{4, buffer.Width() - 4, 4, 5}, kFrame);
  buffer.FillRect(Rect{4, buffer.Width() - 4, buffer.Height() - 5, buffer.Height() - 4}, kFrame);
  buffer.FillRect(Rect{4, 5, 4, buffer.Height() - 4}, kFrame);
  buffer.FillRect(Rect{buffer.Width() - 5, buffer.Width() - 4, 4, buffer.Height() - 4}, kFrame);
  owner.font.SetColour(0xFFFF);
  owner.font.DrawTextCentred(90, name, buffer);
  owner.font.DrawTextCentred(110, "NOT BUILT YET", buffer);
  owner.SetRedraw();
}

void PlaceholderScreen::KeyDown(KeyCode code) {
  if (name == "MAIN MENU") {
    if (code == KeyCode::Back) owner.Quit();
    return;
  }
  owner.SwitchScreen(ScreenId::MainMenu);
}

}  // namespace zintaro
