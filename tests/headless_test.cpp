// Tests of the headless machine and the scripted program: the simulated wave output, the frames
// and sound written to files, script failures, and that a run repeats exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/capture_files.h"
#include "platform/headless/headless_wave_out.h"
#include "platform/headless/headless_platform.h"
#include "platform/common/program.h"
#include "screens/game_app.h"
#include "shell/script.h"
#include "test_files.h"

namespace zintaro {
namespace {

namespace fs = std::filesystem;

// Matches the callback that Open takes: the device hands back the pointer given as Open's third
// argument, so each test counts finished buffers in its own int.
void Done(void* counter) { ++*static_cast<int*>(counter); }

TEST(HeadlessWaveOut, BuffersPlayInOrderAgainstTheClock) {
  platform::HeadlessWaveOut out;
  int done = 0;
  ASSERT_EQ(out.DeviceCount(), 1u);
  // There is one device, so index 0 is the only valid one and index 1 must be refused.
  EXPECT_FALSE(out.Open(1, &Done, &done));
  ASSERT_TRUE(out.Open(0, &Done, &done));
  // The two buffers hold different constant values, so the comparison with Played() below also
  // proves their order.
  const std::vector<uint8_t> first(1592, 10), second(1592, 20);
  out.Write(first.data(), 1592);
  out.Write(second.data(), 1592);
  // The clock counts samples from the start: the first buffer covers 0 to 1591 and is reported
  // only once the clock reaches 1592, not one sample earlier.
  out.AdvanceTo(1591);
  EXPECT_EQ(done, 0);
  out.AdvanceTo(1592);
  EXPECT_EQ(done, 1);
  out.AdvanceTo(10000);
  EXPECT_EQ(done, 2);
  std::vector<uint8_t> both = first;
  both.insert(both.end(), second.begin(), second.end());
  // The clock stands at 10000 but only 3184 samples were written, so the idle time after them must
  // not appear in Played().
  EXPECT_EQ(out.Played(), both);

  // After a silence the next buffer starts when it is written.
  out.Write(first.data(), 100);
  // The buffer is written at 10000 and lasts 100 samples, so it ends at 10100. Had it been placed
  // straight after the earlier ones, at 3184, it would already be over here.
  out.AdvanceTo(10099);
  EXPECT_EQ(done, 2);
  out.AdvanceTo(10100);
  EXPECT_EQ(done, 3);
}

TEST(HeadlessWaveOut, ResetReportsEveryQueuedBufferAndCloseEndsTheReports) {
  platform::HeadlessWaveOut out;
  int done = 0;
  ASSERT_TRUE(out.Open(0, &Done, &done));
  const std::vector<uint8_t> samples(1592, 50);
  out.Write(samples.data(), 1592);
  out.Write(samples.data(), 1592);
  out.AdvanceTo(400);
  // At 400 the first buffer is partly played and the second has not begun, yet Reset reports both
  // as done.
  out.Reset();
  EXPECT_EQ(done, 2);
  EXPECT_EQ(out.Played().size(), 400u);  // what was heard of the first buffer
  out.Write(samples.data(), 1592);
  // The third buffer is still queued here. Close drops it without a report, so the count stays at
  // 2 however far the clock moves.
  out.Close();
  out.AdvanceTo(100000);
  EXPECT_EQ(done, 2);
  out.Write(samples.data(), 1592);  // closed: ignored
  EXPECT_EQ(out.BuffersWritten(), 3u);
}

// A 5-bit channel v becomes v<<3 | v>>2 and the 6-bit green becomes v<<2 | v>>4, so zero stays 0
// and full stays 255. For 0x8410, red and blue are 16, giving 128 + 4 = 132, and green is 32,
// giving 128 + 2 = 130.
TEST(CaptureFiles, ChannelsWidenByRepeatingTheirTopBits) {
  struct Case {
    uint16_t pixel;
    uint8_t red, green, blue;
  } cases[] = {
      {0x0000, 0, 0, 0},        {0xFFFF, 255, 255, 255}, {0xF800, 255, 0, 0},
      {0x07E0, 0, 255, 0},      {0x001F, 0, 0, 255},     {0x8410, 132, 130, 132},
      {0x0841, 8, 8, 8},        {0x94D2, 148, 154, 148},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> rgb = platform::WidenToRgb(&c.pixel, 1);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{c.red, c.green, c.blue})) << std::hex << c.pixel;
  }
}

