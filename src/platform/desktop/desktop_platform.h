// The machine on a Linux desktop: an SDL window, the keyboard, the sound card, the user's config.
//
// The window shows the picture scaled by a whole factor, the keyboard stands in for the phone's
// keypad and the device settings live in the user's config folder.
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
union SDL_Event;

namespace zintaro::platform {

class DesktopPlatform : public NetworkedPlatform {
 public:
  // `scale` 0 picks the largest whole factor (at most 4) that fits the screen. `guard`, when
  // given, hears later copies asking for the window. The game's files go into `dataFolder`.
  DesktopPlatform(std::string executable, std::string dataFolder, int32_t windowScale,
                  std::string registryPath, SingleInstance* instanceGuard);
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  // Why the window or the display could not be had, for the one line printed at the end.
  const std::string& Error() const { return error; }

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
  void PostQuit() override;
  Registry& Settings() override { return registry; }
  WaveOut& Wave() override { return wave; }

 private:
  void Handle(const SDL_Event& event);
  void Show();
  void ToggleFullScreen();
  void Raise();
  int32_t FittingScale() const;

  std::string modulePath;
  std::string dataFolder;
  int32_t scale;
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
};

}  // namespace zintaro::platform
