// The main menu: its sliding picture, the selection and the switch to the chosen screen.
#include "screens/main_menu_screen.h"

#include <algorithm>
#include <array>

#include "screens/game_app.h"
#include "screens/panel_frame.h"
#include "store/saved_game.h"

namespace zintaro {

namespace {

namespace sprite = interface_sprite;

// The rows top to bottom and the screen each leads to.
constexpr std::array<ScreenId, 5> kItems = {ScreenId::NewGame, ScreenId::ResumeGame,
                                            ScreenId::Options, ScreenId::Highscores,
                                            ScreenId::Help};
constexpr auto kRowCount = static_cast<int32_t>(kItems.size());
constexpr int32_t kFirstRowY = 67;
constexpr int32_t kRowPitch = 29;
// The three pieces of a row stand 63 pixels apart, and keep that distance while they travel.
constexpr int32_t kRowSpread = 63;
constexpr int32_t kRowStep = 12;
constexpr int32_t kMarkerOffset = 60;
// How far the resume label is dimmed while there is nothing to resume.
constexpr uint32_t kUnavailableDim = 96;

}  // namespace

void MainMenuScreen::Enter() {
  // A 1-byte save is how a game left without saving says there is nothing to resume.
  savedGamePresent = zintaro::SavedGamePresent(owner.DataPath("save.dat"));

  const int32_t width = owner.width;
  const int32_t centre = width / 2;
  const int32_t step = MenuStep(width);
  const auto image = [this](uint32_t index) { return owner.interfaceSheet.Get(index); };

  movers[0].Init(centre, -19, centre, 19, 0, step, image(sprite::kMainMenuTitle));
  movers[1].Init(centre - 79, -19, centre - 79, 19, 0, step, image(sprite::kTopLeftPiece));
  movers[2].Init(centre + 79, -19, centre + 79, 19, 0, step, image(sprite::kTopRightPiece));
  movers[3].Init(-25, 46, centre - kRowSpread, 46, step, 0, image(sprite::kMenuHeaderPiece));
  movers[4].Init(width + 25, 46, centre + kRowSpread, 46, -step, 0,
                 image(sprite::kMenuHeaderPiece));

  for (int32_t k = 0; k < kRowCount; ++k) {
    const int32_t y = kFirstRowY + kRowPitch * k;
    const bool fromLeft = k % 2 == 0;
    // The label, the middle piece, starts wholly beyond the edge it comes from.
    const int32_t startCentre = fromLeft ? -88 : width + 88;
    const int32_t rowStep = fromLeft ? kRowStep : -kRowStep;
    const auto index = static_cast<size_t>(5 + 3 * k);
    const auto label = static_cast<uint32_t>(sprite::kFirstItemLabel + static_cast<uint32_t>(k));
    movers[index].Init(startCentre - kRowSpread, y, centre - kRowSpread, y, rowStep, 0,
                       image(sprite::kMenuRowLeftEnd));
    movers[index + 1].Init(startCentre, y + 1, centre, y + 1, rowStep, 0, image(label));
    movers[index + 2].Init(startCentre + kRowSpread, y, centre + kRowSpread, y, rowStep, 0,
                           image(sprite::kMenuRowRightEnd));
  }

  // Each row's button covers its three pieces where they come to rest.
  for (int32_t k = 0; k < kRowCount; ++k) {
    const int32_t y = kFirstRowY + kRowPitch * k;
    const Rect left = ImageRect(image(sprite::kMenuRowLeftEnd), centre - kRowSpread, y);
    const Rect right = ImageRect(image(sprite::kMenuRowRightEnd), centre + kRowSpread, y);
    buttons.push_back({Rect{left.left, right.right, std::min(left.top, right.top),
                            std::max(left.bottom, right.bottom)},
                       static_cast<uint8_t>(k)});
  }

  repaint = true;
  // Whatever entry the last game left in the table has had its chance at a name.
  owner.highscores.newEntryIndex = -1;
  owner.highscores.newEntryAssisted = false;
}

void MainMenuScreen::Frame() {
  if (!repaint) return;
  Surface& buffer = owner.backBuffer;
  repaint = RedrawMovers(movers, buffer);
  owner.SetRedraw();
  if (!savedGamePresent && owner.aids.hints) DimResume(buffer);
  if (repaint) return;

  const Image* marker = owner.interfaceSheet.Get(sprite::kMenuMarker);
  if (marker == nullptr) return;
  const Mover& label = movers[static_cast<size_t>(6 + 3 * selection)];
  marker->DrawKeyed(buffer, label.X() - kMarkerOffset, label.Y() - 1);
  marker->DrawKeyed(buffer, label.X() + kMarkerOffset, label.Y() - 1);
}

void MainMenuScreen::OnHover(uint8_t id, const Button&) {
  if (id == selection || (id == kResumeItem && !savedGamePresent)) return;
  selection = static_cast<int8_t>(id);
  repaint = true;
}

void MainMenuScreen::OnButton(uint8_t id, const Button& button) {
  if (id == kResumeItem && !savedGamePresent) return;
  OnHover(id, button);
  KeyDown(KeyCode::Action);
}

void MainMenuScreen::DimResume(Surface& buffer) const {
  const Image* label = owner.interfaceSheet.Get(sprite::kFirstItemLabel + kResumeItem);
  if (label == nullptr) return;
  // The label stands wherever its mover has brought it, also while the rows slide in.
  const Mover& mover = movers[static_cast<size_t>(6 + 3 * kResumeItem)];
  const int32_t left = label->AnchoredX(mover.X());
  const int32_t top = label->AnchoredY(mover.Y());
  buffer.Darken(Rect{left, left + label->Width(), top, top + label->Height()}, kUnavailableDim,
                true, true, true);
}

void MainMenuScreen::KeyDown(KeyCode code) {
  switch (code) {
    case KeyCode::Up:
      selection = static_cast<int8_t>(selection - 1);
      if (selection < 0) selection = static_cast<int8_t>(kRowCount - 1);
      if (selection == kResumeItem && !savedGamePresent) selection = 0;
      repaint = true;
      break;
    case KeyCode::Down:
      selection = static_cast<int8_t>(selection + 1);
      if (selection >= kRowCount) selection = 0;
      if (selection == kResumeItem && !savedGamePresent) selection = 2;
      repaint = true;
      break;
    case KeyCode::Action:
      owner.SwitchScreen(kItems[static_cast<size_t>(selection)]);
      break;
    case KeyCode::Back:
      owner.Quit();
      break;
    default:
      break;
  }
}

}  // namespace zintaro
