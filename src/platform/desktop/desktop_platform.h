// The machine on a Linux desktop: an SDL window, the keyboard, the sound card, the user's config.
//
// The window shows the picture scaled by a whole factor; the keyboard, the mouse and game
// controllers stand in for the phone's keypad and pen; the device settings and the window's
// scale live in the user's config folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/message_queue.h"
#include "platform/common/networked_platform.h"
#include "platform/common/registry_file.h"
#include "platform/desktop/sdl_wave_out.h"
#include "platform/desktop/single_instance.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;
union SDL_Event;

namespace zintaro::platform {

class DesktopPlatform : public NetworkedPlatform {
 public:
  // `scale` 0 takes the scale of the last run, or else the largest whole factor (at most 4)
  // that fits the screen; a larger scale than fits is cut down, with a line on standard error.
  // `windowPath` keeps the scale and full screen between runs (empty: not kept). `guard`, when
  // given, hears later copies asking for the window. The game's files go into `dataFolder`.
  DesktopPlatform(std::string executable, std::string dataFolder, int32_t windowScale,
                  std::string registryPath, SingleInstance* instanceGuard,
                  std::string windowPath = {});
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  // Why the window or the display could not be had, for the one line printed at the end.
  const std::string& Error() const { return error; }
  // The whole factor the window opened at.
  int32_t Scale() const { return scale; }
  // Held arrows of a game controller repeat as held keys do: first after this delay, then at
  // this interval, in milliseconds.
  static constexpr uint32_t kRepeatDelay = 500;
  static constexpr uint32_t kRepeatInterval = 40;
  // How long a still picture sleeps between looks at the single-instance FIFO, in milliseconds.
  static constexpr uint32_t kStillWait = 250;
  // While a controller is attached SDL would wait by looking every millisecond; the wait looks
  // this often instead, which keeps a button's delay under a frame.
  static constexpr uint32_t kControllerLook = 8;
  static constexpr uint32_t kSoundRest = 2000;

  uint32_t TickCount() override;
  std::string ModulePath() override { return modulePath; }
  std::string DataFolder() override { return dataFolder; }
  bool CreateMainWindow(int32_t width, int32_t height) override;
  void DestroyMainWindow() override;
  bool OpenDisplay() override;
  bool OpenInput() override;
  void CloseInput() override {}
  void CloseDisplay() override;
  void SuspendDisplay() override { suspended = true; }
  void ResumeDisplay() override;
  uint16_t* BeginDraw() override;
  void EndDraw() override;
  bool PeekMessage(Message& message) override;
  void WaitMessage(uint32_t timeout) override;
  // Sleeps until an event, waking every kStillWait to hear a later copy asking for the window;
  // after kSoundRest of a still picture the sound card is let go until the next sound.
  void WaitStill(uint32_t timeout) override;
  void PostQuit() override;
  Registry& Settings() override { return registry; }
  WaveOut& Wave() override { return wave; }

 private:
  bool StartVideo();
  void Handle(const SDL_Event& event);
  void HandlePointer(const SDL_Event& event);
  void HandleController(const SDL_Event& event);
  // A controller's button or stick direction, as its virtual-key code, going down or up.
  void PadKey(uint32_t virtualKey, bool down);
  void PostKey(Message::Type type, uint32_t virtualKey, char character = 0);
  void Wait(uint32_t timeout);
  // Window points to pixels of the picture, through the one placement of the scaled picture;
  // false outside the picture.
  bool PicturePoint(int32_t windowX, int32_t windowY, uint16_t& x, uint16_t& y) const;
  void Show();
  void ToggleFullScreen();
  void Raise();
  // The largest whole factor (at least 1) at which the window fits the screen.
  int32_t FittingScale() const;
  // The factor the window shows the picture at now, out of full screen.
  int32_t WindowScale() const;
  void ReadWindowFile(int32_t& storedScale, bool& fullScreen) const;
  void WriteWindowFile() const;

  std::string modulePath;
  std::string dataFolder;
  int32_t scale;
  std::string windowFile;
  // The window's scale before it went full screen, which the next run opens at.
  int32_t windowedScale = 0;
  RegistryFile registry;
  SingleInstance* guard;
  SdlWaveOut wave;
  std::string error;

  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool suspended = false;
  std::vector<uint16_t> display;
  MessageQueue messages;
  // The virtual-key code each held key gave when it went down, by scancode; its release gives the
  // same. Keys of the window itself (F11, Alt+Enter) are marked so that the game hears neither
  // their press nor their release.
  static constexpr uint32_t kWindowKey = 0xFFFFFFFF;
  std::array<uint32_t, 512> pressed;

  std::vector<_SDL_GameController*> controllers;
  bool controllersStarted = false;
  // Where each stick axis points: -1, 0 or 1.
  int8_t stickX = 0;
  int8_t stickY = 0;
  // Where on the screen the pointer stood at its last motion.
  bool pointerKnown = false;
  int32_t pointerX = 0;
  int32_t pointerY = 0;
  // The held arrow that repeats, and when it next does.
  uint32_t repeatKey = 0;
  uint32_t repeatDue = 0;
  // Since when the loop has waited with a still picture, if it has since its last busy wait.
  bool still = false;
  uint32_t stillSince = 0;
};

}  // namespace zintaro::platform
