// The options: sound on or off, the starting difficulty, and resetting the highscore table.
#pragma once

#include <cstdint>

#include "screens/panel_frame.h"
#include "screens/screen.h"

namespace zintaro {

class OptionsScreen : public Screen {
 public:
  explicit OptionsScreen(GameApp& app) : Screen(app) {}

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void KeyDown(KeyCode code) override;

  int32_t Selection() const { return selection; }

 private:
  void ChangeSelected();

  PanelMovers movers;
  bool repaint = false;
  int32_t selection = 0;
};

}  // namespace zintaro
