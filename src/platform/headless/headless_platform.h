// The machine without a window or a sound card, for tests and scripted runs.
//
// Its clock is simulated and its keys come from a script; the presented frames and the played
// sound are kept or written to files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_wave_out.h"
#include "platform/common/message_queue.h"
#include "platform/common/networked_platform.h"
#include "platform/common/registry_file.h"
#include "shell/script.h"

namespace zintaro::platform {

class HeadlessPlatform : public NetworkedPlatform {
 public:
  // The clock starts at `seed` and moves only while the loop waits, so every frame is 16 ms after
  // the one before. `registryPath` empty keeps the device settings in memory. `dataFolder` empty
  // keeps the game's files beside the executable.
  HeadlessPlatform(std::string executable, uint32_t seed, std::string registryPath = {},
                   std::string dataFolder = {});

  // The commands to play, in order; `scriptName` prefixes the messages about them. When the
  // commands have run out, the Quit message is posted. Without a script the run goes on until
  // the game quits.
  void SetScript(std::vector<ScriptCommand> commands, std::string scriptName);
  // A message for the game, delivered before the script's next ones.
  void Post(const Message& message);
  // Moves the simulated clock on, as if the machine had been busy for `milliseconds`.
  void Advance(uint32_t milliseconds);

  // Set when a command could not be carried out; the run then ends.
  bool Failed() const { return !failure.empty(); }
  const std::string& Failure() const { return failure; }

  uint32_t FramesStarted() const { return framesStarted; }
  uint32_t FramesPresented() const { return framesPresented; }
  // The display: what the last EndDraw showed (black before the first).
  const std::vector<uint16_t>& Display() const { return display; }
  HeadlessWaveOut& Output() { return wave; }
  RegistryFile& Store() { return registry; }

  uint32_t TickCount() override { return tick; }
  std::string ModulePath() override { return modulePath; }
  std::string DataFolder() override { return dataFolder; }
  bool CreateMainWindow(int32_t width, int32_t height) override;
  void DestroyMainWindow() override;
  bool OpenDisplay() override;
  bool OpenInput() override;
  void CloseInput() override {}
  void CloseDisplay() override { displayOpen = false; }
  void SuspendDisplay() override { suspended = true; }
  void ResumeDisplay() override { suspended = false; }
  uint16_t* BeginDraw() override;
  void EndDraw() override;
  bool PeekMessage(Message& message) override;
  void WaitMessage(uint32_t timeout) override;
  void PostQuit() override;
  void StartFrame() override;
  Registry& Settings() override { return registry; }
  WaveOut& Wave() override { return wave; }
  // Written to standard error as on the desktop, and kept.
  void ReportProblem(std::string_view line) override;
  const std::vector<std::string>& Problems() const { return problems; }

 private:
  void Carry(const ScriptCommand& command);
  // KeyDown and KeyUp of one key, the first typing `character` when it is not 0.
  void Press(uint32_t virtualKey, char character = 0);
  void PostPen(Message::Type type, const ScriptCommand& command);
  void Fail(const ScriptCommand& command, const std::string& message);
  bool WriteFrame(const std::string& path);

  std::string modulePath;
  std::string dataFolder;
  uint32_t tick;
  uint64_t elapsed = 0;  // simulated milliseconds since the start
  RegistryFile registry;
  HeadlessWaveOut wave;

  int32_t width = 0;
  int32_t height = 0;
  bool windowCreated = false;
  bool displayOpen = false;
  bool suspended = false;
  std::vector<uint16_t> display;

  MessageQueue messages;
  std::vector<ScriptCommand> script;
  std::string scriptName;
  std::size_t next = 0;
  bool hasScript = false;
  bool scriptDone = false;
  uint32_t framesToRun = 0;
  uint32_t framesStarted = 0;
  uint32_t framesPresented = 0;

  std::string recordFolder;
  uint32_t recorded = 0;
  std::string failure;
  std::vector<std::string> problems;
};

}  // namespace zintaro::platform
