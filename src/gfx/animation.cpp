// Stepping animation sequences, and the .ani file that holds them.
#include "gfx/animation.h"

#include <algorithm>

#include "support/byte_stream.h"

namespace zintaro {

namespace {

// Within one step only the command index, the repeat counter and the signal bit change the way
// the script goes, so after 256 × 256 × 2 control commands one of these states has come round
// again and the step would never reach a frame, an event or the end.
constexpr uint32_t kMaxControlCommands = 256u * 256u * 2u;

uint8_t Jump(uint8_t index, int16_t param) { return static_cast<uint8_t>(index + (param & 0xFF)); }

}  // namespace

const AnimCommand* AnimSequence::CurrentCommand() const {
  if (current >= commands.size()) return nullptr;
  return &commands[current];
}

void AnimSequence::Rewind() {
  current = 0;
  next = 0;
  tick = 0;
}

int16_t AnimSequence::Step() {
  tick = static_cast<uint8_t>(tick + 1);
  if (tick < delay) return kNothingNew;
  tick = 0;
  const uint8_t onShow = current;
  for (uint32_t run = 0; run < kMaxControlCommands; ++run) {
    current = next;
    if (current >= commands.size()) return kEnded;
    const AnimCommand& command = commands[current];
    const auto following = static_cast<uint8_t>(current + 1);
    switch (command.type) {
      case AnimCommand::ShowFrame:
      case AnimCommand::HiddenFrame:
        next = following;
        return kFrame;
      case AnimCommand::Emit:
        next = following;
        return command.param;
      case AnimCommand::SetDelay:
        delay = static_cast<uint8_t>(command.param & 0xFF);
        tick = 0;
        next = following;
        break;
      case AnimCommand::SetRepeat:
        repeat = static_cast<uint8_t>((command.param & 0xFF) - 1);
        next = following;
        break;
      case AnimCommand::RepeatJump:
        if (repeat > 0) {
          next = Jump(current, command.param);
          --repeat;
        } else {
          next = following;
        }
        break;
      case AnimCommand::WaitSignal:
        if ((flags & kSignal) != 0) {
          flags = static_cast<uint8_t>(flags & ~kSignal);
          next = following;
        } else {
          next = Jump(current, command.param);
        }
        break;
      default:
        // An unknown command holds the sequence where it is.
        break;
    }
  }
  // A loop of control commands: the frame on show stays, and the next step takes the loop up
  // again, so a signal raised later still lets a waiting sequence go on.
  current = onShow;
  return kNothingNew;
}

AnimSequence* Animation::GetSequence(uint32_t index) {
  if (index >= sequences.size()) return nullptr;
  return sequences[index].get();
}

uint32_t Animation::AddSequence(AnimSequence sequence) {
  sequences.push_back(std::make_unique<AnimSequence>(std::move(sequence)));
  return static_cast<uint32_t>(sequences.size() - 1);
}

void Animation::SetName(std::string_view newName) {
  name.fill('\0');
  newName = newName.substr(0, std::min(newName.find('\0'), name.size() - 1));
  std::copy(newName.begin(), newName.end(), name.begin());
}

std::string_view Animation::Name() const {
  const std::string_view all(name.data(), name.size());
  return all.substr(0, all.find('\0'));
}

bool Animation::Load(const std::string& path) {
  Clear();
  ByteStream stream;
  if (!stream.Load(path)) return false;
  name.fill('\0');
  stream.ReadBytes(name.data(), static_cast<uint32_t>(name.size()));
  // A damaged count may promise more than the file holds: a record is read only while some of
  // the content is left, so each one costs at least a byte of the file.
  const int32_t sequenceCount = stream.ReadInt32();
  for (int32_t s = 0; s < sequenceCount && stream.ContentLeft(); ++s) {
    auto sequence = std::make_unique<AnimSequence>();
    const int32_t commandCount = stream.ReadInt32();
    for (int32_t c = 0; c < commandCount && stream.ContentLeft(); ++c) {
      AnimCommand command;
      command.type = stream.ReadUInt8();
      command.x = stream.ReadInt16();
      command.y = stream.ReadInt16();
      command.param = stream.ReadInt16();
      command.extra = stream.ReadUInt16();
      sequence->AddCommand(command);
    }
    sequences.push_back(std::move(sequence));
  }
  stream.Release();
  return true;
}

bool Animation::Save(const std::string& path) const {
  ByteStream stream;
  bool ok = stream.Append(name.data(), static_cast<uint32_t>(name.size())) &&
            stream.AppendInt32(static_cast<int32_t>(sequences.size()));
  for (const auto& sequence : sequences) {
    const std::vector<AnimCommand>& commands = sequence->Commands();
    ok = ok && stream.AppendInt32(static_cast<int32_t>(commands.size()));
    for (const AnimCommand& command : commands) {
      ok = ok && stream.AppendUInt8(static_cast<uint8_t>(command.type & 0xFF)) &&
           stream.AppendInt16(command.x) && stream.AppendInt16(command.y) &&
           stream.AppendInt16(command.param) && stream.AppendUInt16(command.extra);
    }
  }
  return ok && stream.Save(path);
}

}  // namespace zintaro
