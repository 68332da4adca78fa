// Animation scripts: numbered sequences of frame and control commands, stepped once a frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zintaro {

struct AnimCommand {
  enum Type : int32_t {
    ShowFrame = 0,    // param: sprite index, drawn at (x, y) from the screen's anchor
    SetDelay = 1,     // low byte of param: frames per step
    SetRepeat = 2,    // low byte of param: pass count N of the stretch that follows (0 means 256)
    RepeatJump = 3,   // low byte of param: jump back to the stretch while passes remain
    WaitSignal = 4,   // low byte of param: jump taken while the signal is not raised
    Emit = 5,         // param: the event value that the step returns
    HiddenFrame = 6,  // like ShowFrame, but nothing is drawn
  };

  int32_t type = ShowFrame;
  int16_t x = 0;
  int16_t y = 0;
  int16_t param = 0;
  uint16_t extra = 0;
};

class AnimSequence {
 public:
  // Step results; any other value is the param of an Emit.
  static constexpr int16_t kEnded = 0;
  static constexpr int16_t kNothingNew = 1;
  static constexpr int16_t kFrame = 2;

  AnimSequence() = default;
  explicit AnimSequence(std::vector<AnimCommand> script) : commands(std::move(script)) {}

  // The command on show, or none once the sequence has run past its last command.
  const AnimCommand* CurrentCommand() const;
  int16_t Step();
  // Back to the first command; the delay, the repeat counter and the signal stay.
  void Rewind();
  void RaiseSignal() { flags |= kSignal; }

  void AddCommand(const AnimCommand& command) { commands.push_back(command); }
  const std::vector<AnimCommand>& Commands() const { return commands; }
  uint8_t Current() const { return current; }
  uint8_t Delay() const { return delay; }

 private:
  static constexpr uint8_t kSignal = 1;

  uint8_t flags = 0;
  uint8_t delay = 0;
  uint8_t tick = 0;
  uint8_t repeat = 0;
  uint8_t current = 0;
  uint8_t next = 0;
  std::vector<AnimCommand> commands;
};

class Animation {
 public:
  // Replaces the sequences with those of the .ani file; false, with none, when it cannot be opened.
  bool Load(const std::string& path);
  // False when the file cannot be written.
  bool Save(const std::string& path) const;
  void Clear() { sequences.clear(); }
  // None when index is not below the number of sequences. The sequence stays valid until the
  // animation is cleared, loaded again or destroyed.
  AnimSequence* GetSequence(uint32_t index);

  // Building an animation in code; returns the index of the new sequence.
  uint32_t AddSequence(AnimSequence sequence);
  uint32_t SequenceCount() const { return static_cast<uint32_t>(sequences.size()); }
  // At most 25 characters are kept.
  void SetName(std::string_view newName);
  std::string_view Name() const;

 private:
  std::vector<std::unique_ptr<AnimSequence>> sequences;
  std::array<char, 26> name{};
};

}  // namespace zintaro
