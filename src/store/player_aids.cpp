// The aids' file: one "name=on" or "name=off" line each.
#include "store/player_aids.h"

#include <array>
#include <cstdint>
#include <vector>

#include "store/file_replace.h"

namespace zintaro {
namespace {

// Converts the aids to text and back through one table, kLines, which pairs each name in the file
// with its member, so writing and parsing cannot disagree on a spelling. Load passes what it read
// to FromText, and Save passes the result of ToText to ReplaceFile.
struct AidLine {
  std::string_view name;
  bool PlayerAids::*value;
};

constexpr std::array<AidLine, 4> kLines = {{{"hints", &PlayerAids::hints},
                                            {"group_preview", &PlayerAids::groupPreview},
                                            {"block_symbols", &PlayerAids::blockSymbols},
                                            {"undo", &PlayerAids::undo}}};

// Blanks around a name or a value, and the carriage return of a file edited elsewhere, do not
// count.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void PlayerAids::Load(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kLargestFile, bytes)) return;
  FromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool PlayerAids::Save(const std::string& path) const {
  const std::string text = ToText();
  return ReplaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string PlayerAids::ToText() const {
  std::string text;
  for (const AidLine& line : kLines) {
    text += line.name;
    text += this->*line.value ? "=on\n" : "=off\n";
  }
  return text;
}

// Lines apply in order, so the later of two for one name wins, and an aid without a valid line
// keeps its present value.
void PlayerAids::FromText(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a line feed gives npos: substr then took all the rest, and emptying the
    // text here ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = Trimmed(line.substr(0, equals));
    // Cut at the first equals sign and trimmed, " undo = on" gives "undo" and "on"; "undo=ON" is
    // skipped below, since case counts.
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (value != "on" && value != "off") continue;
    for (const AidLine& known : kLines) {
      if (known.name == name) this->*known.value = value == "on";
    }
  }
}

}  // namespace zintaro
