// The intro: plays the intro animation once, then hands over to the main menu.
#pragma once

#include "gfx/animation.h"
#include "gfx/sprite_sheet.h"
#include "screens/screen.h"

namespace zintaro {

class IntroScreen : public Screen {
 public:
  explicit IntroScreen(GameApp& app) : Screen(app) {}

  void Enter() override;
  void Frame() override;
  // Any key skips the rest of the intro.
  void KeyDown(KeyCode code) override;
  // A click skips the intro as a key does.
  void PenDown(int32_t x, int32_t y) override;

 private:
  // Both go with the screen itself, so Leave has nothing to release.
  Animation animation;
  SpriteSheet introSheet;
  AnimSequence* sequence = nullptr;  // belongs to the animation
};

}  // namespace zintaro
