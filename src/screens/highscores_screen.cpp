// The highscores screen: the table, a new entry's multi-tap name, and "highscores.dat" on leaving.
#include "screens/highscores_screen.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "screens/game_app.h"
#include "shell/key_table.h"
#include "store/highscore_table.h"

namespace zintaro {

namespace {

constexpr int32_t kFirstRowY = 48;
constexpr int32_t kRowPitch = 16;
// The strip between the title and the table, where the name field's prompt stands.
constexpr int32_t kPromptY = 37;

std::string_view WithoutTrailingSpaces(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

void HighscoresScreen::Enter() {
  InitPanelFrame(movers, owner.interfaceSheet, owner.width, interface_sprite::kHighscoresTitle);
  AddSoftKeyButtons(buttons, owner.interfaceSheet, owner.width, true);
  repaint = true;
  owner.font.SetColour(kPanelTextColour);
  const HighscoreTable& table = owner.highscores;
  if (table.newEntryIndex != -1) {
    // The last name given offers itself again, so a player need not type it every game.
    const std::string_view lastName = HighscoreNameText(table.lastName);
    if (!lastName.empty()) nameField.SetText(lastName);
    nameField.SetEnabled(true);
  }
}

void HighscoresScreen::Leave() {
  if (!tableHandled) owner.SaveHighscores();
}

void HighscoresScreen::Closing() {
  Hiding();
  tableHandled = true;
}

void HighscoresScreen::Hiding() {
  if (tableHandled) return;
  StoreName();
  owner.SaveHighscores();
}

bool HighscoresScreen::Still() const {
  return !repaint && !(nameField.Enabled() && nameField.Pending());
}

void HighscoresScreen::Frame() {
  // Ticks every frame so that a pending letter is fixed after the pause without any key.
  const bool fixed = nameField.Tick();
  if (!fixed && !repaint) return;
  Surface& buffer = owner.backBuffer;
  owner.SetRedraw();
  repaint = RedrawMovers(movers, buffer);
  if (repaint) return;

  Font& font = owner.font;
  const HighscoreTable& table = owner.highscores;
  const int32_t nameX = owner.width / 2 - 70;
  const int32_t scoreX = owner.width / 2 + 30;
  font.SetColour(kPanelTextColour);
  for (int32_t i = 0; i < HighscoreTable::kEntryCount; ++i) {
    const int32_t y = kFirstRowY + kRowPitch * i;
    const HighscoreEntry& entry = table.entries[static_cast<size_t>(i)];
    if (i == table.newEntryIndex) {
      font.SetColour(kPanelHighlightColour);
      nameField.Draw(nameX, y, buffer, font);
      font.SetColour(kPanelTextColour);
    } else {
      font.DrawText(nameX, y, HighscoreNameText(entry.name), buffer);
    }
    char score[16];
    std::snprintf(score, sizeof score, "%.10d", static_cast<int>(entry.score));
    font.DrawText(scoreX, y, score, buffer);
  }
  DrawSoftKeyLabels(font, buffer, table.SubmitPending() ? "SUBMIT" : "FETCH");
  if (NewEntry()) font.DrawTextCentred(kPromptY, "Enter your name", buffer);
  if (tableFailed) DrawPanelProblem(font, buffer, "Could not save the highscores");
}

bool HighscoresScreen::NewEntry() const {
  const int32_t entry = owner.highscores.newEntryIndex;
  return entry >= 0 && entry < HighscoreTable::kEntryCount;
}

bool HighscoresScreen::Typed(char character) {
  if (!NewEntry()) return false;
  nameField.Type(character);
  repaint = true;
  return true;
}

KeyCode HighscoresScreen::ContextKey(uint32_t virtualKey) const {
  if (virtualKey == kEscapeVirtualKey && !NewEntry()) return KeyCode::LeftMenu;
  return Screen::ContextKey(virtualKey);
}

void HighscoresScreen::KeyDown(KeyCode code) {
  switch (code) {
    case KeyCode::LeftMenu:
      LeaveFor(ScreenId::MainMenu);
      break;
    case KeyCode::RightMenu:
      LeaveFor(ScreenId::OnlineScores);
      break;
    default:
      // Also without a new entry: the field then takes the keys but is never shown or stored.
      nameField.KeyDown(code);
      repaint = true;
      break;
  }
}

void HighscoresScreen::LeaveFor(ScreenId next) {
  StoreName();
  // The table is saved on the way out. When that fails the screen stays and says so; a soft key
  // again leaves all the same, and the table holds for the rest of the run.
  if (!tableFailed && !owner.SaveHighscores()) {
    tableFailed = true;
    repaint = true;
    return;
  }
  tableHandled = true;
  owner.SwitchScreen(next);
}

void HighscoresScreen::StoreName() {
  HighscoreTable& table = owner.highscores;
  if (!NewEntry()) return;
  // A copy, because the name may be lastName itself, which SetName overwrites. Spaces typed after
  // the name are no part of it, and a field of spaces counts as empty.
  std::string name(WithoutTrailingSpaces(nameField.Text()));
  if (name.empty()) name = WithoutTrailingSpaces(HighscoreNameText(table.lastName));
  if (name.empty()) name = HighscoreTable::kDefaultName;
  // newEntryIndex stays, so that the online scores screen can still submit the entry.
  table.SetName(table.newEntryIndex, name);
}

}  // namespace zintaro

