// The highscores screen: the ten best scores, with a name field on the row of a new entry.
#pragma once

#include "screens/panel_frame.h"
#include "screens/screen.h"
#include "gfx/text_entry.h"

namespace zintaro {

class HighscoresScreen : public Screen {
 public:
  explicit HighscoresScreen(GameApp& app) : Screen(app) {}

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void KeyDown(KeyCode code) override;

  const TextEntry& NameField() const { return nameField; }

 private:
  // Gives the new entry its name; nothing when there is no new entry.
  void StoreName();

  PanelMovers movers;
  bool repaint = false;
  TextEntry nameField{16};
};

}  // namespace zintaro
