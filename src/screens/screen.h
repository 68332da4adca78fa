// The base of every screen: the operations the game application calls while it is current.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/surface.h"
#include "shell/key_code.h"

namespace zintaro {

class GameApp;

// A rectangle that the default PenDown hit-tests, and the id it reports.
struct Button {
  Rect rect;
  uint8_t id;
};

// Ids of the buttons over the soft-key plates: the pen there is the soft key itself.
inline constexpr uint8_t kLeftSoftKeyButton = 0xFE;
inline constexpr uint8_t kRightSoftKeyButton = 0xFF;

class Screen {
 public:
  explicit Screen(GameApp& app) : owner(app) {}
  virtual ~Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Right after the screen became current: load what it draws and set up.
  virtual void Enter() {}
  // Right before it is destroyed by a switch (not at the end of the program): release.
  virtual void Leave() {}
  // Once a frame while no switch is pending. Whoever draws calls owner.SetRedraw().
  virtual void Frame() {}
  // True when the frames before the next key or pen would draw nothing and change nothing, so
  // that the loop may sleep; a screen that counts frames towards something is not still.
  virtual bool Still() const { return false; }
  virtual void KeyUp(KeyCode) {}
  // Also while the fade to the next screen runs.
  virtual void KeyDown(KeyCode) {}
  // Gives the first button under (x, y) to OnButton; a soft-key plate's button is that soft
  // key's KeyDown instead.
  virtual void PenDown(int32_t x, int32_t y);
  virtual void PenUp(int32_t, int32_t) {}
  // Gives the first button under (x, y) to OnHover.
  virtual void PenMove(int32_t x, int32_t y);
  // A character typed on a keyboard; true when the screen took it as text.
  virtual bool Typed(char) { return false; }
  // What Escape (kEscapeVirtualKey) and a controller's Start (kStartVirtualKey) stand for on
  // this screen: by default Back and Action.
  virtual KeyCode ContextKey(uint32_t virtualKey) const;
  // The window is closing while this screen is shown: keep what would be lost.
  virtual void Closing() {}
  // The program may be ended from here without a Closing (a page left in the browser's
  // background is dropped without a word): keep what would be lost, as Closing would, and take
  // it back in Showing when the player returns to play on.
  virtual void Hiding() {}
  virtual void Showing() {}
  // Progress of the online score exchange, called on its worker thread: 1 connecting,
  // 2 exchanging, 3 complete, 4 failed.
  virtual void Notify(int32_t) {}
  virtual void ScreenHook() {}
  virtual void OnButton(uint8_t, const Button&) {}
  virtual void OnHover(uint8_t, const Button&) {}

 protected:
  // The first button under (x, y); none when there is none.
  const Button* ButtonAt(int32_t x, int32_t y) const;

  GameApp& owner;
  std::vector<Button> buttons;
};

}  // namespace zintaro
