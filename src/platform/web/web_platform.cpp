// The machine in a browser: a canvas, the page's keys and pointer, WebAudio, IndexedDB files.
#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>

#include "platform/common/keyboard_keys.h"
#include "platform/common/rgb565.h"
#include "platform/web/web_http_client.h"
#include "shell/key_table.h"

namespace zintaro::platform {
namespace {

constexpr const char* kCanvas = "#canvas";

// Sizes the canvas for the picture and keeps it at the largest whole number of device pixels
// per picture pixel that fits the page. The page's sound is made, or woken, by the first key or
// touch, as browsers allow nothing sooner.
EM_JS(void, SetUpCanvas, (int width, int height), {
  const canvas = document.getElementById('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  Module.zintaroScreen = {context : context};
  const fit = () => {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(
        1, Math.floor(Math.min(innerWidth * ratio / width, innerHeight * ratio / height)));
    canvas.style.width = (width * scale / ratio) + 'px';
    canvas.style.height = (height * scale / ratio) + 'px';
  };
  fit();
  addEventListener('resize', fit);
  // The right button is the game's (Back), not the page's menu.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  const startSound = (event) => {
    // Only the player's own keys and touches may start it; a script's events could not.
    if (!event.isTrusted) return;
    if (!Module.zintaroSound) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      let context;
      try {
        context = new Context({sampleRate : 8000});
      } catch (e) {
        context = new Context();
      }
      Module.zintaroSound = {context : context, next : 0, sources : new Set()};
    }
    if (Module.zintaroSound.context.state === 'suspended') Module.zintaroSound.context.resume();
  };
  for (const type of['keydown', 'mousedown', 'touchstart'])
    addEventListener(type, startSound, true);
});

// The picture goes to the canvas straight from the module's memory; the view is made anew
// only when that memory has grown (and so moved).
EM_JS(void, ShowPicture, (const uint8_t* rgba, int width, int height), {
  const screen = Module.zintaroScreen;
  if (!screen.view || screen.view.data.buffer !== HEAPU8.buffer) {
    screen.view = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                width, height);
  }
  screen.context.putImageData(screen.view, 0, 0);
  if (!screen.shown) {
    screen.shown = true;
    performance.mark('zintaro-first-picture');
  }
});

// The page's server as "host:port", the port named even when the page's address leaves it out.
EM_JS(int, PageServer, (char* out, int size), {
  const port = location.port || (location.protocol === 'https:' ? '443' : '80');
  const server = location.hostname + ':' + port;
  stringToUTF8(server, out, size);
  return lengthBytesUTF8(server);
});

// The character a key types for the game (capital letters, the main row's digits, space), from
// what the page's keyboard layout makes of it; 0 for any other key.
char CharacterOfKey(std::string_view key, std::string_view code) {
  if (key.size() != 1) return 0;
  const char c = key.front();
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || c == ' ') return c;
  if (c >= '0' && c <= '9' && code.starts_with("Digit")) return c;
  return 0;
}

bool TakesControl(std::string_view code) {
  for (const KeyboardKey& key : KeyboardKeys())
    if (key.control && key.code == code) return true;
  return false;
}

}  // namespace

WebPlatform::WebPlatform(std::string executable, std::string data)
    : modulePath(std::move(executable)),
      dataFolder(std::move(data)),
      registry(dataFolder.empty() ? std::string() : dataFolder + "/device-settings") {
  SetFrameTime(emscripten_get_now());
}

WebPlatform::~WebPlatform() {
  CloseInput();
  DestroyMainWindow();
}

void WebPlatform::SetFrameTime(double milliseconds) {
  // The page's clock counts from the page's start; its whole milliseconds wrap like the phone's.
  now = static_cast<uint32_t>(static_cast<uint64_t>(std::floor(milliseconds)));
}

