// The game application: the current screen, its frames and keys, and the fade between screens.
//
// It also owns what every screen shares: the font, the settings, the player's aids and the
// highscore table.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "gfx/font.h"
#include "gfx/sprite_sheet.h"
#include "screens/screen.h"
#include "screens/screen_factory.h"
#include "screens/screen_id.h"
#include "shell/application.h"
#include "store/highscore_table.h"
#include "store/player_aids.h"
#include "store/settings.h"

namespace zintaro {

class GameApp : public Application {
 public:
  static constexpr int32_t kWidth = 176;
  static constexpr int32_t kHeight = 220;

  // Loads the font, the interface sheet, the settings, the aids and the highscore table from the
  // game folder and asks for the intro. `makeScreen` makes the screens; tests give their own.
  explicit GameApp(platform::Platform& platform, ScreenFactory makeScreen = CreateScreen);
  ~GameApp() override;

  // Stops every sound at once; the screen changes at the end of the fade that starts with the
  // next frame. A second request during the fade only changes where it leads.
  void SwitchScreen(ScreenId id);

  void Frame() override;
  void KeyUp(KeyCode code) override;
  void KeyDown(KeyCode code) override;
  // The pen, typed characters and the desktop's own keys go to the current screen, like keys.
  void PenDown(uint16_t x, uint16_t y) override;
  void PenUp(uint16_t x, uint16_t y) override;
  void PenMove(uint16_t x, uint16_t y) override;
  bool Typed(char character) override;
  KeyCode ContextKey(uint32_t virtualKey) override;
  // The current screen keeps what would be lost (a game in play is saved), then the loop ends.
  void Close() override;
  // The current screen is still, no fade runs and no sound plays.
  bool Still() const override;
  // The program is out of sight and may be ended unseen (a page in a background tab), and back
  // in sight: the current screen keeps what Close would keep, then takes it back.
  void Hidden();
  void Shown();

  // Write the options (the settings and the aids) and the highscore table to their files in the
  // data folder. False, with the failure reported to the machine, when a file could not be
  // written: the screen that asked then says so itself.
  bool SaveSettings();
  bool SaveHighscores();
  // Tells the machine that `what` ("the game") could not be saved to `path`.
  void ReportSaveFailure(std::string_view what, const std::string& path);

  bool SwitchPending() const { return (flags & kSwitchPending) != 0; }
  ScreenId PendingScreen() const { return pendingScreen; }
  // None only before the first frame.
  Screen* CurrentScreen() const { return currentScreen.get(); }

  Font font;
  // The pictures of the menu screens, loaded once: every menu screen draws from it.
  SpriteSheet interfaceSheet;
  Settings settings;
  PlayerAids aids;
  HighscoreTable highscores;

 private:
  bool Heard(KeyCode code) const;

  ScreenId pendingScreen = ScreenId::Intro;
  std::unique_ptr<Screen> currentScreen;
  ScreenFactory factory;
};

}  // namespace zintaro
