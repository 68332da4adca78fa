// The help screen: one page of instructions inside the panel frame.
#pragma once

#include <string>

#include "screens/panel_frame.h"
#include "screens/screen.h"

namespace zintaro {

class HelpScreen : public Screen {
 public:
  // The page; the Undo key is named only while the aid makes it work.
  static std::string Text(bool undo);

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