bool WebPlatform::CreateMainWindow(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  display.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  rgba.assign(display.size(), 0);
  // Every RGB565 colour once, as the canvas's bytes (red first, then green, blue and an opaque
  // alpha), so a frame costs one look-up a pixel.
  colours.resize(std::size_t{1} << 16);
  for (std::size_t c = 0; c < colours.size(); ++c) {
    const std::array<uint8_t, 3> rgb = WidenPixel(static_cast<uint16_t>(c));
    colours[c] = rgb[0] | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16 | uint32_t{0xFF} << 24;
  }
  SetUpCanvas(w, h);
  windowCreated = true;
  return true;
}

void WebPlatform::DestroyMainWindow() { windowCreated = false; }

bool WebPlatform::OpenDisplay() {
  displayOpen = windowCreated;
  if (displayOpen) Show();
  return displayOpen;
}

namespace {

// Hands the page's input events to the platform, or takes them back when `self` is null: one
// list, so that opening and closing the input always cover the same events.
void ListenToInput(WebPlatform* self, em_key_callback_func key, em_mouse_callback_func mouse,
                   em_touch_callback_func touch, em_focus_callback_func focus,
                   em_visibilitychange_callback_func visibility) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, key);
  emscripten_set_mousedown_callback(kCanvas, self, true, mouse);
  emscripten_set_mouseup_callback(kCanvas, self, true, mouse);
  emscripten_set_mousemove_callback(kCanvas, self, true, mouse);
  emscripten_set_touchstart_callback(kCanvas, self, true, touch);
  emscripten_set_touchmove_callback(kCanvas, self, true, touch);
  emscripten_set_touchend_callback(kCanvas, self, true, touch);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, focus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, focus);
  emscripten_set_visibilitychange_callback(self, true, visibility);
}

}  // namespace

bool WebPlatform::OpenInput() {
  if (!displayOpen) return false;
  ListenToInput(this, OnKey, OnMouse, OnTouch, OnFocus, OnVisibility);
  inputOpen = true;
  return true;
}

void WebPlatform::CloseInput() {
  if (!inputOpen) return;
  ListenToInput(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  inputOpen = false;
}

void WebPlatform::ResumeDisplay() {
  suspended = false;
  Show();
}

uint16_t* WebPlatform::BeginDraw() {
  // Frames presented while the page is in the background are kept, so the picture is current
  // when it comes back.
  return displayOpen ? display.data() : nullptr;
}

void WebPlatform::EndDraw() {
  if (displayOpen && !suspended) Show();
}

void WebPlatform::Show() {
  for (std::size_t i = 0; i < display.size(); ++i) rgba[i] = colours[display[i]];
  ShowPicture(reinterpret_cast<const uint8_t*>(rgba.data()), width, height);
}

std::unique_ptr<HttpClient> WebPlatform::NewHttpClient() { return CreateWebHttpClient(); }

std::string WebPlatform::ScoreServer() {
  std::array<char, 300> server{};
  const int length = PageServer(server.data(), static_cast<int>(server.size()));
  return length < static_cast<int>(server.size()) ? std::string(server.data()) : std::string();
}

int WebPlatform::OnKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
  auto& machine = *static_cast<WebPlatform*>(self);
  const std::string code = event->code;
  Message message;
  if (type == EMSCRIPTEN_EVENT_KEYUP) {
    const auto held = machine.pressed.find(code);
    if (held == machine.pressed.end()) return false;
    message.type = Message::Type::KeyUp;
    message.virtualKey = held->second;
    machine.pressed.erase(held);
    machine.messages.Post(message);
    return true;
  }
  // Keys held with Alt or Meta are the browser's (Alt+Left), and so are those held with Ctrl
  // (Ctrl+R) but the few the map gives a Ctrl of their own, and every key outside the map that
  // types nothing for the game (F5, F12).
  if (event->altKey || event->metaKey) return false;
  if (event->ctrlKey && !TakesControl(code)) return false;
  // A held key repeats as it was first pressed, whatever Shift did since.
  auto held = machine.pressed.find(code);
  if (held == machine.pressed.end()) {
    const uint32_t virtualKey = VirtualKeyOfCode(code, event->shiftKey, event->ctrlKey);
    if (virtualKey != 0) held = machine.pressed.emplace(code, virtualKey).first;
  }
  message.type = Message::Type::KeyDown;
  message.virtualKey = held != machine.pressed.end() ? held->second : 0;
  message.character = event->ctrlKey ? '\0' : CharacterOfKey(event->key, code);
  if (message.virtualKey == 0 && message.character == 0) return false;
  machine.messages.Post(message);
  return true;
}

