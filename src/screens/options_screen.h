// The options: sound on or off, the starting difficulty, resetting the highscore table, and the
// player's aids.
#pragma once

#include <cstdint>
#include <string_view>

#include "screens/panel_frame.h"
#include "screens/screen.h"

namespace zintaro {

class OptionsScreen : public Screen {
 public:
  explicit OptionsScreen(GameApp& app) : Screen(app) {}

  void Enter() override;
  void Leave() override;
  void Frame() override;
  bool Still() const override { return !repaint; }
  void KeyDown(KeyCode code) override;
  // The window closes without a Leave: the options are saved as leaving would.
  void Closing() override;
  // Out of sight they are saved as well, and the screen goes on as it was.
  void Hiding() override;
  // Escape leaves as DONE does.
  KeyCode ContextKey(uint32_t virtualKey) const override;

  int32_t Selection() const { return selection; }

 private:
  void ChangeSelected();
  // The pointer over a row selects it; a click there changes it as the right soft key does.
  void OnHover(uint8_t id, const Button& button) override;
  void OnButton(uint8_t id, const Button& button) override;

  PanelMovers movers;
  bool repaint = false;
  int32_t selection = 0;
  // What could not be saved, shown on the panel; empty when all went well.
  std::string_view problem;
  bool settingsFailed = false;
  // Saved, or given up on, by DONE: leaving need not try again.
  bool settingsHandled = false;
};

}  // namespace zintaro
