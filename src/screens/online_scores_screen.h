// The online scores screen: submits the new highscore entry or fetches the server's table, and
// shows the exchange's progress in three steps with a turning icon and a message.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/animation.h"
#include "net/score_client.h"
#include "screens/panel_frame.h"
#include "screens/screen.h"

namespace zintaro {

class OnlineScoresScreen : public Screen, public ExchangeListener {
 public:
  explicit OnlineScoresScreen(GameApp& app);
  // Ends a running exchange before anything it could touch goes.
  ~OnlineScoresScreen() override;

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void KeyDown(KeyCode code) override;
  // Escape leaves as DONE does while no exchange runs.
  KeyCode ContextKey(uint32_t virtualKey) const override;
  // From the main thread (status 0) and from the exchange's worker (1 to 4).
  void Notify(int32_t newStatus) override;

  int32_t Status() const { return status.load(); }
  // The text below the steps for the status as it stands now.
  std::string_view Message() const { return MessageFor(status.load()); }

 protected:
  // The one look at the status in a frame: the labels, the message and the icons all follow
  // from the value it gives, so a status arriving mid-frame cannot mix two of them.
  virtual int32_t ReadStatus() { return status.load(); }

 private:
  std::string_view MessageFor(int32_t shown) const;

  PanelMovers movers;
  Animation interfaceAnimation;
  AnimSequence* busySequence = nullptr;
  // Written by Notify on the worker, read by Frame: the status is the one value handed over,
  // and every message but the opening prompt follows from it.
  std::atomic<bool> repaint{false};
  std::atomic<int32_t> status{0};
  // The opening prompt, chosen on the main thread while no exchange runs.
  std::string idleMessage;
  ScoreClient client;
};

}  // namespace zintaro