int WebPlatform::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  auto& machine = *static_cast<WebPlatform*>(self);
  const auto x = static_cast<double>(event->targetX);
  const auto y = static_cast<double>(event->targetY);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    // A page laid out anew under a pointer at rest (a resize, the picture's new scale) hears a
    // move too; only a pointer that moved on the screen counts.
    if (machine.PointerMoved(event->screenX, event->screenY))
      machine.Pen(Message::Type::PenMove, x, y);
    return false;
  }
  const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  // The right button is the keypad's Back wherever the pointer stands, as on the desktop.
  if (event->button == 2) {
    Message message;
    message.type = down ? Message::Type::KeyDown : Message::Type::KeyUp;
    message.virtualKey = VirtualKeyOf(KeyCode::Back);
    machine.messages.Post(message);
    return true;
  }
  if (event->button != 0) return false;
  machine.Pen(down ? Message::Type::PenDown : Message::Type::PenUp, x, y);
  return true;
}

int WebPlatform::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  // The first finger that changed is the pen; the page's own mouse emulation is held back.
  const Message::Type pen = type == EMSCRIPTEN_EVENT_TOUCHSTART ? Message::Type::PenDown
                            : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Message::Type::PenMove
                                                                 : Message::Type::PenUp;
  auto& machine = *static_cast<WebPlatform*>(self);
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    // A finger pressing harder or turning reports a move where it stands.
    const bool moved = machine.PointerMoved(touch.screenX, touch.screenY);
    if (pen != Message::Type::PenMove || moved)
      machine.Pen(pen, static_cast<double>(touch.targetX), static_cast<double>(touch.targetY));
    break;
  }
  return true;
}

bool WebPlatform::PointerMoved(long screenX, long screenY) {
  if (pointerKnown && screenX == pointerX && screenY == pointerY) return false;
  pointerKnown = true;
  pointerX = screenX;
  pointerY = screenY;
  return true;
}

void WebPlatform::Pen(Message::Type type, double x, double y) {
  double cssWidth = 0;
  double cssHeight = 0;
  const EMSCRIPTEN_RESULT sized = emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  if (sized != EMSCRIPTEN_RESULT_SUCCESS || cssWidth <= 0 || cssHeight <= 0) return;
  const double px = std::floor(x * width / cssWidth);
  const double py = std::floor(y * height / cssHeight);
  if (px < 0 || py < 0 || px >= width || py >= height) return;
  Message message;
  message.type = type;
  message.x = static_cast<uint16_t>(px);
  message.y = static_cast<uint16_t>(py);
  messages.Post(message);
}

int WebPlatform::OnFocus(int type, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebPlatform*>(self)->Focus(type == EMSCRIPTEN_EVENT_FOCUS);
  return false;
}

int WebPlatform::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  auto& machine = *static_cast<WebPlatform*>(self);
  machine.Focus(!event->hidden);
  const bool hidden = event->hidden != 0;
  if (hidden != machine.hidden) {
    machine.hidden = hidden;
    // At once, not through the messages: no frame may run before the page is dropped.
    if (machine.hiddenHook) machine.hiddenHook(hidden);
  }
  return false;
}

void WebPlatform::Focus(bool gained) {
  if (gained == focused) return;
  focused = gained;
  messages.Post(gained ? Message::Type::SetFocus : Message::Type::KillFocus);
}

}  // namespace zintaro::platform
