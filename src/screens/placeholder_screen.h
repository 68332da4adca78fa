// A stand-in for a screen that has not been written yet: its name on a plain background.
#pragma once

#include <string>

#include "screens/screen.h"

namespace zintaro {

class PlaceholderScreen : public Screen {
 public:
  PlaceholderScreen(GameApp& app, std::string label) : Screen(app), name(std::move(label)) {}

  void Enter() override;
  // Back on the main menu's stand-in ends the program; any other key leads to the main menu.
  void KeyDown(KeyCode code) override;

  const std::string& Name() const { return name; }

 private:
  std::string name;
};

}  // namespace zintaro