TEST(CaptureFiles, WavHeaderAndOddSizedData) {
  const TestFolder folder;
  ASSERT_TRUE(platform::WriteWav(folder.PathOf("capture.wav"), {1, 2, 3}));
  const std::vector<uint8_t> wav = folder.Read("capture.wav");
  // Three samples are an odd count, so a zero byte follows them to keep the chunk even: a 44-byte
  // header plus 4 bytes.
  ASSERT_EQ(wav.size(), 44u + 4u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(wav[4], 40);  // 36 + 3 samples + 1 pad byte
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(wav[22], 1);                    // one channel
  EXPECT_EQ(wav[24] | (wav[25] << 8), 8000);  // samples a second
  EXPECT_EQ(wav[34], 8);                    // bits a sample
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  // The data chunk's own size leaves out the pad byte, while the RIFF size above includes it.
  EXPECT_EQ(wav[40], 3);
  EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.end()), (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_FALSE(platform::WriteWav("/proc/no-such-folder/x.wav", {}));
}

// Runs the program on a script in a fresh game folder that holds the build's content; gives the
// exit code and what it printed.
class ScriptRun : public testing::Test {
 protected:
  ScriptRun() { LinkBuiltContent(folder); }

  int Run(const std::string& script, uint32_t seed = 7) {
    const fs::path file = folder / "run.script";
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the program opens it. A later Run in the same test overwrites the file.
    std::ofstream(file) << script;
    // These strings must stay alive until RunProgram returns, because argv only points into them.
    const std::string home = folder.string();
    const std::string scriptPath = file.string();
    const std::string seedText = std::to_string(seed);
    const char* argv[] = {"zintaro", "--headless", "--home", home.c_str(),
                          "--seed",  seedText.c_str(), "--script", scriptPath.c_str()};
    testing::internal::CaptureStderr();
    const int code = platform::RunProgram(8, argv);
    errors = testing::internal::GetCapturedStderr();
    return code;
  }

  // How many frames the game presents in a run of `script` on the machine itself.
  uint32_t FramesPresented(const std::string& script, uint32_t seed = 7) {
    std::vector<ScriptCommand> commands;
    ScriptError error;
    EXPECT_TRUE(ParseScript(script, commands, error)) << error.message;
    platform::HeadlessPlatform machine((folder / "zintaro").string(), seed);
    machine.SetScript(std::move(commands), "frames");
    {
      // The inner block destroys the app while the machine it was given still exists, and before
      // the count is read.
      GameApp app(machine);
      if (app.Init()) app.Run();
    }
    return machine.FramesPresented();
  }

  // Must stay declared before `folder`, which binds to its path. GoogleTest builds a new fixture
  // for each test, so no test sees another's files.
  const TestFolder files;
  const fs::path& folder = files.Path();
  std::string errors;
};

std::vector<std::string> FileNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // Directory iteration has no defined order; with zero-padded names, sorting gives the numeric
  // order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ScriptRun, WritesShotsRecordingsAndSound) {
  const std::string dir = folder.string();
  ASSERT_EQ(Run("record " + dir + "/first\nwait 3\nrecord off\nwait 2\nshot " + dir + "/a.png\n"
                "record " + dir + "/fade\nkey Action\nwait 12\naudio " + dir + "/sound.wav\n"),
            0)
      << errors;
  const std::vector<uint8_t> png = ReadFileBytes(folder / "a.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // In a PNG the width fills bytes 16 to 19 and the height 20 to 23. Both values are below 256, so
  // the last byte of each holds it all.
  EXPECT_EQ(png[19], 176);  // width, big-endian
  EXPECT_EQ(png[23], 220);
  EXPECT_EQ(png[24], 8);  // bits a channel
  EXPECT_EQ(png[25], 2);  // RGB
  // One file for each frame presented while recording, none after "record off".
  const uint32_t presented = FramesPresented("wait 3\n");
  EXPECT_GT(presented, 0u);
  EXPECT_EQ(FileNames(folder / "first").size(), presented);
  // The key leads to another screen: darker frames, then the new screen; numbered from 1.
  const std::vector<std::string> fade = FileNames(folder / "fade");
  ASSERT_GE(fade.size(), 2u);
  // Index 0 must be 000001.png, index 1 000002.png and so on, which also rules out gaps in the
  // numbering.
  for (std::size_t i = 0; i < fade.size(); ++i) {
    std::string name = std::to_string(i + 1);
    name.insert(0, 6 - name.size(), '0');
    EXPECT_EQ(fade[i], name + ".png");
  }
  // Just the 44-byte header: no samples had been played by the time of the audio command.
  EXPECT_EQ(ReadFileBytes(folder / "sound.wav").size(), 44u);
  EXPECT_TRUE(fs::exists(folder / "device-settings"));
}

TEST_F(ScriptRun, TheSameScriptAndSeedGiveTheSameRun) {
  const std::string dir = folder.string();
  const std::string script = "record " + dir + "/frames\nwait 5\nkey Down\nwait 20\nkey Action\n"
                             "wait 30\naudio " + dir + "/sound.wav\n";
  ASSERT_EQ(Run(script, 1234), 0) << errors;
  std::vector<std::vector<uint8_t>> first;
  for (const auto& entry : fs::directory_iterator(folder / "frames"))
    first.push_back(ReadFileBytes(entry.path()));
  const std::vector<uint8_t> firstSound = ReadFileBytes(folder / "sound.wav");
  // Frames left from the first run would otherwise be read as part of the second.
  fs::remove_all(folder / "frames");

  ASSERT_EQ(Run(script, 1234), 0) << errors;
  std::vector<std::vector<uint8_t>> second;
  for (const auto& entry : fs::directory_iterator(folder / "frames"))
    second.push_back(ReadFileBytes(entry.path()));
  // The files are read in directory order, which may differ between runs, so both lists are sorted
  // by content before they are compared.
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  // Without this, two runs that recorded nothing would count as equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(firstSound, ReadFileBytes(folder / "sound.wav"));
}

TEST_F(ScriptRun, FaultsStopWithTheFileAndLine) {
  EXPECT_EQ(Run("wait 1\n# fine so far\nkey Select\n"), 2);
  EXPECT_EQ(errors, (folder / "run.script").string() + ":3: unknown key name \"Select\"\n");

  // This script parses but a command fails while running, which gives 1 instead of 2.
  EXPECT_EQ(Run("wait 1\nshot /proc/no-such-folder/a.png\nwait 1\n"), 1);
  EXPECT_EQ(errors, (folder / "run.script").string() + ":2: cannot write /proc/no-such-folder/a.png\n");

  const std::string missing = (folder / "none.script").string();
  const char* argv[] = {"zintaro", "--headless", "--script", missing.c_str()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::RunProgram(4, argv), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the script"), std::string::npos);
}

TEST(CommandLineErrors, PrintTheUsageAndGiveTwo) {
  // The negative seed comes with --headless and --script, since leaving either out is refused by
  // itself in other cases here.
  const std::vector<std::vector<const char*>> lines = {
      {"zintaro", "--frobnicate"},
      {"zintaro", "--scale"},
      {"zintaro", "--scale", "0"},
      {"zintaro", "--scale=x"},
      {"zintaro", "--seed", "-3", "--headless", "--script", "x"},
      {"zintaro", "--headless"},
      {"zintaro", "--script", "x"},
      {"zintaro", "--seed", "3"},
      {"zintaro", "--home", "/no/such/zintaro/folder"},
      {"zintaro", "--headless=yes"},
  };
  // Each case has at least two entries, so line[1] exists and names the failing option.
  for (const auto& line : lines) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::RunProgram(static_cast<int>(line.size()), line.data()), 2) << line[1];
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("usage: zintaro"), std::string::npos) << line[1];
  }
}

}  // namespace
}  // namespace zintaro
