// The online scores screen: the panel frame with three step rows, and the exchange behind it.
#include "screens/online_scores_screen.h"

#include "screens/game_app.h"
#include "shell/key_table.h"

namespace zintaro {
namespace {

namespace sprite = interface_sprite;

constexpr int32_t kStepY[3] = {60, 90, 120};
// Markers stand 10 pixels left of the icons and 8 lower.
constexpr int32_t kMarkerDx = -10;
constexpr int32_t kMarkerDy = 8;

bool Busy(int32_t status) { return status == 1 || status == 2; }

}  // namespace

OnlineScoresScreen::OnlineScoresScreen(GameApp& app)
    : Screen(app),
      client("Zintaro", app.Machine().ScoreServer(), app.highscores, app.Machine().DataConnection(),
             app.Machine().NewHttpClient()) {}

OnlineScoresScreen::~OnlineScoresScreen() { client.Shutdown(); }

void OnlineScoresScreen::Enter() {
  interfaceAnimation.Load(owner.BuildPath("Game_Animation\\interface.ani"));
  busySequence = interfaceAnimation.GetSequence(0);

  InitOnlineFrame(movers, owner.interfaceSheet, owner.width, sprite::kOnlineScoresTitle);
  AddSoftKeyButtons(buttons, owner.interfaceSheet, owner.width, true);

  repaint.store(true);
  owner.font.SetColour(kPanelTextColour);
  Notify(0);
}

void OnlineScoresScreen::Leave() {
  busySequence = nullptr;
  interfaceAnimation.Clear();
}

void OnlineScoresScreen::Notify(int32_t newStatus) {
  // Only the screen itself sends 0, on the main thread and with no exchange running, so the
  // table may be read here.
  if (newStatus == 0)
    idleMessage = owner.highscores.SubmitPending()
                      ? "Select connect to submit your\nhighest score"
                      : "Select connect to get the scores.";
  status.store(newStatus);
  repaint.store(true);
}

std::string_view OnlineScoresScreen::MessageFor(int32_t shown) const {
  switch (shown) {
    case 1: return "Dialing Connection.";
    case 2: return "Exchanging data.";
    case 3: return "Complete.";
    case 4: return "An error occurred. Please try later.";
    default: return idleMessage;
  }
}

void OnlineScoresScreen::Frame() {
  client.Step();
  Surface& buffer = owner.backBuffer;
  const int32_t c = owner.width / 2;
  // The flag is taken before the status is read, and Notify stores the status before it raises
  // the flag: a status that arrives after the read is drawn by the next frame.
  const bool repaintNow = repaint.exchange(false);
  const int32_t shown = ReadStatus();

  if (repaintNow) {
    owner.SetRedraw();
    buffer.Clear(0);
    if (UpdateMovers(movers, buffer)) {
      repaint.store(true);
    } else {
      for (uint32_t row = 0; row < 3; ++row) {
        const int32_t x = c - 45;
        const int32_t y = kStepY[row];
        if (const Image* icon = owner.interfaceSheet.Get(sprite::kDiallingIcon + row))
          icon->DrawKeyed(buffer, x, y);
        if (const Image* marker = owner.interfaceSheet.Get(sprite::kStepMarker))
          marker->DrawKeyed(buffer, x + kMarkerDx, y + kMarkerDy);
      }
      owner.font.DrawText(c - 60, 170, MessageFor(shown), buffer);
    }
    owner.font.DrawText(kLeftSoftKeyLabelX, kSoftKeyLabelY, "DONE", buffer);
    owner.font.DrawText(115, kSoftKeyLabelY, Busy(shown) ? "STOP" : "CONNECT", buffer);
  }
  if (repaint.load()) return;

  if (shown == 3) {
    if (const Image* done = owner.interfaceSheet.Get(sprite::kCompleteMark))
      done->DrawKeyed(buffer, c - 55, kStepY[2] + kMarkerDy);
    owner.SetRedraw();
  } else if (Busy(shown) && busySequence != nullptr) {
    const AnimCommand* command = busySequence->CurrentCommand();
    if (command != nullptr && command->type == AnimCommand::ShowFrame) {
      // The command's own offsets are not used: the icon stands on the marker's place.
      if (const Image* frame = owner.interfaceSheet.Get(static_cast<uint32_t>(command->param)))
        frame->DrawKeyed(buffer, c - 55, kStepY[shown - 1] + kMarkerDy);
    }
    const int16_t step = busySequence->Step();
    if (step == AnimSequence::kEnded)
      busySequence->Rewind();
    else if (step == AnimSequence::kFrame)
      owner.SetRedraw();
  }
}

KeyCode OnlineScoresScreen::ContextKey(uint32_t virtualKey) const {
  if (virtualKey == kEscapeVirtualKey && !Busy(status.load())) return KeyCode::LeftMenu;
  return Screen::ContextKey(virtualKey);
}

void OnlineScoresScreen::KeyDown(KeyCode code) {
  if (code == KeyCode::LeftMenu) {
    owner.SwitchScreen(ScreenId::Highscores);
  } else if (code == KeyCode::RightMenu) {
    if (Busy(status.load())) {
      // "STOP": the same clean-up as leaving the screen, then the opening prompt again.
      client.Shutdown();
      Notify(0);
    } else {
      client.Start(*this);
    }
  }
}

}  // namespace zintaro
