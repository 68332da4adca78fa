// The machine on a Linux desktop: an SDL window, the keyboard, the sound card, the user's config.
#include "platform/desktop/desktop_platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "game/board.h"
#include "platform/common/keyboard_keys.h"
#include "platform/desktop/quiet_stderr.h"
#include "shell/key_table.h"

namespace zintaro::platform {
namespace {

// SDL numbers the physical keys by their USB usage, as the shared key map does.
static_assert(SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_RIGHT == 79 &&
              SDL_SCANCODE_KP_DIVIDE == 84 && SDL_SCANCODE_KP_0 == 98);

constexpr int32_t kLargestScale = 4;
// Room left on the screen for the window's title bar and the desktop's panels.
constexpr int32_t kFrameAllowance = 48;

// A stick counts as pushed past half way and as let go below a quarter, so that a stick resting
// near the line does not flicker between two directions.
constexpr int kStickPushed = 16384;
constexpr int kStickReleased = 8192;
constexpr int kIconBlock = 16;
constexpr int kIconBlocks = 3;

// Where a width × height picture stands in an output of outWidth × outHeight pixels: at the
// largest whole scale that fits (at least 1), centred.
SDL_Rect PicturePlace(int outWidth, int outHeight, int width, int height) {
  const int s = std::max(1, std::min(outWidth / width, outHeight / height));
  return SDL_Rect{(outWidth - width * s) / 2, (outHeight - height * s) / 2, width * s, height * s};
}

// The character a key types for the game (capital letters, digits, space), from SDL's key code;
// 0 for any other key, and for keys held with Ctrl, Alt or the system key, which are commands.
char CharacterOfKey(SDL_Keycode keycode, uint16_t modifiers) {
  if ((modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return 0;
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<char>('A' + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<char>('0' + (keycode - SDLK_0));
  if (keycode == SDLK_SPACE) return ' ';
  return 0;
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The game's blocks, three by three in the colours of the board, each with a darker edge.
void SetIcon(SDL_Window* window) {
  constexpr int size = kIconBlock * kIconBlocks;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 16, SDL_PIXELFORMAT_RGB565);
  if (icon == nullptr) return;
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < size; ++x) {
      const auto block = static_cast<std::size_t>((y / kIconBlock) * kIconBlocks + x / kIconBlock);
      const uint16_t colour = Board::palette[block % Board::palette.size()];
      const bool edge = x % kIconBlock == 0 || y % kIconBlock == 0 ||
                        x % kIconBlock == kIconBlock - 1 || y % kIconBlock == kIconBlock - 1;
      // Half of each channel, kept within its own bits.
      row[x] = edge ? static_cast<uint16_t>((colour >> 1) & 0x7BEF) : colour;
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

DesktopPlatform::DesktopPlatform(std::string executable, std::string folder, int32_t windowScale,
                                 std::string registryPath, SingleInstance* instanceGuard,
                                 std::string windowPath)
    : modulePath(std::move(executable)),
      dataFolder(std::move(folder)),
      scale(windowScale),
      windowFile(std::move(windowPath)),
      registry(std::move(registryPath)),
      guard(instanceGuard) {
  pressed.fill(0);
}

DesktopPlatform::~DesktopPlatform() {
  CloseDisplay();
  DestroyMainWindow();
}

uint32_t DesktopPlatform::TickCount() {
  // Milliseconds since the machine started, as the phone counts them: a fresh seed every run.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int32_t DesktopPlatform::FittingScale() const {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  return std::max(1, std::min(usable.w / width, (usable.h - kFrameAllowance) / height));
}

int32_t DesktopPlatform::WindowScale() const {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  return std::max(1, std::min(windowWidth / width, windowHeight / height));
}

bool DesktopPlatform::StartVideo() {
  // Asked for by name, a driver is taken as it is, the display-less ones included.
  const bool chosen = Set("SDL_VIDEODRIVER");
  if (!chosen && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  bool started = false;
  {
    const QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!started) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (chosen || (driver != "offscreen" && driver != "dummy")) return true;
  // SDL falls back on a driver that shows nothing; the desktop's own one says what went wrong.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, Set("DISPLAY") ? "x11" : "wayland");
  {
    const QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (started) return true;
  error = std::string("cannot open a window: ") + SDL_GetError();
  if (const char* name = std::getenv("DISPLAY"); name != nullptr && *name != '\0')
    error += std::string(" (DISPLAY is ") + name + ")";
  return false;
}

void DesktopPlatform::ReadWindowFile(int32_t& storedScale, bool& fullScreen) const {
  storedScale = 0;
  fullScreen = false;
  if (windowFile.empty()) return;
  std::ifstream file(windowFile);
  std::string word;
  int value = 0;
  // Damaged lines are skipped: the window then opens as on a first run.
  while (file >> word >> value) {
    if (word == "scale" && value >= 1 && value <= 64) storedScale = value;
    if (word == "fullscreen") fullScreen = value == 1;
  }
}

void DesktopPlatform::WriteWindowFile() const {
  if (windowFile.empty() || window == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  const int32_t kept = full && windowedScale > 0 ? windowedScale : WindowScale();
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(windowFile).parent_path(), ignored);
  std::ofstream(windowFile) << "scale " << kept << "\nfullscreen " << (full ? 1 : 0) << "\n";
}

bool DesktopPlatform::CreateMainWindow(int32_t w, int32_t h) {
  if (!StartVideo()) return false;
  videoStarted = true;
  width = w;
  height = h;
  int32_t storedScale = 0;
  bool fullScreen = false;
  ReadWindowFile(storedScale, fullScreen);
  const int32_t fit = FittingScale();
  if (scale == 0) {
    scale = storedScale > 0 ? std::min(storedScale, fit) : std::min(fit, kLargestScale);
  } else if (scale > fit) {
    std::cerr << "zintaro: a window at scale " << scale << " does not fit the screen; it opens at "
              << fit << "\n";
    scale = fit;
  }
  windowedScale = scale;
  window = SDL_CreateWindow("Zintaro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale,
                            h * scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window, w, h);
  SetIcon(window);
  if (fullScreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The game reads keys, not text; this keeps input methods out of the way.
  SDL_StopTextInput();
  display.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  // Controllers are a bonus: without them the keyboard and the mouse still play.
  controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return true;
}

void DesktopPlatform::DestroyMainWindow() {
  for (SDL_GameController* controller : controllers) SDL_GameControllerClose(controller);
  controllers.clear();
  if (controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  controllersStarted = false;
  if (window != nullptr) {
    WriteWindowFile();
    SDL_DestroyWindow(window);
  }
  window = nullptr;
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted = false;
}

bool DesktopPlatform::OpenDisplay() {
  if (window == nullptr) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // whole pixels, no smoothing
  // A 176 x 220 picture scaled by whole factors needs no graphics card: SDL's own renderer
  // draws into the window's surface and spares the process a GL driver and its threads. Without
  // the hint SDL would open a GL context just to ask whether the card is quicker at it. Where
  // the window has no surface of its own, SDL's first renderer serves.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) {
    error = std::string("cannot open a window: no renderer: ") + SDL_GetError();
    return false;
  }
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                              width, height);
  if (texture == nullptr) {
    error = std::string("cannot open a window: no RGB565 texture: ") + SDL_GetError();
    return false;
  }
  // A new texture holds whatever the driver left in it; it starts as the black display.
  SDL_UpdateTexture(texture, nullptr, display.data(), width * 2);
  Show();
  // Said once the window is there, so that a program that cannot show one says only that.
  if (wave.DeviceMissing()) std::cerr << "zintaro: no sound device: playing without sound\n";
  return true;
}

bool DesktopPlatform::OpenInput() { return window != nullptr; }

void DesktopPlatform::CloseDisplay() {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  renderer = nullptr;
}

void DesktopPlatform::ResumeDisplay() {
  suspended = false;
  Show();
}

uint16_t* DesktopPlatform::BeginDraw() {
  // Frames presented while the window is in the background are kept, so the picture is current
  // when the focus comes back even on a screen that draws nothing more.
  return texture != nullptr ? display.data() : nullptr;
}

void DesktopPlatform::EndDraw() {
  if (texture == nullptr) return;
  SDL_UpdateTexture(texture, nullptr, display.data(), width * 2);
  if (!suspended) Show();
}

void DesktopPlatform::Show() {
  if (renderer == nullptr || texture == nullptr) return;
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
  const SDL_Rect place = PicturePlace(outWidth, outHeight, width, height);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &place);
  SDL_RenderPresent(renderer);
}

void DesktopPlatform::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) windowedScale = WindowScale();
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Show();
}

void DesktopPlatform::Raise() {
  if (window == nullptr) return;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
  SDL_RaiseWindow(window);
}

bool DesktopPlatform::PeekMessage(Message& message) {
  if (guard != nullptr && guard->RaiseRequested()) Raise();
  if (repeatKey != 0 && static_cast<int32_t>(TickCount() - repeatDue) >= 0) {
    PostKey(Message::Type::KeyDown, repeatKey);
    repeatDue += kRepeatInterval;
  }
  SDL_Event event;
  while (messages.Empty() && SDL_PollEvent(&event)) Handle(event);
  return messages.Take(message);
}

void DesktopPlatform::WaitMessage(uint32_t timeout) {
  still = false;
  Wait(timeout);
}

void DesktopPlatform::WaitStill(uint32_t timeout) {
  const uint32_t now = TickCount();
  if (!still) {
    still = true;
    stillSince = now;
  } else if (now - stillSince >= kSoundRest) {
    wave.Rest();
  }
  Wait(std::max(timeout, kStillWait));
}

void DesktopPlatform::Wait(uint32_t timeout) {
  if (!messages.Empty()) return;
  if (repeatKey != 0) {
    const auto due = static_cast<int32_t>(repeatDue - TickCount());
    timeout = std::min(timeout, static_cast<uint32_t>(std::max(due, 0)));
  }
  SDL_Event event;
  if (controllers.empty()) {
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout)) == 1) Handle(event);
    return;
  }
  const uint32_t start = TickCount();
  while (messages.Empty()) {
    if (SDL_PollEvent(&event) == 1) {
      Handle(event);
      continue;
    }
    const uint32_t spent = TickCount() - start;
    if (spent >= timeout) return;
    SDL_Delay(std::min(timeout - spent, kControllerLook));
  }
}

void DesktopPlatform::PostKey(Message::Type type, uint32_t virtualKey, char character) {
  Message message;
  message.type = type;
  message.virtualKey = virtualKey;
  message.character = character;
  messages.Post(message);
}

bool DesktopPlatform::PicturePoint(int32_t windowX, int32_t windowY, uint16_t& x,
                                   uint16_t& y) const {
  if (renderer == nullptr) return false;
  // Window points to output pixels, which differ on a screen that counts points doubled.
  int windowWidth = 1, windowHeight = 1, outWidth = 1, outHeight = 1;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
  const SDL_Rect place = PicturePlace(outWidth, outHeight, width, height);
  const int s = place.w / width;
  const int px = windowX * outWidth / std::max(1, windowWidth) - place.x;
  const int py = windowY * outHeight / std::max(1, windowHeight) - place.y;
  // Left of or above the picture the division would round towards it.
  if (px < 0 || py < 0 || px / s >= width || py / s >= height) return false;
  x = static_cast<uint16_t>(px / s);
  y = static_cast<uint16_t>(py / s);
  return true;
}

void DesktopPlatform::HandlePointer(const SDL_Event& event) {
  Message message;
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      // A window that grows, shrinks or goes full screen under a pointer at rest reports a
      // motion too; only a pointer that moved on the screen counts.
      int windowX = 0;
      int windowY = 0;
      SDL_GetWindowPosition(window, &windowX, &windowY);
      const int screenX = windowX + event.motion.x;
      const int screenY = windowY + event.motion.y;
      if (pointerKnown && screenX == pointerX && screenY == pointerY) return;
      pointerKnown = true;
      pointerX = screenX;
      pointerY = screenY;
      if (!PicturePoint(event.motion.x, event.motion.y, message.x, message.y)) return;
      message.type = Message::Type::PenMove;
      messages.Post(message);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_RIGHT) {
        PostKey(down ? Message::Type::KeyDown : Message::Type::KeyUp, VirtualKeyOf(KeyCode::Back));
        return;
      }
      if (event.button.button != SDL_BUTTON_LEFT) return;
      if (!PicturePoint(event.button.x, event.button.y, message.x, message.y)) return;
      message.type = down ? Message::Type::PenDown : Message::Type::PenUp;
      messages.Post(message);
      return;
    }
    default:
      return;
  }
}

