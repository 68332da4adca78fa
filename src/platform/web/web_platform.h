// The machine in a browser: a canvas, the page's keys and pointer, WebAudio, IndexedDB files.
//
// The page drives the frame loop once per animation frame; the picture is shown on the canvas
// at a whole multiple of its size, and the keyboard stands in for the phone's keypad through
// the desktop's key map.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "machine/platform.h"
#include "platform/common/desktop_connection.h"
#include "platform/common/message_queue.h"
#include "platform/common/registry_file.h"
#include "platform/web/web_wave_out.h"

struct EmscriptenKeyboardEvent;
struct EmscriptenMouseEvent;
struct EmscriptenTouchEvent;
struct EmscriptenFocusEvent;
struct EmscriptenVisibilityChangeEvent;

namespace zintaro::platform {

class WebPlatform : public Platform {
 public:
  // The game's resources lie beside `executable`; `dataFolder` keeps the files it writes.
  WebPlatform(std::string executable, std::string dataFolder);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // The browser's time of the animation frame about to run, in milliseconds: the clock reads it
  // until the next one, so a frame sees one time throughout.
  void SetFrameTime(double milliseconds);

  uint32_t TickCount() override { return now; }
  std::string ModulePath() override { return modulePath; }
  std::string DataFolder() override { return dataFolder; }
  bool CreateMainWindow(int32_t width, int32_t height) override;
  void DestroyMainWindow() override;
  bool OpenDisplay() override;
  bool OpenInput() override;
  void CloseInput() override;
  void CloseDisplay() override { displayOpen = false; }
  void SuspendDisplay() override { suspended = true; }
  void ResumeDisplay() override;
  uint16_t* BeginDraw() override;
  void EndDraw() override;
  bool PeekMessage(Message& message) override { return messages.Take(message); }
  // The page calls the loop again on the next animation frame; nothing to wait for here.
  void WaitMessage(uint32_t) override {}
  void PostQuit() override { messages.Post(Message::Type::Quit); }
  void StartFrame() override { wave.Update(now); }
  Registry& Settings() override { return registry; }
  WaveOut& Wave() override { return wave; }
  Connection& DataConnection() override { return connection; }
  std::unique_ptr<HttpClient> NewHttpClient() override;
  // The page's own server: the score server is the one that served the page.
  std::string ScoreServer() override;
  // Called inside the page's own event whenever the page is hidden (true) or shown again: a
  // hidden page runs no more frames and may be dropped without another word.
  void WhenHidden(std::function<void(bool hidden)> hook) { hiddenHook = std::move(hook); }

 private:
  static int OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static int OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
  static int OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
  static int OnFocus(int type, const EmscriptenFocusEvent* event, void* self);
  static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
  // A press, a release or a move at a point of the canvas, in the page's CSS pixels; nothing
  // outside the picture.
  void Pen(Message::Type type, double x, double y);
  // Whether the pointer stands elsewhere on the screen than when last heard of; remembers where.
  bool PointerMoved(long screenX, long screenY);
  void Focus(bool gained);
  void Show();

  std::string modulePath;
  std::string dataFolder;
  uint32_t now = 0;
  RegistryFile registry;
  WebWaveOut wave;
  DesktopConnection connection;

  int32_t width = 0;
  int32_t height = 0;
  bool windowCreated = false;
  bool displayOpen = false;
  bool inputOpen = false;
  bool suspended = false;
  bool focused = true;
  bool hidden = false;
  std::function<void(bool)> hiddenHook;
  bool pointerKnown = false;
  long pointerX = 0;  // where the pointer was last heard of, on the screen
  long pointerY = 0;
  std::vector<uint16_t> display;
  std::vector<uint32_t> colours;  // the canvas's bytes of each RGB565 colour
  std::vector<uint32_t> rgba;     // the picture as the canvas takes it
  MessageQueue messages;
  // The virtual-key code each held key gave when it went down, by the key's code; its release
  // gives the same.
  std::unordered_map<std::string, uint32_t> pressed;
};

}  // namespace zintaro::platform
