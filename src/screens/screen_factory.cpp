// Makes the screen of each ScreenId.
#include "screens/screen_factory.h"

#include "screens/game_screen.h"
#include "screens/help_screen.h"
#include "screens/highscores_screen.h"
#include "screens/intro_screen.h"
#include "screens/main_menu_screen.h"
#include "screens/online_scores_screen.h"
#include "screens/options_screen.h"

namespace zintaro {

// Turns a screen number into a newly allocated screen bound to the application, which the caller
// then owns. NewGame and ResumeGame both build a GameScreen and differ only in the start mode
// handed to its constructor.
std::unique_ptr<Screen> CreateScreen(GameApp& app, ScreenId id) {
  switch (id) {
    case ScreenId::NewGame:
      return std::make_unique<GameScreen>(app, GameScreen::kNewGame);

    case ScreenId::MainMenu:
      return std::make_unique<MainMenuScreen>(app);

    case ScreenId::Options:
      return std::make_unique<OptionsScreen>(app);

    case ScreenId::Highscores:
      return std::make_unique<HighscoresScreen>(app);

    case ScreenId::ResumeGame:
      return std::make_unique<GameScreen>(app, GameScreen::kResume);

    case ScreenId::OnlineScores:
      return std::make_unique<OnlineScoresScreen>(app);

    case ScreenId::Help:
      return std::make_unique<HelpScreen>(app);

    case ScreenId::Intro:
      return std::make_unique<IntroScreen>(app);
  }
  // Reached only by an id cast from a number outside 1 to 8, such as 0; callers get an empty
  // pointer.
  return nullptr;
}

}  // namespace zintaro
