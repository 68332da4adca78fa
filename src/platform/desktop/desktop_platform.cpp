// The machine on a Linux desktop: an SDL window, the keyboard, the sound card, the user's config.
#include "platform/desktop/desktop_platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/common/keyboard_keys.h"

namespace zintaro::platform {
namespace {

// SDL numbers the physical keys by their USB usage, as the shared key map does.
static_assert(SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_RIGHT == 79 &&
              SDL_SCANCODE_KP_DIVIDE == 84 && SDL_SCANCODE_KP_0 == 98);

constexpr int32_t kLargestScale = 4;
// Room left on the screen for the window's title bar and the desktop's panels.
constexpr int32_t kFrameAllowance = 48;

// Where a width × height picture stands in an output of outWidth × outHeight pixels: at the
// largest whole scale that fits (at least 1), centred.
SDL_Rect PicturePlace(int outWidth, int outHeight, int width, int height) {
  const int s = std::max(1, std::min(outWidth / width, outHeight / height));
  return SDL_Rect{(outWidth - width * s) / 2, (outHeight - height * s) / 2, width * s, height * s};
}

}  // namespace

DesktopPlatform::DesktopPlatform(std::string executable, std::string folder, int32_t windowScale,
                                 std::string registryPath, SingleInstance* instanceGuard)
    : modulePath(std::move(executable)),
      dataFolder(std::move(folder)),
      scale(windowScale),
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
  const int32_t fit = std::min(usable.w / width, (usable.h - kFrameAllowance) / height);
  return std::clamp(fit, 1, kLargestScale);
}

bool DesktopPlatform::CreateMainWindow(int32_t w, int32_t h) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  videoStarted = true;
  width = w;
  height = h;
  if (scale == 0) scale = FittingScale();
  window = SDL_CreateWindow("Zintaro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale,
                            h * scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window, w, h);
  // The game reads keys, not text; this keeps input methods out of the way.
  SDL_StopTextInput();
  display.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  return true;
}

void DesktopPlatform::DestroyMainWindow() {
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted = false;
}

bool DesktopPlatform::OpenDisplay() {
  if (window == nullptr) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // whole pixels, no smoothing
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    error = std::string("no renderer: ") + SDL_GetError();
    return false;
  }
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                              width, height);
  if (texture == nullptr) {
    error = std::string("no RGB565 texture: ") + SDL_GetError();
    return false;
  }
  // A new texture holds whatever the driver left in it; it starts as the black display.
  SDL_UpdateTexture(texture, nullptr, display.data(), width * 2);
  Show();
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
  SDL_Event event;
  while (messages.Empty() && SDL_PollEvent(&event)) Handle(event);
  return messages.Take(message);
}

void DesktopPlatform::WaitMessage(uint32_t timeout) {
  if (!messages.Empty()) return;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout)) == 1) Handle(event);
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
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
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
      if (pressed[code] == 0 || pressed[code] == kWindowKey) return;
      message.type = Message::Type::KeyDown;
      message.virtualKey = pressed[code];
      messages.Post(message);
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

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT || renderer == nullptr) return;
      // Window points to the picture's pixels, through the renderer's output size.
      int windowWidth = 1, windowHeight = 1, outWidth = 1, outHeight = 1;
      SDL_GetWindowSize(window, &windowWidth, &windowHeight);
      SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
      const SDL_Rect place = PicturePlace(outWidth, outHeight, width, height);
      const int s = place.w / width;
      const int x = (event.button.x * outWidth / std::max(1, windowWidth) - place.x) / s;
      const int y = (event.button.y * outHeight / std::max(1, windowHeight) - place.y) / s;
      if (x < 0 || y < 0 || x >= width || y >= height) return;
      message.type =
          event.type == SDL_MOUSEBUTTONDOWN ? Message::Type::PenDown : Message::Type::PenUp;
      message.x = static_cast<uint16_t>(x);
      message.y = static_cast<uint16_t>(y);
      messages.Post(message);
      return;
    }

    default:
      return;
  }
}

}  // namespace zintaro::platform