void DesktopPlatform::PadKey(uint32_t virtualKey, bool down) {
  const bool arrow = TranslateKey(virtualKey) >= KeyCode::Left &&
                     TranslateKey(virtualKey) <= KeyCode::Down;
  PostKey(down ? Message::Type::KeyDown : Message::Type::KeyUp, virtualKey);
  if (down && arrow) {
    repeatKey = virtualKey;
    repeatDue = TickCount() + kRepeatDelay;
  } else if (!down && repeatKey == virtualKey) {
    repeatKey = 0;
  }
}

void DesktopPlatform::HandleController(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
        controllers.push_back(controller);
      return;
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_GameController* gone = SDL_GameControllerFromInstanceID(event.cdevice.which);
      const auto found = std::find(controllers.begin(), controllers.end(), gone);
      if (found == controllers.end()) return;
      SDL_GameControllerClose(gone);
      controllers.erase(found);
      // A held arrow of the controller that went would repeat for ever.
      if (repeatKey != 0) PadKey(repeatKey, false);
      stickX = 0;
      stickY = 0;
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name =
          SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(
              event.cbutton.button));
      const uint32_t virtualKey = name != nullptr ? VirtualKeyOfPadButton(name) : 0;
      if (virtualKey != 0) PadKey(virtualKey, event.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const bool horizontal = event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
      if (!horizontal && event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
      int8_t& held = horizontal ? stickX : stickY;
      const int value = event.caxis.value;
      int8_t now = held;
      if (held == 0 && value >= kStickPushed) now = 1;
      if (held == 0 && value <= -kStickPushed) now = -1;
      if (held != 0 && value * held < kStickReleased) now = 0;
      if (now == held) return;
      const auto arrow = [horizontal](int8_t direction) {
        return VirtualKeyOfPadButton(horizontal ? (direction < 0 ? "dpleft" : "dpright")
                                                : (direction < 0 ? "dpup" : "dpdown"));
      };
      if (held != 0) PadKey(arrow(held), false);
      held = now;
      if (held != 0) PadKey(arrow(held), true);
      return;
    }
    default:
      return;
  }
}

