// The numbers of the screens that SwitchScreen can ask for.
#pragma once

#include <cstdint>

namespace zintaro {

enum class ScreenId : uint8_t {
  NewGame = 1,       // the game screen, starting a new game
  MainMenu = 2,
  Options = 3,
  Highscores = 4,
  ResumeGame = 5,    // the game screen, going on with the saved game
  OnlineScores = 6,
  Help = 7,
  Intro = 8,
};

}  // namespace zintaro
