// The intro: each frame of the animation drawn over the last, placed from (W/2, W/2).
#include "screens/intro_screen.h"

#include "screens/game_app.h"

namespace zintaro {

void IntroScreen::Enter() {
  animation.Load(owner.BuildPath("Game_Animation\\intro.ani"));
  introSheet.Load(owner.BuildPath("Game_Sprite\\intro.spr"));
  sequence = animation.GetSequence(0);
}

void IntroScreen::Frame() {
  if (sequence == nullptr) return;
  const AnimCommand* command = sequence->CurrentCommand();
  if (command != nullptr && command->type == AnimCommand::ShowFrame) {
    const Image* image = introSheet.Get(static_cast<uint32_t>(command->param));
    // The animation was laid out around a point half the screen's width from the top-left, not
    // around the centre of the taller screen.
    const int32_t origin = owner.width / 2;
    if (image != nullptr) {
      image->DrawOpaqueClipped(owner.backBuffer, origin + command->x, origin + command->y);
    }
  }
  if (sequence->Step() == AnimSequence::kEnded) {
    owner.SwitchScreen(ScreenId::MainMenu);
  } else {
    owner.SetRedraw();
  }
}

void IntroScreen::KeyDown(KeyCode) { owner.SwitchScreen(ScreenId::MainMenu); }

void IntroScreen::PenDown(int32_t, int32_t) { KeyDown(KeyCode::None); }

}  // namespace zintaro
