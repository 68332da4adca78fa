// The machine as the game sees it: window, display, messages, clock, settings store and sound.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "machine/connection.h"
#include "machine/http_client.h"
#include "machine/registry.h"
#include "machine/wave_out.h"

namespace zintaro::platform {

// What the window receives. Keys carry the device's virtual-key codes, and the character the key
// types when it types one; pen positions are in pixels of the game's picture, whatever its scale
// on the screen. A mouse's left button and a touch are the pen.
struct Message {
  enum class Type : uint8_t {
    Quit,       // posted by PostQuit: the loop ends
    Close,      // the user closes the window
    SetFocus,   // the window became the one that gets the keys
    KillFocus,  // another window took the keys
    KeyDown,    // also sent again for every auto-repeat of a held key
    KeyUp,
    PenDown,
    PenUp,
    PenMove,    // the pointer moved over the picture, with or without a button held
  };

  Type type = Type::Quit;
  uint32_t virtualKey = 0;
  // KeyDown only: 'A' to 'Z' (letter keys give capitals whatever Shift says), '0' to '9' or
  // ' ' when the key types one of them, else 0.
  char character = 0;
  uint16_t x = 0;
  uint16_t y = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Milliseconds from an arbitrary start; wraps around after 2^32.
  virtual uint32_t TickCount() = 0;
  // The executable's full path with '/' between folders. The game's resources lie beside it.
  virtual std::string ModulePath() = 0;
  // The folder, without a final '/', that keeps the files the game writes: the settings, the
  // highscore table and the saved game. Empty when there is none.
  virtual std::string DataFolder() = 0;

  // Makes the one window of the game, sized for a width × height picture, and shows it.
  virtual bool CreateMainWindow(int32_t width, int32_t height) = 0;
  virtual void DestroyMainWindow() = 0;

  // Exclusive use of the display, a 16-bit RGB565 picture of the window's size, and of the keys.
  virtual bool OpenDisplay() = 0;
  virtual bool OpenInput() = 0;
  virtual void CloseInput() = 0;
  virtual void CloseDisplay() = 0;
  // Given up while another window has the focus, taken back when it returns.
  virtual void SuspendDisplay() = 0;
  virtual void ResumeDisplay() = 0;
  // The display memory, laid out like the back buffer (2 bytes a pixel, rows of the window's
  // width, top row first, no padding), or null when the display is not open or suspended.
  // EndDraw shows what was written.
  virtual uint16_t* BeginDraw() = 0;
  virtual void EndDraw() = 0;

  // Takes the next message for the window; false when none is waiting.
  virtual bool PeekMessage(Message& message) = 0;
  // Returns when a message may be waiting or after `timeout` milliseconds, whichever is first.
  virtual void WaitMessage(uint32_t timeout) = 0;
  // The same wait while the picture is still: frames before the next message would change
  // nothing, so a machine that saves power may sleep past `timeout` until a message comes. One
  // that counts time in frames waits just as WaitMessage does.
  virtual void WaitStill(uint32_t timeout) { WaitMessage(timeout); }
  // Queues the Quit message behind the messages already waiting.
  virtual void PostQuit() = 0;
  // Called by the loop right before each frame.
  virtual void StartFrame() {}

  virtual Registry& Settings() = 0;
  virtual WaveOut& Wave() = 0;

  // One line about a failure the player has to know of beyond what the screen shows (a file
  // that could not be saved), for whoever watches the program: standard error unless a machine
  // keeps such lines elsewhere.
  virtual void ReportProblem(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }

  // The score exchange's side of the machine: the data connection (one for the whole program),
  // a new HTTP client, and the score server as "host[:port]".
  virtual Connection& DataConnection() = 0;
  virtual std::unique_ptr<HttpClient> NewHttpClient() = 0;
  virtual std::string ScoreServer() = 0;
};

}  // namespace zintaro::platform
