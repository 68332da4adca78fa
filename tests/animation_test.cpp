// Tests of animation scripts: stepping every command type, endless control loops, the .ani file.
#include "gfx/animation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Script = std::vector<AnimCommand>;

// Runs small command scripts through AnimSequence and whole files through Animation, and compares
// what comes out with expected values. Make builds commands that differ only in type and param,
// StepMany turns a run into pairs of result and index, and in the table tests the length of the
// expected list sets how many steps are made. A sequence keeps its position, delay, repeat count
// and signal between steps, so the order of calls inside a test matters. The file tests write into
// the fixture's folder, with Save or byte by byte, and load the result back.
AnimCommand Make(int32_t type, int16_t param) { return AnimCommand{type, 0, 0, param, 0}; }

// Step results, each with the index of the command then current (-1 when there is none).
struct Stepped {
  // 0 when the script has ended, 1 when nothing new happened, 2 for a shown or hidden frame; an
  // Emit command gives its own param, which may be negative.
  int result;
  int current;
  bool operator==(const Stepped&) const = default;
};

// Does not stop at a result of 0, so a list can also show what a finished sequence answers.
std::vector<Stepped> StepMany(AnimSequence& sequence, int steps) {
  std::vector<Stepped> out;
  for (int i = 0; i < steps; ++i) {
    const int result = sequence.Step();
    const AnimCommand* command = sequence.CurrentCommand();
    // CurrentCommand points into the vector that Commands returns, so the difference of the two
    // pointers is the index.
    out.push_back({result, command == nullptr ? -1 : static_cast<int>(command - sequence.Commands().data())});
  }
  return out;
}

// Lets a failed comparison print its pairs as {2,1}. It stands in the namespace of Stepped so that
// GoogleTest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Stepped& s) {
  return os << "{" << s.result << "," << s.current << "}";
}

// With a delay of 3 something new comes on every third step: frames on steps 1 and 4, the end on
// step 7. The delay goes on counting after the end, so two 1s follow before the next 0. In the
// last case the jump adds 255 to index 2, and 257 wraps to 1 in a byte, just as -1 would.
TEST(AnimSequence, ScriptsStepAsWritten) {
  struct Case {
    const char* what;
    Script script;
    std::vector<Stepped> steps;
  } cases[] = {
      {"no commands", {}, {{0, -1}, {0, -1}}},
      {"a delay of 3",
       {Make(AnimCommand::SetDelay, 3), Make(AnimCommand::ShowFrame, 10), Make(AnimCommand::ShowFrame, 11)},
       {{2, 1}, {1, 1}, {1, 1}, {2, 2}, {1, 2}, {1, 2}, {0, -1}, {1, -1}, {1, -1}, {0, -1}}},
      {"three passes",
       {Make(AnimCommand::SetRepeat, 3), Make(AnimCommand::ShowFrame, 10), Make(AnimCommand::ShowFrame, 11),
        Make(AnimCommand::RepeatJump, -2)},
       {{2, 1}, {2, 2}, {2, 1}, {2, 2}, {2, 1}, {2, 2}, {0, -1}}},
      {"an event between frames",
       {Make(AnimCommand::ShowFrame, 10), Make(AnimCommand::Emit, 7), Make(AnimCommand::ShowFrame, 11)},
       {{2, 0}, {7, 1}, {2, 2}, {0, -1}}},
      {"a hidden frame and a negative event",
       {Make(AnimCommand::HiddenFrame, 10), Make(AnimCommand::Emit, -300)},
       {{2, 0}, {-300, 1}, {0, -1}}},
      {"a jump wraps round the byte",
       {Make(AnimCommand::SetRepeat, 2), Make(AnimCommand::ShowFrame, 10),
        Make(AnimCommand::RepeatJump, 255)},
       {{2, 1}, {2, 1}, {0, -1}}},
  };
  for (Case& c : cases) {
    AnimSequence sequence(c.script);
    EXPECT_EQ(StepMany(sequence, static_cast<int>(c.steps.size())), c.steps) << c.what;
  }
}

// Zero means neither no passes nor endless ones: the count behaves like a byte that is lowered
// before it is tested.
TEST(AnimSequence, ARepeatOfZeroRuns256Passes) {
  AnimSequence sequence(
      {Make(AnimCommand::SetRepeat, 0), Make(AnimCommand::ShowFrame, 1), Make(AnimCommand::RepeatJump, -1)});
  // Counts the steps that give a frame. The bound of 1000 makes a script that never ends fail on
  // the count instead of hanging.
  int frames = 0;
  while (sequence.Step() == 2 && frames < 1000) ++frames;
  EXPECT_EQ(frames, 256);
}

