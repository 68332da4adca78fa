// The machine without a window or a sound card, for tests and scripted runs.
#include "platform/headless/headless_platform.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/headless/capture_files.h"
#include "shell/key_table.h"

namespace zintaro::platform {
namespace {

// The folder part of a path: "/" for a file at the top, empty for a path without a folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // A slash at 0 needs its own case, as substr(0, 0) would be empty and read as no folder;
  // "/opt/game/zintaro" gives "/opt/game".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(std::string executable, uint32_t seed, std::string registryPath,
                                   std::string folder)
    : modulePath(std::move(executable)),
      dataFolder(std::move(folder)),
      tick(seed),
      registry(std::move(registryPath)) {
  // Reads modulePath, not `executable`, which has already been moved from by now.
  if (dataFolder.empty()) dataFolder = FolderOf(modulePath);
}

// Starts from the first command even after an earlier script has run out. Frames still to run and
// a recorded failure carry over, and a failure keeps the new commands from running.
void HeadlessPlatform::SetScript(std::vector<ScriptCommand> commands, std::string name) {
  script = std::move(commands);
  scriptName = std::move(name);
  next = 0;
  hasScript = true;
  scriptDone = false;
}

void HeadlessPlatform::Post(const Message& message) { messages.Post(message); }

void HeadlessPlatform::Advance(uint32_t milliseconds) {
  tick += milliseconds;
  elapsed += milliseconds;
  // Uses `elapsed`, not `tick`: the output counts from the start of the run, while `tick` begins
  // at the seed and wraps at 32 bits. 16 ms more is 128 samples more. Finished buffers call their
  // completion routine in here, when `tick` already shows the new time.
  wave.AdvanceTo(elapsed * HeadlessWaveOut::kSampleRate / 1000);
}

bool HeadlessPlatform::CreateMainWindow(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  display.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  windowCreated = true;
  return true;
}

void HeadlessPlatform::DestroyMainWindow() { windowCreated = false; }

bool HeadlessPlatform::OpenDisplay() {
  // The window must exist first, and OpenInput in turn needs the display open.
  displayOpen = windowCreated;
  return displayOpen;
}

bool HeadlessPlatform::OpenInput() { return displayOpen; }

uint16_t* HeadlessPlatform::BeginDraw() {
  // The caller draws straight into the kept picture, so Display() and WriteFrame see the pixels
  // without a copy.
  if (!displayOpen || suspended) return nullptr;
  return display.data();
}

void HeadlessPlatform::EndDraw() {
  ++framesPresented;
  if (recordFolder.empty()) return;
  char name[16];
  // Counts before naming, so the first picture is 000001.png. Ten digits, the longest a 32-bit
  // count gets, still fit in `name` with the ending and the terminator.
  std::snprintf(name, sizeof name, "%06u.png", ++recorded);
  const std::string path = (std::filesystem::path(recordFolder) / name).string();
  if (!WriteFrame(path)) {
    failure = scriptName + ": cannot write the recorded frame " + path;
    // Recording stops here, so that later frames don't try again before the game has handled Quit.
    recordFolder.clear();
    PostQuit();
  }
}

bool HeadlessPlatform::WriteFrame(const std::string& path) {
  return WritePng(path, display.data(), width, height);
}

void HeadlessPlatform::StartFrame() {
  ++framesStarted;
  // Counts down a Wait: after "wait 3" the script goes on once three frames have started. The test
  // keeps the unsigned count from wrapping below 0.
  if (framesToRun > 0) --framesToRun;
}

void HeadlessPlatform::PostQuit() { messages.Post(Message::Type::Quit); }

void HeadlessPlatform::ReportProblem(std::string_view line) {
  Platform::ReportProblem(line);
  problems.emplace_back(line);
}

bool HeadlessPlatform::PeekMessage(Message& message) {
  // Commands run until one asks for frames or gives the game a message; keys thus come between
  // frames, and a key takes no frame of its own.
  while (messages.Empty() && framesToRun == 0 && hasScript && !scriptDone && !Failed()) {
    if (next == script.size()) {
      // Keeps later calls from posting Quit again.
      scriptDone = true;
      PostQuit();
      break;
    }
    Carry(script[next++]);
  }
  return messages.Take(message);
}

// Never blocks: with nothing queued the whole timeout passes at once on the simulated clock, and
// with a message queued no time passes.
void HeadlessPlatform::WaitMessage(uint32_t timeout) {
  if (!messages.Empty()) return;
  Advance(timeout);
}

void HeadlessPlatform::Carry(const ScriptCommand& command) {
  using Kind = ScriptCommand::Kind;
  Message key;
  key.virtualKey = VirtualKeyOf(command.key);
  switch (command.kind) {
    case Kind::Wait:
      framesToRun = command.count;
      break;
    case Kind::Key:
    case Kind::Down:
      key.type = Message::Type::KeyDown;
      messages.Post(key);
      // Key is Down and Up in one: it falls through and posts the same message again as KeyUp,
      // while Down stops here and leaves the key held.
      if (command.kind == Kind::Down) break;
      [[fallthrough]];
    case Kind::Up:
      key.type = Message::Type::KeyUp;
      messages.Post(key);
      break;
    case Kind::Shot:
      if (!WriteFrame(command.path)) Fail(command, "cannot write " + command.path);
      break;
    case Kind::Record: {
      std::error_code error;
      std::filesystem::create_directories(command.path, error);
      // Asks for the result itself, since create_directories also returns false for a folder that
      // already exists.
      if (!std::filesystem::is_directory(command.path, error)) {
        Fail(command, "cannot make the folder " + command.path);
        break;
      }
      recordFolder = command.path;
      // Each recording numbers from 1 again, so a second one into the same folder overwrites the
      // first one's pictures.
      recorded = 0;
      break;
    }
    case Kind::RecordOff:
      recordFolder.clear();
      break;
    case Kind::Audio:
      // A buffer still playing is not in Played() yet, so the file ends with the last one finished
      // or reset.
      if (!WriteWav(command.path, wave.Played())) Fail(command, "cannot write " + command.path);
      break;
    case Kind::Sleep:
      // Real time, unlike Wait: the simulated clock stands still meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(command.count));
      break;
    case Kind::Quit:
      scriptDone = true;
      PostQuit();
      break;
    case Kind::Move:
      PostPen(Message::Type::PenMove, command);
      break;
    case Kind::Click:
      PostPen(Message::Type::PenDown, command);
      PostPen(Message::Type::PenUp, command);
      break;
    case Kind::RightClick:
      // The desktop's right button is the keypad's Back wherever the pointer stands.
      PostPen(Message::Type::PenMove, command);
      Press(VirtualKeyOf(KeyCode::Back));
      break;
    case Kind::Type:
      for (char c : command.text) {
        // Only the typed character is made a capital, 'a' becoming 'A'; the key is looked up from
        // the character as the script has it.
        const char typed = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        Press(VirtualKeyOfCharacter(c), typed);
      }
      break;
    case Kind::Pad:
      Press(VirtualKeyOfPadButton(command.text));
      break;
    case Kind::Escape:
      Press(kEscapeVirtualKey);
      break;
    case Kind::Close:
      messages.Post(Message::Type::Close);
      break;
  }
}

void HeadlessPlatform::Press(uint32_t virtualKey, char character) {
  Message key;
  key.type = Message::Type::KeyDown;
  key.virtualKey = virtualKey;
  key.character = character;
  messages.Post(key);
  key.type = Message::Type::KeyUp;
  // The character goes with KeyDown alone, so one press types it once.
  key.character = 0;
  messages.Post(key);
}

void HeadlessPlatform::PostPen(Message::Type type, const ScriptCommand& command) {
  Message pen;
  pen.type = type;
  pen.x = command.x;
  pen.y = command.y;
  messages.Post(pen);
}

void HeadlessPlatform::Fail(const ScriptCommand& command, const std::string& message) {
  // The text is never empty, so Failed() turns true and PeekMessage carries out no further
  // command.
  failure = scriptName + ":" + std::to_string(command.line) + ": " + message;
  PostQuit();
}

}  // namespace zintaro::platform
