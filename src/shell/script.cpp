// The commands of a scripted run, parsed from text with one command a line.
#include "shell/script.h"

#include <limits>

#include "shell/key_table.h"
#include "support/whole_number.h"

namespace zintaro {
namespace {

// Turns script text into a list of commands and stops at the first line it cannot accept.
// ParseScript cuts the text into lines, skips blanks and remarks, and hands the rest to ParseLine,
// which splits off the first word and checks what follows it. ParseLine answers with an error
// text, empty on success, to which ParseScript adds the line number. Key and button names are
// looked up during parsing, so a misspelt one is reported before any command is handed on as a
// complete script.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Narrows the view without copying, so the result is valid only as long as the text it points
// into.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool ParseCount(std::string_view text, uint32_t& value) {
  uint64_t result = 0;
  if (!ParseWholeNumber(text, std::numeric_limits<uint32_t>::max(), result)) return false;
  value = static_cast<uint32_t>(result);
  return true;
}

// "X Y": two whole numbers that fit a pen position.
bool ParsePoint(std::string_view text, uint16_t& x, uint16_t& y) {
  // Cuts at the first blank only; further blanks stay in the second part until Trim removes them,
  // so "12   34" reads as 12 and 34.
  const std::size_t blank = text.find_first_of(" \t");
  if (blank == std::string_view::npos) return false;
  uint64_t first = 0;
  uint64_t second = 0;
  if (!ParseWholeNumber(text.substr(0, blank), UINT16_MAX, first) ||
      !ParseWholeNumber(Trim(text.substr(blank)), UINT16_MAX, second))
    return false;
  // Written only after both numbers have passed, so a failed parse leaves x and y as they were.
  x = static_cast<uint16_t>(first);
  y = static_cast<uint16_t>(second);
  return true;
}

bool Typeable(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

// Parses one trimmed, non-empty line; the message is empty on success.
std::string ParseLine(std::string_view line, ScriptCommand& command) {
  using Kind = ScriptCommand::Kind;
  // Without a blank in the line the whole of it is the word and the argument stays empty.
  std::string_view word = line;
  std::string_view argument;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (IsBlank(line[i])) {
      word = line.substr(0, i);
      // Blanks inside the argument are kept, which key names such as "Left Menu" and file names
      // with spaces rely on.
      argument = Trim(line.substr(i));
      break;
    }

  const std::string quoted = "\"" + std::string(argument) + "\"";
  if (word == "wait" || word == "sleep") {
    command.kind = word == "wait" ? Kind::Wait : Kind::Sleep;
    if (argument.empty()) return std::string(word) + " needs a number";
    if (!ParseCount(argument, command.count))
      return std::string(word) + " needs a whole number from 0 to 4294967295, not " + quoted;
    return {};
  }
  if (word == "key" || word == "down" || word == "up") {
    command.kind = word == "key" ? Kind::Key : word == "down" ? Kind::Down : Kind::Up;
    if (argument.empty()) return std::string(word) + " needs a key name";
    // The label must match exactly, capitals included: "Left" is found, "left" is not.
    command.key = KeyFromName(argument);
    if (command.key == KeyCode::None) return "unknown key name " + quoted;
    return {};
  }
  if (word == "shot" || word == "audio" || word == "record") {
    command.kind = word == "shot" ? Kind::Shot : word == "audio" ? Kind::Audio : Kind::Record;
    if (argument.empty()) return std::string(word) + " needs a file name";
    // "off" is a reserved word for record alone; "shot off" writes to a file named "off".
    if (command.kind == Kind::Record && argument == "off")
      command.kind = Kind::RecordOff;
    else
      command.path = argument;
    return {};
  }
  if (word == "move" || word == "click" || word == "rclick") {
    command.kind = word == "move" ? Kind::Move : word == "click" ? Kind::Click : Kind::RightClick;
    if (!ParsePoint(argument, command.x, command.y))
      return std::string(word) + " needs X Y, two whole numbers from 0 to 65535, not " + quoted;
    return {};
  }
  if (word == "type") {
    command.kind = Kind::Type;
    if (argument.empty()) return "type needs the text to type";
    // One character outside the set refuses the whole line, so no part of the text is typed.
    for (char c : argument)
      if (!Typeable(c)) return "type takes letters, digits and spaces, not " + quoted;
    command.text = argument;
    return {};
  }
  if (word == "pad") {
    command.kind = Kind::Pad;
    if (argument.empty()) return "pad needs a button name";
    // Serves only as a check that the button exists; the command keeps the name, not the code.
    if (VirtualKeyOfPadButton(argument) == 0) return "unknown controller button " + quoted;
    command.text = argument;
    return {};
  }
  if (word == "quit" || word == "escape" || word == "close") {
    command.kind = word == "quit" ? Kind::Quit : word == "escape" ? Kind::Escape : Kind::Close;
    if (!argument.empty()) return std::string(word) + " takes nothing after it, not " + quoted;
    return {};
  }
  return "unknown command \"" + std::string(word) + "\"";
}

}  // namespace

bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error) {
  uint32_t number = 0;
  while (!text.empty()) {
    // Counts skipped lines too, so the number matches the line in the script's text.
    ++number;
    const std::size_t end = text.find('\n');
    // A last line without a newline gives npos, and substr then takes all that is left. Trim also
    // removes the '\r' of a line ending in "\r\n".
    const std::string_view line = Trim(text.substr(0, end));
    // Shortening the text on every pass is what ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A '#' starts a remark only at the front of a line, so "key #" still names the hash key.
    if (line.empty() || line.front() == '#') continue;

    ScriptCommand command;
    command.line = number;
    std::string message = ParseLine(line, command);
    if (!message.empty()) {
      error.line = number;
      error.message = std::move(message);
      return false;
    }
    // Appends without clearing first, so commands the caller already had in the list stay before
    // these.
    commands.push_back(std::move(command));
  }
  return true;
}

}  // namespace zintaro
