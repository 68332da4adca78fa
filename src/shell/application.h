// The application base: the back buffer, the sound output, the frame loop and the messages.
//
// The window's messages become calls of its virtual operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "audio/sound_device.h"
#include "gfx/surface.h"
#include "machine/platform.h"
#include "shell/key_code.h"

namespace zintaro {

class Application {
 public:
  static constexpr uint8_t kRedraw = 1 << 0;
  static constexpr uint8_t kSwitchPending = 1 << 1;
  // At most one frame in this many milliseconds.
  static constexpr uint32_t kFramePeriod = 16;

  // Opens the sound output, makes the black back buffer and mutes the device's key clicks. The
  // platform must outlive the application.
  Application(platform::Platform& platform, int32_t columns, int32_t rows);
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // One frame of update and drawing.
  virtual void Frame() = 0;
  virtual void KeyUp(KeyCode code);
  virtual void KeyDown(KeyCode code);
  virtual void PenDown(uint16_t x, uint16_t y);
  virtual void PenUp(uint16_t x, uint16_t y);
  // Only when the pointer stands on another pixel than at the last pen message.
  virtual void PenMove(uint16_t x, uint16_t y);
  virtual void FocusLost();
  virtual void FocusGained();
  // A key that types a character (letters as capitals, digits, space); true when it was taken
  // as that character, and the key's own KeyDown is then not sent. By default nothing is.
  virtual bool Typed(char character);
  // The key that a desktop key without a code of its own (Escape, a controller's Start) stands
  // for now. By default Back.
  virtual KeyCode ContextKey(uint32_t virtualKey);
  // The user closes the window: by default the loop ends.
  virtual void Close();
  // True when the frames before the next message would neither draw nor change anything, so
  // the loop may sleep until a message comes. By default never.
  virtual bool Still() const;

  // Creates the window and opens the display and the keys; false means the program must end.
  bool Init();
  // The frame loop; returns when the Quit message arrives. It only repeats Step, waiting in
  // between for a message or the next frame.
  void Run();
  // One pass of the loop: every message waiting, then a frame when one is due. False once the
  // Quit message has come. A machine that drives the loop itself (the browser, once per
  // animation frame) calls this instead of Run.
  bool Step();
  // Milliseconds until the next frame is due; 0 when it is due now.
  uint32_t UntilNextFrame() const;
  // Copies the back buffer to the display; does nothing while the display is suspended.
  void Present();
  // Asks the loop to end once the messages already waiting have been handled.
  void Quit();

  // Writes into `out` the folder of the executable followed by `name`, whose backslashes become
  // the system's separators ("Game_Sprite\font.spr"). False, with `out` untouched, when the
  // executable's path has no folder or the result and its zero byte do not fit in `outSize`.
  bool BuildPath(char* out, std::size_t outSize, std::string_view name) const;
  // The same path as a string; empty when there is none.
  std::string BuildPath(std::string_view name) const;
  // The path of a file the game writes ("settings.dat"): the machine's data folder followed by
  // `name`; empty when the machine has no data folder.
  std::string DataPath(std::string_view name) const;

  // Whoever drew into the back buffer calls this so that the frame is presented.
  void SetRedraw() { flags |= kRedraw; }
  bool RedrawPending() const { return (flags & kRedraw) != 0; }
  // The platform's clock in milliseconds; the seed of everything random in the game.
  uint32_t TickCount() const { return machine.TickCount(); }
  // The machine itself, for the few rooms that need more of it (the score exchange).
  platform::Platform& Machine() const { return machine; }

  // The key-click setting as found at start; empty when it could not be read.
  const std::string& SavedKeyClick() const { return savedKeyClick; }

  const int32_t width;
  const int32_t height;
  Surface backBuffer;
  SoundDevice sound;

 protected:
  // Bit 0 is the redraw flag; the game application keeps its switch in bit 1.
  uint8_t flags = 0;

 private:
  void Dispatch(const platform::Message& message);
  void MuteKeyClicks();
  void RestoreKeyClicks();
  void WriteKeyClick(const std::string& text);

  platform::Platform& machine;
  // The first frame runs at once whatever the clock reads.
  bool firstFrame = true;
  uint32_t lastFrame = 0;
  bool windowCreated = false;
  bool displayOpen = false;
  bool inputOpen = false;
  std::string savedKeyClick;
  // Where the last pen message stood; a move to the same pixel is no move.
  bool penKnown = false;
  uint16_t penX = 0;
  uint16_t penY = 0;
};

}  // namespace zintaro
