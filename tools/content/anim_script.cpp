// Reading animation scripts.
#include "anim_script.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "source_text.h"

namespace zintaro::content {

namespace {

// A sequence's command indexes are 8-bit: the game reaches only its first 256 commands.
constexpr size_t kMostCommands = 256;

// The whole word must be one decimal number: "12x" stops at the x and an empty word yields no
// digits, so both are refused. A number too large for long comes back from strtol as its limit,
// which the range check then turns away. On failure value keeps what it had.
bool ParseInt(const std::string& word, int32_t low, int32_t high, int32_t& value) {
  char* end = nullptr;
  const long parsed = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0' || parsed < low || parsed > high) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

AnimCommand Command(int32_t type, int32_t param, int32_t x = 0, int32_t y = 0) {
  AnimCommand command;
  command.type = type;
  command.param = static_cast<int16_t>(param);
  command.x = static_cast<int16_t>(x);
  command.y = static_cast<int16_t>(y);
  return command;
}

// Collects one script's commands in its own sequences and hands them to the target only at the
// end. Line turns each script line into commands through Add, Image and Number, and these leave
// their complaint in problem by way of Fail. The delay in force and the repeats still open carry
// over from line to line, so one reader serves one script.
class ScriptReader {
 public:
  ScriptReader(std::string_view sourceName, const ImageNames& imageNames, Animation& target)
      : fileName(sourceName), names(imageNames), animation(target) {}

  // Stops at the first mistake. The target is untouched until Finish, so a script with a bad line
  // leaves the animation as it was.
  bool Read(std::string_view text, std::string& error) {
    for (const SourceLine& line : SplitLines(text)) {
      const std::vector<std::string> words = Words(line.text);
      if (words.empty() || words[0][0] == ';') continue;
      lineNumber = line.number;
      if (!Line(words)) {
        error = Where(fileName, lineNumber, problem);
        return false;
      }
    }
    // Repeats close from the innermost outwards, so the last entry is the latest one still open.
    if (!repeats.empty()) {
      error = Where(fileName, repeats.back().line, "this 'repeat' has no 'again'");
      return false;
    }
    return Finish(error);
  }

 private:
  struct OpenRepeat {
    size_t first;  // index of the first command that repeats
    int32_t line;
  };

  // The result is false without exception, so a caller can return it directly; Read adds the file
  // and line to the text.
  bool Fail(std::string what) {
    problem = std::move(what);
    return false;
  }

  // Names are looked up first: if the sheet calls an image "12", that word means the named image
  // and not index 12.
  bool Image(const std::string& word, int32_t& index) {
    const auto named = names.find(word);
    if (named != names.end()) {
      index = named->second;
      return true;
    }
    if (ParseInt(word, 0, 32767, index)) return true;
    return Fail("no image is called '" + word + "'");
  }

  bool Number(const std::string& word, int32_t low, int32_t high, int32_t& value) {
    if (ParseInt(word, low, high, value)) return true;
    return Fail("expected a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not '" + word + "'");
  }

  bool Add(const AnimCommand& command) {
    if (sequences.empty()) return Fail("commands belong to a sequence; start one with 'sequence'");
    sequences.back().push_back(command);
    return true;
  }

  // Operators with a fixed number of words test it together with the name, so a known command with
  // a word too many or too few falls through to the last Fail. One line may add several commands
  // or none.
  bool Line(const std::vector<std::string>& words) {
    const std::string& op = words[0];
    const size_t n = words.size();
    int32_t a = 0, b = 0, c = 0, d = 0, image = 0;
    if (op == "name") {
      const std::string text = n > 1 ? JoinFrom(words, 1) : std::string();
      if (text.size() > 25) return Fail("a name holds at most 25 characters");
      name = text;
      return true;
    }
    if (op == "sequence" && n == 1) {
      sequences.emplace_back();
      // No command is added here; this only resets what a later 'hold' puts back, so a delay from
      // the sequence before doesn't leak into this one.
      delay = 0;
      return true;
    }
    if (op == "delay" && n == 2) {
      if (!Number(words[1], 0, 255, a)) return false;
      delay = a;
      return Add(Command(AnimCommand::SetDelay, a));
    }
    if ((op == "show" || op == "hidden") && (n == 2 || n == 4)) {
      if (!Image(words[1], image)) return false;
      if (n == 4 && (!Number(words[2], -32768, 32767, a) || !Number(words[3], -32768, 32767, b)))
        return false;
      return Add(
          Command(op == "show" ? AnimCommand::ShowFrame : AnimCommand::HiddenFrame, image, a, b));
    }
    if (op == "hold" && n == 5) {
      if (!Image(words[1], image) || !Number(words[2], -32768, 32767, a) ||
          !Number(words[3], -32768, 32767, b) || !Number(words[4], 1, 255, c))
        return false;
      // After 'delay 4', a hold of 10 frames becomes delay 10, show, delay 4. Without the last
      // command the steps that follow would keep the hold's delay.
      return Add(Command(AnimCommand::SetDelay, c)) &&
             Add(Command(AnimCommand::ShowFrame, image, a, b)) &&
             Add(Command(AnimCommand::SetDelay, delay));
    }
    if (op == "fall" && n == 6) {
      if (!Image(words[1], image) || !Number(words[2], -32768, 32767, a) ||
          !Number(words[3], -32768, 32767, b) || !Number(words[4], -32768, 32767, c) ||
          !Number(words[5], 1, 255, d))
        return false;
      // Distance grows with the square of the time, as under gravity; the last step lands.
      for (int32_t step = 1; step <= d; ++step) {
        // Steps count from 1, so Y1 itself isn't shown and the last step has t = 1, exactly Y2.
        // From 0 to 100 in 4 steps, y runs 6, 25, 56, 100.
        const double t = static_cast<double>(step) / d;
        const auto y = static_cast<int32_t>(std::lround(b + (c - b) * t * t));
        if (!Add(Command(AnimCommand::ShowFrame, image, a, y))) return false;
      }
      return true;
    }
    if (op == "repeat" && n == 2) {
      if (!Number(words[1], 1, 256, a)) return false;
      // The count is kept in 8 bits, so 256 is stored as 0.
      if (!Add(Command(AnimCommand::SetRepeat, a & 0xFF))) return false;
      // Taken after the repeat command was added, so the size is the index of the command behind
      // it and the jump back doesn't set the count again.
      repeats.push_back({sequences.back().size(), lineNumber});
      return true;
    }
    if (op == "again" && n == 1) {
      if (repeats.empty()) return Fail("'again' without a 'repeat' before it");
      const size_t first = repeats.back().first;
      repeats.pop_back();
      // The size is the index the jump itself will get, which makes the distance relative to the
      // jump. With the first repeated command at 3 and the jump at 5, back is -2, stored as 254 in
      // the low 8 bits.
      const auto back = static_cast<int32_t>(first) - static_cast<int32_t>(sequences.back().size());
      return Add(Command(AnimCommand::RepeatJump, back & 0xFF));
    }
    if (op == "wait" && n == 2) {
      if (!Number(words[1], -128, 255, a)) return false;
      // A negative jump is stored as its low 8 bits, so -1 and 255 give the same command.
      return Add(Command(AnimCommand::WaitSignal, a & 0xFF));
    }
    if (op == "emit" && n == 2) {
      if (!Number(words[1], -32768, 32767, a)) return false;
      return Add(Command(AnimCommand::Emit, a));
    }
    return Fail("not a command, or the wrong number of words: '" + op + "'");
  }

  static std::string JoinFrom(const std::vector<std::string>& words, size_t from) {
    std::string text;
    for (size_t i = from; i < words.size(); ++i) {
      if (i > from) text += ' ';
      text += words[i];
    }
    return text;
  }

  // Lengths are checked here, on the finished commands, since one script line can add many: a fall
  // of 200 steps counts as 200. When a sequence is too long, the target is left with the name and
  // the sequences before it.
  bool Finish(std::string& error) {
    animation.Clear();
    animation.SetName(name);
    for (size_t i = 0; i < sequences.size(); ++i) {
      if (sequences[i].size() > kMostCommands) {
        error = std::string(fileName) + ": sequence " + std::to_string(i) + " has " +
                std::to_string(sequences[i].size()) + " commands; the game plays at most 256";
        return false;
      }
      animation.AddSequence(AnimSequence(sequences[i]));
    }
    return true;
  }

  std::string_view fileName;
  // The names and the target belong to the caller and must outlive the reader.
  const ImageNames& names;
  Animation& animation;
  std::vector<std::vector<AnimCommand>> sequences;
  std::vector<OpenRepeat> repeats;
  std::string name;
  std::string problem;
  int32_t lineNumber = 0;
  int32_t delay = 0;
};

}  // namespace

bool ParseAnimScript(std::string_view fileName, std::string_view text, const ImageNames& names,
                     Animation& animation, std::string& error) {
  ScriptReader reader(fileName, names, animation);
  return reader.Read(text, error);
}

}  // namespace zintaro::content
