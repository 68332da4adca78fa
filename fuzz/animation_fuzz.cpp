// Fuzz target: an animation file, loaded and then played.
//
// The sequences cost the file what they hold, and every step, played as the intro and online
// scores screens play it, ends with a frame, an event, the end or a frame of waiting, with the
// command on show agreeing with what the step said.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gfx/animation.h"
#include "support/byte_stream.h"

using zintaro::fuzz::Require;

namespace zintaro {
namespace {

constexpr uint64_t kHeader = 26 + 4;
constexpr uint64_t kSequenceHeader = 4;
constexpr uint64_t kCommandRecord = 9;
// Enough frames to run every command of a short script a few times over, and few enough that a
// script of control loops (the slowest a step can be) still runs many inputs a second.
constexpr uint32_t kSequencesPlayed = 4;
constexpr uint32_t kFramesPlayed = 48;
constexpr uint32_t kSignalEvery = 17;

void CheckCost(Animation& animation, uint32_t contentSize) {
  uint64_t claimed = kHeader;
  for (uint32_t s = 0; s < animation.SequenceCount(); ++s) {
    const AnimSequence* sequence = animation.GetSequence(s);
    Require(sequence != nullptr, "every index below the count has a sequence");
    claimed += kSequenceHeader + kCommandRecord * sequence->Commands().size();
    Require(sequence->CurrentCommand() == nullptr || sequence->Current() == 0,
            "a loaded sequence starts at its first command");
  }
  // Only the last record read may run past the end of the content.
  Require(claimed <= std::max<uint64_t>(contentSize, kHeader) + kCommandRecord,
          "the sequences cost no more than the file holds");
  Require(animation.GetSequence(animation.SequenceCount()) == nullptr,
          "an index past the sequences gives none");
}

void Play(AnimSequence& sequence) {
  // The frames counted since the last step, kept the way the sequence keeps them, tell a call
  // that stepped from one that only waited out the delay.
  uint8_t tick = 0;
  int loops = 0;
  for (uint32_t frame = 0; frame < kFramesPlayed; ++frame) {
    if (frame % kSignalEvery == kSignalEvery - 1) sequence.RaiseSignal();
    const uint8_t before = sequence.Current();
    tick = static_cast<uint8_t>(tick + 1);
    const bool steps = tick >= sequence.Delay();
    if (steps) tick = 0;
    const int16_t result = sequence.Step();
    const AnimCommand* shown = sequence.CurrentCommand();
    if (shown != nullptr)
      Require(&*sequence.Commands().begin() <= shown && shown < &*sequence.Commands().end(),
              "the command on show is one of the sequence's");
    if (result == AnimSequence::kNothingNew && !steps) continue;
    const bool eventOfOne = shown != nullptr && shown->type == AnimCommand::Emit &&
                            shown->param == AnimSequence::kNothingNew;
    if (result == AnimSequence::kNothingNew && !eventOfOne) {
      // A step that found only a loop of control commands keeps the frame on show. Such a step
      // is the slowest there is and every later one repeats it, so after a second one (with the
      // signal raised in between, which may open the loop) there is nothing more to learn.
      Require(sequence.Current() == before, "a step caught in a loop keeps what was on show");
      if (++loops == 2) return;
      sequence.RaiseSignal();
      continue;
    }
    Require(steps, "the sequence steps every time its delay has passed, and only then");
    if (shown == nullptr) {
      Require(result == AnimSequence::kEnded, "nothing on show after a frame or an event");
      // The online scores screen loops its sequence.
      sequence.Rewind();
      tick = 0;
      Require(sequence.Current() == 0, "rewinding goes back to the first command");
      continue;
    }
    switch (shown->type) {
      case AnimCommand::ShowFrame:
      case AnimCommand::HiddenFrame:
        Require(result == AnimSequence::kFrame, "a frame on show was reported as a frame");
        break;
      case AnimCommand::Emit:
        Require(result == shown->param, "an event on show was reported with its value");
        break;
      default:
        Require(false, "a step stops only at a frame, an event or the end");
    }
  }
}

}  // namespace
}  // namespace zintaro

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zintaro;
  const std::string path = fuzz::WriteInput("input.ani", data, size);
  Animation animation;
  Require(animation.Load(path), "an animation that can be opened loads");
  Require(animation.Name().size() <= 26, "the name stays inside its field");
  ByteStream content;
  Require(content.Load(path), "the written file loads");
  CheckCost(animation, content.Size());
  const uint32_t played = std::min(animation.SequenceCount(), kSequencesPlayed);
  for (uint32_t s = 0; s < played; ++s) Play(*animation.GetSequence(s));
  return 0;
}
