// The options screen: three rows changed by the right soft key, "settings.dat" on leaving.
#include "screens/options_screen.h"

#include <string>

#include "screens/game_app.h"

namespace zintaro {

namespace {

constexpr int32_t kRowCount = 3;
constexpr int32_t kSoundRow = 0;
constexpr int32_t kDifficultyRow = 1;
constexpr int32_t kResetRow = 2;
constexpr int32_t kLabelX = 16;
constexpr int32_t kFirstRowY = 64;
constexpr int32_t kRowPitch = 16;
constexpr uint8_t kHighestStartingDifficulty = 9;

}  // namespace

void OptionsScreen::Enter() {
  InitPanelFrame(movers, owner.interfaceSheet, owner.width, interface_sprite::kOptionsTitle);
  repaint = true;
}

void OptionsScreen::Leave() {
  owner.settings.Save(owner.DataPath("settings.dat"));
}

void OptionsScreen::Frame() {
  if (!repaint) return;
  Surface& buffer = owner.backBuffer;
  owner.SetRedraw();
  repaint = RedrawMovers(movers, buffer);
  if (repaint) return;

  Font& font = owner.font;
  const Settings& settings = owner.settings;
  const int32_t valueX = owner.width - 55;
  const auto rowColour = [this](int32_t row) {
    return row == selection ? kPanelHighlightColour : kPanelTextColour;
  };
  const auto rowY = [](int32_t row) { return kFirstRowY + kRowPitch * row; };

  font.SetColour(rowColour(kSoundRow));
  font.DrawText(kLabelX, rowY(kSoundRow), "Sound", buffer);
  font.DrawText(valueX, rowY(kSoundRow), settings.sound != 0 ? "On" : "Off", buffer);

  font.SetColour(rowColour(kDifficultyRow));
  font.DrawText(kLabelX, rowY(kDifficultyRow), "Starting Difficulty", buffer);
  font.DrawText(valueX, rowY(kDifficultyRow), std::to_string(settings.startingDifficulty), buffer);

  font.SetColour(rowColour(kResetRow));
  font.DrawText(kLabelX, rowY(kResetRow), "Reset Highscores", buffer);

  font.SetColour(kPanelTextColour);
  DrawSoftKeyLabels(font, buffer, selection == kResetRow ? "RESET" : "CHANGE");
}

void OptionsScreen::KeyDown(KeyCode code) {
  switch (code) {
    case KeyCode::Up:
      selection = selection == 0 ? kRowCount - 1 : selection - 1;
      break;
    case KeyCode::Down:
      selection = selection == kRowCount - 1 ? 0 : selection + 1;
      break;
    case KeyCode::LeftMenu:
      owner.SwitchScreen(ScreenId::MainMenu);
      break;
    case KeyCode::RightMenu:
      ChangeSelected();
      break;
    default:
      break;
  }
  repaint = true;
}

void OptionsScreen::ChangeSelected() {
  Settings& settings = owner.settings;
  switch (selection) {
    case kSoundRow:
      settings.sound = settings.sound == 0 ? 1 : 0;
      break;
    case kDifficultyRow:
      // A value above the range, read from a damaged file, steps back to the first difficulty.
      settings.startingDifficulty = settings.startingDifficulty < kHighestStartingDifficulty
                                        ? static_cast<uint8_t>(settings.startingDifficulty + 1)
                                        : 1;
      break;
    case kResetRow:
      // No confirmation, and the file is written now rather than when the screen is left.
      owner.highscores.Reset();
      owner.highscores.Save(owner.DataPath("highscores.dat"));
      break;
    default:
      break;
  }
}

}  // namespace zintaro