TEST(AnimSequence, WaitSignalHoldsTheFrameUntilRaised) {
  AnimSequence sequence({Make(AnimCommand::ShowFrame, 10), Make(AnimCommand::WaitSignal, -1),
                         Make(AnimCommand::ShowFrame, 11)});
  // Without a signal the wait at index 1 jumps by -1, back to the frame at index 0, within the
  // same step. The result is therefore 2 each time, not 1.
  EXPECT_EQ(StepMany(sequence, 4), (std::vector<Stepped>{{2, 0}, {2, 0}, {2, 0}, {2, 0}}));
  sequence.RaiseSignal();
  EXPECT_EQ(StepMany(sequence, 2), (std::vector<Stepped>{{2, 2}, {0, -1}}));
  // The signal was used up: played again, the sequence waits again.
  sequence.Rewind();
  EXPECT_EQ(StepMany(sequence, 3), (std::vector<Stepped>{{2, 0}, {2, 0}, {2, 0}}));
}

TEST(AnimSequence, RewindKeepsTheDelay) {
  AnimSequence sequence({Make(AnimCommand::SetDelay, 2), Make(AnimCommand::ShowFrame, 10)});
  EXPECT_EQ(StepMany(sequence, 3), (std::vector<Stepped>{{2, 1}, {1, 1}, {0, -1}}));
  sequence.Rewind();
  EXPECT_EQ(sequence.Current(), 0);
  // The third step reported the end and began a new delay of 2, so the next step is an idle one.
  // Rewind moves the position but does not cancel that: first comes 1 with command 0 current, then
  // the frame at index 1.
  EXPECT_EQ(StepMany(sequence, 2), (std::vector<Stepped>{{1, 0}, {2, 1}}));
}

// Control commands can circle without reaching a frame, which would keep a single Step running
// forever. Such a step has to give 1 and leave the current command where it was before: with a
// frame at index 0 and a wait at index 1 that jumps to itself, the index stays 0. A type above 6
// stalls the script too, so the frame behind it is not reached.
TEST(AnimSequence, EndlessControlLoopsEndTheStepWithNothingNew) {
  struct Case {
    const char* what;
    Script script;
    std::vector<Stepped> steps;
  } cases[] = {
      {"a wait jumping to itself", {Make(AnimCommand::WaitSignal, 0)}, {{1, 0}, {1, 0}}},
      {"a wait after a frame",
       {Make(AnimCommand::ShowFrame, 10), Make(AnimCommand::WaitSignal, 0)},
       {{2, 0}, {1, 0}, {1, 0}}},
      {"a loop of control commands",
       {Make(AnimCommand::ShowFrame, 10), Make(AnimCommand::SetDelay, 0), Make(AnimCommand::WaitSignal, -1)},
       {{2, 0}, {1, 0}}},
      {"a type above 6",
       {Make(AnimCommand::ShowFrame, 10), Make(7, 0), Make(AnimCommand::ShowFrame, 11)},
       {{2, 0}, {1, 0}, {1, 0}}},
      {"the largest type", {Make(255, 0)}, {{1, 0}}},
  };
  for (Case& c : cases) {
    AnimSequence sequence(c.script);
    EXPECT_EQ(StepMany(sequence, static_cast<int>(c.steps.size())), c.steps) << c.what;
  }

  // A raised signal lets a stalled wait go on.
  AnimSequence waiting(
      {Make(AnimCommand::ShowFrame, 10), Make(AnimCommand::WaitSignal, 0), Make(AnimCommand::ShowFrame, 11)});
  EXPECT_EQ(StepMany(waiting, 2), (std::vector<Stepped>{{2, 0}, {1, 0}}));
  // The stalled step left index 0 current, yet the next one goes past the wait to index 2 without
  // showing the first frame again.
  waiting.RaiseSignal();
  EXPECT_EQ(StepMany(waiting, 1), (std::vector<Stepped>{{2, 2}}));
}

class AnimationFiles : public ::testing::Test {
 protected:
  TestFolder folder;
};

// Appends the low byte first, whatever the machine's own byte order; -5 becomes FB FF FF FF.
void PutInt32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

TEST_F(AnimationFiles, SavedAnimationLoadsBackIdentically) {
  Animation animation;
  // Longer than the 26-byte name field allows: 25 characters come back, up to the first letter of
  // "of".
  animation.SetName("intro, the long version of it");
  // Negative values, a y above 255 and an extra with its top bit set would expose a wrong width or
  // sign. Type 9 is no command that can be played, but it must survive the file unchanged.
  animation.AddSequence(AnimSequence({AnimCommand{AnimCommand::ShowFrame, -88, 300, 12, 0xBEEF},
                                      AnimCommand{AnimCommand::Emit, 0, 0, -2, 1}, Make(9, 4)}));
  // An empty sequence between two others shows that a count of zero does not shift what is read
  // after it.
  animation.AddSequence(AnimSequence());
  animation.AddSequence(AnimSequence({Make(AnimCommand::SetDelay, 255)}));
  ASSERT_TRUE(animation.Save(folder.PathOf("a.ani")));

  Animation loaded;
  ASSERT_TRUE(loaded.Load(folder.PathOf("a.ani")));
  EXPECT_EQ(loaded.Name(), "intro, the long version o");
  ASSERT_EQ(loaded.SequenceCount(), 3u);
  for (uint32_t s = 0; s < 3; ++s) {
    const Script& want = animation.GetSequence(s)->Commands();
    const Script& got = loaded.GetSequence(s)->Commands();
    ASSERT_EQ(got.size(), want.size()) << s;
    for (size_t c = 0; c < want.size(); ++c) {
      EXPECT_EQ(got[c].type, want[c].type);
      EXPECT_EQ(got[c].x, want[c].x);
      EXPECT_EQ(got[c].y, want[c].y);
      EXPECT_EQ(got[c].param, want[c].param);
      EXPECT_EQ(got[c].extra, want[c].extra);
    }
  }
  EXPECT_EQ(loaded.GetSequence(3), nullptr);
}

