// The help screen: the page is drawn once, when the frame has slid into place.
#include "screens/help_screen.h"

#include "screens/game_app.h"
#include "shell/key_table.h"

namespace zintaro {

namespace {

constexpr int32_t kTextX = 14;
constexpr int32_t kTextY = 60;

}  // namespace

void HelpScreen::Enter() {
  InitHelpFrame(movers, owner.interfaceSheet, owner.width, interface_sprite::kHelpTitle);
  AddSoftKeyButtons(buttons, owner.interfaceSheet, owner.width, false);
  repaint = true;
  owner.font.SetColour(kPanelTextColour);
}

void HelpScreen::Frame() {
  if (!repaint) return;
  Surface& buffer = owner.backBuffer;
  owner.SetRedraw();
  repaint = RedrawMovers(movers, buffer);
  if (repaint) return;
  Font& font = owner.font;
  font.SetColour(kPanelTextColour);
  DrawSoftKeyLabels(font, buffer, {});
  font.DrawText(kTextX, kTextY, kText, buffer);
}

KeyCode HelpScreen::ContextKey(uint32_t virtualKey) const {
  return virtualKey == kEscapeVirtualKey ? KeyCode::LeftMenu : Screen::ContextKey(virtualKey);
}

void HelpScreen::KeyDown(KeyCode code) {
  if (code == KeyCode::LeftMenu) owner.SwitchScreen(ScreenId::MainMenu);
}

}  // namespace zintaro
