// The highscores screen: the ten best scores, with a name field on the row of a new entry.
#pragma once

#include "screens/panel_frame.h"
#include "screens/screen.h"
#include "screens/screen_id.h"
#include "gfx/text_entry.h"

namespace zintaro {

class HighscoresScreen : public Screen {
 public:
  explicit HighscoresScreen(GameApp& app) : Screen(app) {}

  void Enter() override;
  void Leave() override;
  void Frame() override;
  // Not while a letter typed by taps waits to be fixed by the pause after it.
  bool Still() const override;
  void KeyDown(KeyCode code) override;
  // The window closes without a Leave: the new entry takes the name typed so far, as a soft key
  // would give it, and the table is saved.
  void Closing() override;
  // Out of sight the same is saved, and the name can still be typed on.
  void Hiding() override;
  // While a new entry takes its name, letters, digits and spaces go straight into the field.
  bool Typed(char character) override;
  // Escape leaves as DONE does, except while a name is being typed: it then deletes, as Back.
  KeyCode ContextKey(uint32_t virtualKey) const override;

  const TextEntry& NameField() const { return nameField; }

 private:
  // Gives the new entry its name, saves the table and switches to `next`, unless the save
  // failed for the first time.
  void LeaveFor(ScreenId next);
  // Gives the new entry its name; nothing when there is no new entry.
  void StoreName();
  bool NewEntry() const;

  PanelMovers movers;
  bool repaint = false;
  TextEntry nameField{16};
  bool tableFailed = false;
  // Saved, or given up on, by a soft key: leaving need not try again.
  bool tableHandled = false;
};

}  // namespace zintaro
