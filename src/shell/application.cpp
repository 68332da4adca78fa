// The application base: the back buffer, the sound output, the frame loop and the messages.
#include "shell/application.h"

#include <cstring>

#include "shell/key_table.h"

namespace zintaro {
namespace {

// Drives the game on top of a platform: Step empties the message queue through Dispatch, which
// turns messages into virtual calls, then runs Frame when one is due and copies the back buffer
// out if a redraw was asked for. Construction opens the sound and blanks the key-click setting;
// Init must follow before the loop starts, and the destructor undoes what was set up. The pace
// rests on lastFrame, which Step writes and UntilNextFrame reads.
constexpr const char* kKeyClickKey = "ControlPanel\\Sounds\\Keypress";
constexpr const char* kKeyClickValue = "Script";

// `folder` ends in '/'; the name's backslashes become the system's separators.
std::string JoinPath(std::string folder, std::string_view name) {
  for (char c : name) folder.push_back(c == '\\' ? '/' : c);
  return folder;
}

}  // namespace

// The sound takes its output from the parameter because machine is declared after it and is not
// bound yet when sound is initialized.
Application::Application(platform::Platform& platform, int32_t columns, int32_t rows)
    : width(columns),
      height(rows),
      backBuffer(columns, rows),
      sound(platform.Wave()),
      machine(platform) {
  sound.Open();
  MuteKeyClicks();
}

// Closes in the reverse order of Init and only what its flags mark as opened, so it also serves
// after an Init that stopped halfway.
Application::~Application() {
  if (inputOpen) machine.CloseInput();
  if (displayOpen) machine.CloseDisplay();
  if (windowCreated) machine.DestroyMainWindow();
  RestoreKeyClicks();
  sound.Close();
}

void Application::KeyUp(KeyCode) {}
void Application::KeyDown(KeyCode) {}
void Application::PenDown(uint16_t, uint16_t) {}
void Application::PenUp(uint16_t, uint16_t) {}
void Application::PenMove(uint16_t, uint16_t) {}
void Application::FocusLost() {}
void Application::FocusGained() {}
bool Application::Typed(char) { return false; }
KeyCode Application::ContextKey(uint32_t) { return KeyCode::Back; }
void Application::Close() { Quit(); }
bool Application::Still() const { return false; }

bool Application::Init() {
  windowCreated = machine.CreateMainWindow(width, height);
  if (!windowCreated) return false;
  displayOpen = machine.OpenDisplay();
  if (!displayOpen) return false;
  inputOpen = machine.OpenInput();
  return inputOpen;
}

void Application::Run() {
  while (Step()) {
    const uint32_t wait = UntilNextFrame();
    if (wait == 0) continue;
    if (Still())
      machine.WaitStill(wait);
    else
      machine.WaitMessage(wait);
  }
}

bool Application::Step() {
  platform::Message message;
  // Input is handled before the frame so that the frame sees it. Quit returns at once, with no
  // further frame.
  while (machine.PeekMessage(message)) {
    if (message.type == platform::Message::Type::Quit) return false;
    Dispatch(message);
  }
  if (UntilNextFrame() > 0) return true;
  firstFrame = false;
  // Taken before Frame, so the time the frame itself needs counts towards the period: after 5 ms
  // of work, 11 ms are left to wait.
  lastFrame = machine.TickCount();
  machine.StartFrame();
  Frame();
  if (flags & kRedraw) {
    Present();
    // Clears only the redraw bit; the other bits belong to derived classes.
    flags = static_cast<uint8_t>(flags & ~kRedraw);
    sound.Pump();
  }
  return true;
}

uint32_t Application::UntilNextFrame() const {
  if (firstFrame) return 0;
  // Unsigned, so a clock that wraps around keeps the pace. A late frame is not made up: the
  // next one is timed from the late one's start.
  const uint32_t elapsed = machine.TickCount() - lastFrame;
  // With lastFrame at 0xFFFFFFFA and the clock at 4, elapsed is 10 and 6 ms remain; at 16 or more
  // the frame is due.
  return elapsed < kFramePeriod ? kFramePeriod - elapsed : 0;
}

void Application::Dispatch(const platform::Message& message) {
  using Type = platform::Message::Type;
  switch (message.type) {
    case Type::SetFocus:
      // The display is resumed before the handler runs, so that drawing done there can find it in
      // service.
      machine.ResumeDisplay();
      FocusGained();
      break;
    case Type::KillFocus:
      machine.SuspendDisplay();
      FocusLost();
      break;
    case Type::Close:
      Close();
      break;
    case Type::KeyDown:
    case Type::KeyUp: {
      // Text entry gets the key first. Only the KeyDown is swallowed: the later KeyUp message is
      // still translated and sent, so a handler may see a release without its press.
      if (message.type == Type::KeyDown && message.character != 0 && Typed(message.character))
        break;
      // These two codes are not in the key table, so TranslateKey would drop them as None.
      const bool contextual = message.virtualKey == kEscapeVirtualKey ||
                              message.virtualKey == kStartVirtualKey;
      const KeyCode code =
          contextual ? ContextKey(message.virtualKey) : TranslateKey(message.virtualKey);
      if (code == KeyCode::None) break;
      if (message.type == Type::KeyDown)
        KeyDown(code);
      else
        KeyUp(code);
      break;
    }
    case Type::PenDown:
    case Type::PenUp:
    case Type::PenMove: {
      const bool moved = !penKnown || message.x != penX || message.y != penY;
      // Presses and releases update the position too, so a move to the pixel just pressed is not
      // passed on.
      penKnown = true;
      penX = message.x;
      penY = message.y;
      if (message.type == Type::PenDown)
        PenDown(message.x, message.y);
      else if (message.type == Type::PenUp)
        PenUp(message.x, message.y);
      else if (moved)
        PenMove(message.x, message.y);
      break;
    }
    case Type::Quit:
      break;
  }
}

void Application::Present() {
  uint16_t* display = machine.BeginDraw();
  if (display == nullptr) return;
  std::memcpy(display, backBuffer.Pixels(), static_cast<std::size_t>(backBuffer.SizeInBytes()));
  machine.EndDraw();
}

void Application::Quit() { machine.PostQuit(); }

bool Application::BuildPath(char* out, std::size_t outSize, std::string_view name) const {
  const std::string path = BuildPath(name);
  // The comparison is >= because the zero byte needs room: a path of 10 characters takes an
  // outSize of at least 11.
  if (path.empty() || path.size() >= outSize) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

std::string Application::BuildPath(std::string_view name) const {
  const std::string module = machine.ModulePath();
  const std::size_t slash = module.rfind('/');
  if (slash == std::string::npos) return {};
  // The + 1 keeps the slash that JoinPath expects: "/games/zintaro" gives "/games/".
  return JoinPath(module.substr(0, slash + 1), name);
}

std::string Application::DataPath(std::string_view name) const {
  const std::string folder = machine.DataFolder();
  if (folder.empty()) return {};
  return JoinPath(folder.back() == '/' ? folder : folder + "/", name);
}

void Application::MuteKeyClicks() {
  platform::Registry& registry = machine.Settings();
  if (registry.OpenKey(kKeyClickKey)) {
    std::string value;
    // savedKeyClick changes only on a successful read; otherwise it stays empty, and that is what
    // RestoreKeyClicks writes back.
    if (registry.QueryValue(kKeyClickKey, kKeyClickValue, value)) savedKeyClick = value;
  }
  WriteKeyClick("");
}

void Application::RestoreKeyClicks() { WriteKeyClick(savedKeyClick); }

void Application::WriteKeyClick(const std::string& text) {
  platform::Registry& registry = machine.Settings();
  if (registry.OpenKey(kKeyClickKey) || registry.CreateKey(kKeyClickKey))
    registry.SetValue(kKeyClickKey, kKeyClickValue, text);
  // Told also when the store could not be written: the device then rereads what it holds.
  registry.BroadcastChange();
}

}  // namespace zintaro