// The content is a 26-byte name, a sequence count, one command count and 9 bytes per command.
// Seven commands make 97 bytes, within the raw limit of 100; eight make 106.
TEST_F(AnimationFiles, SevenCommandsAreStoredRawAndEightCompressed) {
  for (int commands : {7, 8}) {
    Animation animation;
    animation.AddSequence(
        AnimSequence(Script(static_cast<size_t>(commands), Make(AnimCommand::ShowFrame, 0))));
    ASSERT_TRUE(animation.Save(folder.PathOf("n.ani")));
    const Bytes file = folder.Read("n.ani");
    const uint32_t content = 26 + 4 + 4 + 9 * static_cast<uint32_t>(commands);
    ASSERT_GE(file.size(), 4u);
    // The length is stored low byte first and both lengths are below 256, so the first byte holds
    // all of it.
    EXPECT_EQ(file[0], content);
    if (commands == 7)
      EXPECT_EQ(file.size(), 4 + content);
    else
      EXPECT_LT(file.size(), 4 + content);
    Animation loaded;
    ASSERT_TRUE(loaded.Load(folder.PathOf("n.ani")));
    EXPECT_EQ(loaded.GetSequence(0)->Commands().size(), static_cast<size_t>(commands));
  }
}

// A failed Load does not keep the old content: the sequence added before it is gone.
TEST_F(AnimationFiles, MissingFileLeavesNoSequences) {
  Animation animation;
  animation.AddSequence(AnimSequence());
  EXPECT_FALSE(animation.Load(folder.PathOf("missing.ani")));
  EXPECT_EQ(animation.GetSequence(0), nullptr);
}

TEST_F(AnimationFiles, DamagedFilesLoadWhatIsThereAndStayBounded) {
  const Bytes name(26, 'n');
  const Bytes command = {0, 1, 0, 2, 0, 3, 0, 4, 0};
  // Writes one command count however many sequences are claimed. For file(2, -5, 0) the first
  // sequence loads empty, and the data ends before the second one's count.
  auto file = [&](int32_t sequences, int32_t commands, int records) {
    Bytes b = name;
    PutInt32(b, sequences);
    PutInt32(b, commands);
    for (int i = 0; i < records; ++i) b.insert(b.end(), command.begin(), command.end());
    return b;
  };
  struct Case {
    const char* what;
    Bytes content;
    std::vector<size_t> commands;  // per sequence loaded
  } cases[] = {
      {"shorter than its name", Bytes(10, 'n'), {}},
      {"a million sequences", file(1000000, 1, 1), {1}},
      {"a command count far above the records", file(1, INT32_MAX, 2), {2}},
      {"a negative command count", file(2, -5, 0), {0}},
      {"a negative sequence count", file(-1, 1, 1), {}},
      {"a command cut short",
       [&] {
         Bytes b = file(1, 1, 1);
         b.resize(b.size() - 4);
         return b;
       }(),
       {1}},
  };
  for (const Case& c : cases) {
    folder.Write("d.ani", RawPackedFile(c.content));
    Animation animation;
    // Load succeeds on damaged content too; only the number of sequences and commands shows how
    // much was there.
    ASSERT_TRUE(animation.Load(folder.PathOf("d.ani"))) << c.what;
    ASSERT_EQ(animation.SequenceCount(), c.commands.size()) << c.what;
    for (size_t s = 0; s < c.commands.size(); ++s)
      EXPECT_EQ(animation.GetSequence(static_cast<uint32_t>(s))->Commands().size(), c.commands[s]) << c.what;
  }

  // The missing bytes of a command read as zero.
  Bytes cut = file(1, 1, 1);
  // Five of the record's nine bytes remain: the type, x and y.
  cut.resize(cut.size() - 4);
  folder.Write("d.ani", RawPackedFile(cut));
  Animation animation;
  ASSERT_TRUE(animation.Load(folder.PathOf("d.ani")));
  const AnimCommand& only = animation.GetSequence(0)->Commands()[0];
  EXPECT_EQ(only.x, 1);
  EXPECT_EQ(only.y, 2);
  EXPECT_EQ(only.param, 0);
  EXPECT_EQ(only.extra, 0);
}

}  // namespace
}  // namespace zintaro
