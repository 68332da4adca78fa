// The help screen: the page is drawn once, when the frame has slid into place.
#include "screens/help_screen.h"

#include <string_view>

#include "screens/game_app.h"
#include "shell/key_table.h"

namespace zintaro {

namespace {

constexpr int32_t kTextX = 14;
constexpr int32_t kTextY = 60;
constexpr std::string_view kPage =
    "Clear the grid by selecting two or more\n"
    "blocks that are merged together.\n"
    "\n"
    "One colour of each block may be left to\n"
    "clear the level.\n"
    "\n"
    "In game text left to right\n"
    "  - Total Score\n"
    "  - Level Score\n"
    "  - Level\n"
    "  - Difficulty\n"
    "\n"
    "Arrows move, Enter takes, Esc pauses,\n";

}  // namespace

// kPage ends with a comma and a newline, so the tail chosen here finishes that sentence on a line
// of its own.
std::string HelpScreen::Text(bool undo) {
  return std::string(kPage) +
         (undo ? "1 skips, U undoes, F1 F2 soft keys." : "1 skips, F1 F2 soft keys.");
}

void HelpScreen::Enter() {
  InitHelpFrame(movers, owner.interfaceSheet, owner.width, interface_sprite::kHelpTitle);
  AddSoftKeyButtons(buttons, owner.interfaceSheet, owner.width, false);
  // Without this Frame would return at once and nothing would be drawn, while Still would report
  // the screen at rest.
  repaint = true;
  owner.font.SetColour(kPanelTextColour);
}

void HelpScreen::Frame() {
  if (!repaint) return;
  Surface& buffer = owner.backBuffer;
  owner.SetRedraw();
  // As long as this returns true the text waits and the next frame comes here again; the first
  // false lets this same frame add the labels and page, after which Frame returns at its first
  // line.
  repaint = RedrawMovers(movers, buffer);
  if (repaint) return;
  Font& font = owner.font;
  font.SetColour(kPanelTextColour);
  DrawSoftKeyLabels(font, buffer, {});
  font.DrawText(kTextX, kTextY, Text(owner.aids.undo), buffer);
}

// Escape becomes the one code KeyDown acts on; other keys keep the base class's mapping.
KeyCode HelpScreen::ContextKey(uint32_t virtualKey) const {
  return virtualKey == kEscapeVirtualKey ? KeyCode::LeftMenu : Screen::ContextKey(virtualKey);
}

void HelpScreen::KeyDown(KeyCode code) {
  if (code == KeyCode::LeftMenu) owner.SwitchScreen(ScreenId::MainMenu);
}

}  // namespace zintaro
