// Fuzz target: the script of a headless run.
//
// A script is either taken whole, every command well formed and tied to its line, or refused
// at a line that exists with a message that says what is wrong.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "shell/script.h"

using zintaro::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  using Kind = ScriptCommand::Kind;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n') + 1);

  std::vector<ScriptCommand> commands;
  ScriptError error;
  const bool parsed = ParseScript(text, commands, error);
  if (!parsed) {
    Require(error.line >= 1 && error.line <= lines, "a refused script names one of its lines");
    Require(!error.message.empty(), "a refused script says why");
    // The message quotes at most the faulty line.
    Require(error.message.size() <= size + 64, "the message is no longer than the line needs");
  }
  uint32_t previous = 0;
  for (const ScriptCommand& command : commands) {
    Require(command.line > previous && command.line <= lines, "commands come in line order");
    if (!parsed) Require(command.line < error.line, "only the commands before a fault are kept");
    previous = command.line;
    switch (command.kind) {
      case Kind::Key:
      case Kind::Down:
      case Kind::Up:
        Require(command.key != KeyCode::None, "a key command names a key");
        break;
      case Kind::Shot:
      case Kind::Record:
      case Kind::Audio:
        Require(!command.path.empty() && command.path.find('\n') == std::string::npos,
                "a file command names a file on its line");
        Require(command.path.front() != ' ' && command.path.back() != ' ',
                "a file name is trimmed");
        break;
      default:
        break;
    }
  }
  Require(commands.size() <= lines, "at most one command a line");
  return 0;
}
