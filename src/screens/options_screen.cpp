// The options screen: rows changed by the right soft key, the settings and the aids on leaving.
#include "screens/options_screen.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "screens/game_app.h"
#include "shell/key_table.h"

namespace zintaro {

namespace {

constexpr int32_t kSoundRow = 0;
constexpr int32_t kDifficultyRow = 1;
constexpr int32_t kResetRow = 2;
constexpr int32_t kFirstAidRow = 3;

// The aids follow the three rows of the settings, each switched on and off like the sound.
struct AidRow {
  std::string_view label;
  bool PlayerAids::*value;
};
constexpr std::array<AidRow, 4> kAidRows = {{{"Hints", &PlayerAids::hints},
                                             {"Group Preview", &PlayerAids::groupPreview},
                                             {"Block Symbols", &PlayerAids::blockSymbols},
                                             {"Undo", &PlayerAids::undo}}};
constexpr int32_t kRowCount = kFirstAidRow + static_cast<int32_t>(kAidRows.size());

std::string_view OnOff(bool on) { return on ? "On" : "Off"; }
constexpr int32_t kLabelX = 16;
constexpr int32_t kFirstRowY = 64;
constexpr int32_t kRowPitch = 16;
constexpr uint8_t kHighestStartingDifficulty = 9;
// A row's button reaches from 4 pixels above its text to the next row, across the panel.
constexpr int32_t kRowButtonAbove = 4;
constexpr int32_t kRowButtonInset = 8;
constexpr std::string_view kSettingsProblem = "Could not save the options";
constexpr std::string_view kTableProblem = "Could not save the highscores";

}  // namespace

void OptionsScreen::Enter() {
  InitPanelFrame(movers, owner.interfaceSheet, owner.width, interface_sprite::kOptionsTitle);
  repaint = true;
  for (int32_t row = 0; row < kRowCount; ++row) {
    const int32_t top = kFirstRowY + kRowPitch * row - kRowButtonAbove;
    buttons.push_back({Rect{kRowButtonInset, owner.width - kRowButtonInset, top, top + kRowPitch},
                       static_cast<uint8_t>(row)});
  }
  AddSoftKeyButtons(buttons, owner.interfaceSheet, owner.width, true);
}

void OptionsScreen::Leave() {
  if (!settingsHandled) owner.SaveSettings();
}

void OptionsScreen::Closing() {
  Hiding();
  settingsHandled = true;
}

void OptionsScreen::Hiding() {
  if (!settingsHandled) owner.SaveSettings();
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
  font.DrawText(valueX, rowY(kSoundRow), OnOff(settings.sound != 0), buffer);

  font.SetColour(rowColour(kDifficultyRow));
  font.DrawText(kLabelX, rowY(kDifficultyRow), "Starting Difficulty", buffer);
  font.DrawText(valueX, rowY(kDifficultyRow), std::to_string(settings.startingDifficulty), buffer);

  font.SetColour(rowColour(kResetRow));
  font.DrawText(kLabelX, rowY(kResetRow), "Reset Highscores", buffer);

  for (size_t i = 0; i < kAidRows.size(); ++i) {
    const int32_t row = kFirstAidRow + static_cast<int32_t>(i);
    font.SetColour(rowColour(row));
    font.DrawText(kLabelX, rowY(row), kAidRows[i].label, buffer);
    font.DrawText(valueX, rowY(row), OnOff(owner.aids.*kAidRows[i].value), buffer);
  }

  font.SetColour(kPanelTextColour);
  DrawSoftKeyLabels(font, buffer, selection == kResetRow ? "RESET" : "CHANGE");
  if (!problem.empty()) DrawPanelProblem(font, buffer, problem);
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
      // The options are saved on the way out. When that fails the screen stays and says so;
      // DONE again leaves all the same, and the options hold for the rest of the run.
      if (!settingsFailed && !owner.SaveSettings()) {
        settingsFailed = true;
        problem = kSettingsProblem;
        break;
      }
      settingsHandled = true;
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

KeyCode OptionsScreen::ContextKey(uint32_t virtualKey) const {
  return virtualKey == kEscapeVirtualKey ? KeyCode::LeftMenu : Screen::ContextKey(virtualKey);
}

void OptionsScreen::OnHover(uint8_t id, const Button&) {
  if (id == selection) return;
  selection = id;
  repaint = true;
}

void OptionsScreen::OnButton(uint8_t id, const Button& button) {
  OnHover(id, button);
  ChangeSelected();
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
      if (!owner.SaveHighscores())
        problem = kTableProblem;
      else if (problem == kTableProblem)
        problem = {};
      break;
    default:
      if (selection >= kFirstAidRow && selection < kRowCount) {
        bool& aid = owner.aids.*kAidRows[static_cast<size_t>(selection - kFirstAidRow)].value;
        aid = !aid;
      }
      break;
  }
}

}  // namespace zintaro