void DesktopPlatform::PostQuit() { messages.Post(Message::Type::Quit); }

void DesktopPlatform::Handle(const SDL_Event& event) {
  Message message;
  switch (event.type) {
    case SDL_QUIT:
      messages.Post(Message::Type::Close);
      return;

    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          messages.Post(Message::Type::Close);
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          messages.Post(Message::Type::SetFocus);
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          messages.Post(Message::Type::KillFocus);
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Window managers may let a program shrink a window past its minimum size; the
          // picture would then be cut off.
          if (event.window.data1 < width || event.window.data2 < height) {
            SDL_SetWindowSize(window, std::max(event.window.data1, width),
                              std::max(event.window.data2, height));
            return;
          }
          Show();
          return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          Show();
          return;
        default:
          return;
      }

    case SDL_KEYDOWN: {
      const SDL_Scancode code = event.key.keysym.scancode;
      if (code < 0 || static_cast<std::size_t>(code) >= pressed.size()) return;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
      if (code == SDL_SCANCODE_F11 || (alt && enter)) {
        if (event.key.repeat == 0) ToggleFullScreen();
        pressed[code] = kWindowKey;
        return;
      }
      // A held key repeats as it was first pressed, whatever Shift did since.
      if (event.key.repeat == 0 || pressed[code] == 0) {
        const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        const bool control = (event.key.keysym.mod & KMOD_CTRL) != 0;
        pressed[code] = VirtualKeyOfUsage(code, shift, control);
      }
      if (pressed[code] == kWindowKey) return;
      // The main row's digits and the letters type; the keypad's digits stay the keypad's.
      const char character = CharacterOfKey(event.key.keysym.sym, event.key.keysym.mod);
      if (pressed[code] == 0 && character == 0) return;
      PostKey(Message::Type::KeyDown, pressed[code], character);
      return;
    }

    case SDL_KEYUP: {
      const SDL_Scancode code = event.key.keysym.scancode;
      if (code < 0 || static_cast<std::size_t>(code) >= pressed.size()) return;
      const uint32_t virtualKey = pressed[code];
      pressed[code] = 0;
      if (virtualKey == 0 || virtualKey == kWindowKey) return;
      message.type = Message::Type::KeyUp;
      message.virtualKey = virtualKey;
      messages.Post(message);
      return;
    }

    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandlePointer(event);
      return;

    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      HandleController(event);
      return;

    default:
      return;
  }
}

}  // namespace zintaro::platform
