// The help screen: one page of instructions inside the panel frame.
#pragma once

#include <string_view>

#include "screens/panel_frame.h"
#include "screens/screen.h"

namespace zintaro {

class HelpScreen : public Screen {
 public:
  static constexpr std::string_view kText =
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
      "Arrows move, Enter takes, Esc pauses,\n"
      "1 skips, U undoes, F1 F2 soft keys.";

  explicit HelpScreen(GameApp& app) : Screen(app) {}

  void Enter() override;
  void Frame() override;
  bool Still() const override { return !repaint; }
  void KeyDown(KeyCode code) override;
  // Escape leaves as DONE does.
  KeyCode ContextKey(uint32_t virtualKey) const override;

 private:
  HelpMovers movers;
  bool repaint = false;
};

}  // namespace zintaro
