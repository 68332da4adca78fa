// The main menu: new game, resume, options, highscores and help, sliding in from the edges.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/mover.h"
#include "screens/screen.h"

namespace zintaro {

class MainMenuScreen : public Screen {
 public:
  explicit MainMenuScreen(GameApp& app) : Screen(app) {}

  void Enter() override;
  void Frame() override;
  bool Still() const override { return !repaint; }
  void KeyDown(KeyCode code) override;

  int8_t Selection() const { return selection; }
  bool SavedGamePresent() const { return savedGamePresent; }

 private:
  static constexpr int32_t kResumeItem = 1;

  // The pointer over a row selects it (RESUME only with a saved game); a click takes it.
  void OnHover(uint8_t id, const Button& button) override;
  void OnButton(uint8_t id, const Button& button) override;

  // The resume label darkened where it stands: there is no saved game to resume.
  void DimResume(Surface& buffer) const;

  int8_t selection = 0;
  bool savedGamePresent = false;
  std::array<Mover, 20> movers;
  bool repaint = false;
};

}  // namespace zintaro
