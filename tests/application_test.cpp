// Tests of the application base on the headless machine: the frame loop's timing, what is
// presented and pumped, messages and keys, the key-click setting and the paths beside the game.
#include "shell/application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "script_commands.h"
#include "test_files.h"

namespace zintaro {
namespace {

using platform::HeadlessPlatform;
using platform::Message;
using Kind = ScriptCommand::Kind;

// Drives an Application subclass on HeadlessPlatform, whose clock, message queue, display and
// settings store the tests can set up and inspect. Input arrives as posted messages or as script
// commands, and TestApp records what its hooks receive. RunScript hands over the script before
// Init and Run; one test calls Step itself and moves the clock by hand. Constructing an app
// empties the key-click setting and destroying it puts the setting back, so the tests of it use
// inner scopes and read the store during and after the app's life.
Message Posted(Message::Type type, uint32_t virtualKey = 0) {
  Message message;
  message.type = type;
  message.virtualKey = virtualKey;
  return message;
}

// Keeps frames, keys and focus changes in the order they came, while onFrame lets a test act from
// inside a chosen frame.
class TestApp : public Application {
 public:
  explicit TestApp(HeadlessPlatform& platform) : Application(platform, 4, 3) {}

  void Frame() override {
    // Recorded before onFrame runs, so a clock moved inside the frame does not change its own
    // tick, and the size less one is the frame's index from 0.
    frameTicks.push_back(TickCount());
    // The callback is optional; calling an empty std::function would throw.
    if (onFrame) onFrame(frameTicks.size() - 1);
  }
  void KeyDown(KeyCode code) override { keys.emplace_back('d', code); }
  void KeyUp(KeyCode code) override { keys.emplace_back('u', code); }
  void FocusLost() override { ++focusLost; }
  void FocusGained() override { ++focusGained; }

  std::function<void(std::size_t frame)> onFrame;
  std::vector<uint32_t> frameTicks;
  // 'd' for a key-down, 'u' for a key-up, in order of arrival.
  std::vector<std::pair<char, KeyCode>> keys;
  int focusLost = 0;
  int focusGained = 0;
};

// A failed ASSERT leaves only this helper, not the calling test, which goes on to its own checks.
void RunScript(HeadlessPlatform& machine, TestApp& app, std::vector<ScriptCommand> script) {
  machine.SetScript(std::move(script), "test");
  ASSERT_TRUE(app.Init());
  app.Run();
}

TEST(ApplicationLoop, FirstFrameAtOnceThenOneEvery16Milliseconds) {
  // A clock that starts low, and one about to wrap around.
  for (uint32_t seed : {0u, 5u, 123456u, 0xFFFFFFF0u}) {
    HeadlessPlatform machine("/game/zintaro", seed);
    TestApp app(machine);
    RunScript(machine, app, {Command(Kind::Wait, 5)});
    ASSERT_EQ(app.frameTicks.size(), 5u) << seed;
    // The sum wraps as the clock does: from 0xFFFFFFF0 the second frame is due at tick 0 and the
    // third at 16.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(app.frameTicks[i], seed + 16 * i) << seed;
    EXPECT_EQ(machine.FramesStarted(), 5u);
  }
}

TEST(ApplicationLoop, ALateFrameIsNotMadeUp) {
  HeadlessPlatform machine("/game/zintaro", 1000);
  TestApp app(machine);
  app.onFrame = [&](std::size_t frame) {
    // Frame 1 starts at 1016 and takes 40 ms, so frame 2, due at 1032, starts at 1056. Frame 3
    // then comes at 1072, not at 1064, where the old rhythm would have put it.
    if (frame == 1) machine.Advance(40);
  };
  RunScript(machine, app, {Command(Kind::Wait, 5)});
  // The frame after the late one starts at once, the next 16 ms after that start.
  EXPECT_EQ(app.frameTicks, (std::vector<uint32_t>{1000, 1016, 1056, 1072, 1088}));
}

TEST(ApplicationLoop, AStepHandlesTheMessagesThenRunsAFrameOnlyWhenOneIsDue) {
  // A machine that drives the loop itself, as the browser does once per animation frame.
  HeadlessPlatform machine("/game/zintaro", 500);
  TestApp app(machine);
  ASSERT_TRUE(app.Init());
  machine.Post(Posted(Message::Type::KeyDown, 0x0D));
  // Checked inside the frame, so it fails if the key posted before the step is handled only after
  // the frame.
  app.onFrame = [&](std::size_t) { EXPECT_EQ(app.keys.size(), 1u); };
  EXPECT_EQ(app.UntilNextFrame(), 0u);
  EXPECT_TRUE(app.Step());
  EXPECT_EQ(app.frameTicks, (std::vector<uint32_t>{500}));

  machine.Advance(10);
  // The frame at 500 makes the next one due at 516, and the clock stands at 510.
  EXPECT_EQ(app.UntilNextFrame(), 6u);
  EXPECT_TRUE(app.Step());
  EXPECT_EQ(app.frameTicks.size(), 1u);
  machine.Advance(6);
  EXPECT_TRUE(app.Step());
  EXPECT_EQ(app.frameTicks, (std::vector<uint32_t>{500, 516}));

  // The Quit message ends the loop before the messages behind it and before a frame.
  machine.Advance(16);
  // The clock is at 532, so a frame is due, and a key-up is queued behind the quit. The counts
  // below show that neither was handled.
  machine.PostQuit();
  machine.Post(Posted(Message::Type::KeyUp, 0x0D));
  EXPECT_FALSE(app.Step());
  EXPECT_EQ(app.keys.size(), 1u);
  EXPECT_EQ(app.frameTicks.size(), 2u);
}

TEST(ApplicationLoop, OnlyAFrameThatSetRedrawIsPresentedAndPumpsTheSound) {
  HeadlessPlatform machine("/game/zintaro", 0);
  TestApp app(machine);
  SoundClip clip;
  clip.Assign(std::vector<uint8_t>(4000, 200));
  ASSERT_EQ(app.sound.Play(&clip, false, false, -1), 0);

  std::vector<std::pair<uint32_t, uint32_t>> seen;  // presented, buffers written, before a frame
  // The counters are read on entry to a frame, so they show what earlier frames caused. The redraw
  // set in frame 1 first appears as {1, 2} at frame 2, and frame 3 sees the same pair because
  // frame 2 drew nothing. The redraw flag must already be cleared by then.
  app.onFrame = [&](std::size_t frame) {
    seen.emplace_back(machine.FramesPresented(), machine.Output().BuffersWritten());
    EXPECT_FALSE(app.RedrawPending()) << frame;
    if (frame == 1) {
      app.backBuffer.Clear(0x1234);
      app.SetRedraw();
    }
  };
  RunScript(machine, app, {Command(Kind::Wait, 4)});
  // Frame 0 drew nothing: no present, no mixing although a voice plays.
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 0}, {1, 2}, {1, 2}}));
  for (uint16_t pixel : machine.Display()) EXPECT_EQ(pixel, 0x1234);
  // The clip is declared after the app and so destroyed before it. Stopping here ends the voice
  // while the clip it was given by pointer still exists.
  app.sound.StopAll();
}

TEST(ApplicationLoop, KeysAreTranslatedAndUnknownOnesDropped) {
  HeadlessPlatform machine("/game/zintaro", 0);
  TestApp app(machine);
  machine.Post(Posted(Message::Type::KeyDown, 0x74));
  machine.Post(Posted(Message::Type::KeyUp, 0x74));
  machine.Post(Posted(Message::Type::KeyDown, 0x41));
  // A held key repeats its key-down and is released once.
  RunScript(machine, app,
            {Command(Kind::Key, 0, KeyCode::Action), Command(Kind::Down, 0, KeyCode::Left),
             Command(Kind::Wait, 1), Command(Kind::Down, 0, KeyCode::Left),
             Command(Kind::Up, 0, KeyCode::Left)});
  const std::vector<std::pair<char, KeyCode>> expected = {
      {'d', KeyCode::Action}, {'u', KeyCode::Action}, {'d', KeyCode::Left},
      {'d', KeyCode::Left},   {'u', KeyCode::Left}};
  // The whole list is compared, so a key without a translation that still reached a hook would
  // show up as an extra entry.
  EXPECT_EQ(app.keys, expected);
  // Keys come between frames and take none of their own.
  EXPECT_EQ(app.frameTicks.size(), 1u);
}

TEST(ApplicationLoop, ClosingTheWindowEndsTheLoopBeforeTheNextFrame) {
  HeadlessPlatform machine("/game/zintaro", 0);
  TestApp app(machine);
  app.onFrame = [&](std::size_t frame) {
    // The close is handled before frame 3 can start, so three of the script's 100 frames run.
    if (frame == 2) machine.Post(Posted(Message::Type::Close));
  };
  RunScript(machine, app, {Command(Kind::Wait, 100)});
  EXPECT_EQ(app.frameTicks.size(), 3u);
}

TEST(ApplicationLoop, QuitEndsTheLoopAfterTheMessagesAlreadyWaiting) {
  HeadlessPlatform machine("/game/zintaro", 0);
  TestApp app(machine);
  app.onFrame = [&](std::size_t) {
    machine.Post(Posted(Message::Type::KeyDown, 0x1B));
    // Quit takes its place in the queue: the key posted before it is still delivered, the one
    // posted after it is not.
    app.Quit();
    machine.Post(Posted(Message::Type::KeyDown, 0x0D));
  };
  RunScript(machine, app, {Command(Kind::Wait, 100)});
  EXPECT_EQ(app.frameTicks.size(), 1u);
  EXPECT_EQ(app.keys, (std::vector<std::pair<char, KeyCode>>{{'d', KeyCode::Back}}));
}

TEST(ApplicationLoop, FocusSuspendsTheDisplayButNotTheFrames) {
  HeadlessPlatform machine("/game/zintaro", 0);
  TestApp app(machine);
  // Posted before the loop starts, so frame 0 already runs with the display suspended.
  machine.Post(Posted(Message::Type::KillFocus));
  app.onFrame = [&](std::size_t frame) {
    app.backBuffer.Clear(frame == 0 ? 0x1111 : 0x2222);
    app.SetRedraw();
    // Handled between the two frames, so frame 1 is the first whose drawing can be presented.
    if (frame == 0) machine.Post(Posted(Message::Type::SetFocus));
  };
  RunScript(machine, app, {Command(Kind::Wait, 2)});
  EXPECT_EQ(app.focusLost, 1);
  EXPECT_EQ(app.focusGained, 1);
  EXPECT_EQ(app.frameTicks.size(), 2u);
  // The frame drawn while suspended never reached the display.
  EXPECT_EQ(machine.FramesPresented(), 1u);
  EXPECT_EQ(machine.Display()[0], 0x2222);
}

// The key whose Script value names the key-click sound.
constexpr const char* kKeypress = "ControlPanel\\Sounds\\Keypress";

TEST(KeyClicks, EmptiedWhileRunningAndRestoredAtTheEnd) {
  struct Case {
    bool key;
    bool value;
    std::string before;
    std::string after;
  } cases[] = {
      {true, true, "\\Windows\\click.wav", "\\Windows\\click.wav"},
      {true, true, std::string(300, 'x'), std::string(300, 'x')},  // longer than any fixed buffer
      {true, true, "", ""},
      {true, false, "", ""},   // no value: the empty text is written back
      {false, false, "", ""},  // no key: it exists afterwards, empty
  };
  for (const Case& c : cases) {
    HeadlessPlatform machine("/game/zintaro", 0);
    platform::Registry& store = machine.Store();
    if (c.key) {
      ASSERT_TRUE(store.CreateKey(kKeypress));
    }
    if (c.value) {
      ASSERT_TRUE(store.SetValue(kKeypress, "Script", c.before));
    }
    {
      // Construction alone changes the setting; neither Init nor Run is called. The end of this
      // scope destroys the app, which writes the saved text back.
      TestApp app(machine);
      EXPECT_EQ(app.SavedKeyClick(), c.before);
      // A start text that no case uses, so a query that succeeds without filling it in cannot pass
      // for an emptied value.
      std::string during = "unset";
      EXPECT_TRUE(store.QueryValue(kKeypress, "Script", during));
      EXPECT_EQ(during, "");
    }
    std::string after = "unset";
    EXPECT_TRUE(store.QueryValue(kKeypress, "Script", after));
    EXPECT_EQ(after, c.after);
  }
}

TEST(KeyClicks, AStoreThatCannotBeWrittenIsLeftAlone) {
  HeadlessPlatform machine("/game/zintaro", 0, "/proc/zintaro-none/device-settings");
  {
    TestApp app(machine);
    EXPECT_EQ(app.SavedKeyClick(), "");
  }
  // Neither emptying nor restoring the setting may leave the key behind in a store whose file
  // cannot be written.
  EXPECT_FALSE(machine.Store().OpenKey(kKeypress));
}

// A store that counts the notices the device is sent; with an unwritable file it takes no value.
class CountingStore : public platform::RegistryFile {
 public:
  using RegistryFile::RegistryFile;
  void BroadcastChange() override { ++broadcasts; }
  int broadcasts = 0;
};

// Hands the app its own counting store through Settings, in place of the one HeadlessPlatform
// would offer.
class CountingMachine : public HeadlessPlatform {
 public:
  explicit CountingMachine(const std::string& file)
      : HeadlessPlatform("/game/zintaro", 0), store(file) {}
  platform::Registry& Settings() override { return store; }
  CountingStore store;
};

TEST(KeyClicks, TheDeviceHearsOfEveryChangeEvenWhenTheStoreRefusesIt) {
  for (const char* file : {"", "/proc/zintaro-none/device-settings"}) {
    CountingMachine machine(file);
    {
      TestApp app(machine);
      // One notice for emptying the setting on construction; destroying the app sends the second.
      // Both store files must give the same counts, since a refused write does not hold the notice
      // back.
      EXPECT_EQ(machine.store.broadcasts, 1) << '"' << file << '"';
    }
    EXPECT_EQ(machine.store.broadcasts, 2) << '"' << file << '"';
  }
}

TEST(KeyClicks, TheFileKeepsEveryValueAcrossRuns) {
  const TestFolder folder;
  const std::string file = folder.PathOf("device-settings");
  {
    platform::RegistryFile store(file);
    ASSERT_TRUE(store.CreateKey(kKeypress));
    // A backslash, line breaks and an equals sign are characters a settings file might take for
    // its own syntax, so they must come back exactly as stored.
    ASSERT_TRUE(store.SetValue(kKeypress, "Script", "a\\b\nc=d\r"));
    // The app never touches this value; it must survive the file being written again when Script
    // changes.
    ASSERT_TRUE(store.SetValue(kKeypress, "Other", "kept"));
  }
  {
    HeadlessPlatform machine("/game/zintaro", 0, file);
    TestApp app(machine);
    EXPECT_EQ(app.SavedKeyClick(), "a\\b\nc=d\r");
  }
  // Opened after the app and its machine are gone, so it reads what the restore left in the file,
  // not values still held in memory.
  platform::RegistryFile store(file);
  std::string value;
  EXPECT_TRUE(store.QueryValue(kKeypress, "Script", value));
  EXPECT_EQ(value, "a\\b\nc=d\r");
  EXPECT_TRUE(store.QueryValue(kKeypress, "Other", value));
  EXPECT_EQ(value, "kept");
}

// The folder is the module path up to its last slash, so a module without a slash gives no path.
// Backslashes in the name become slashes. "/Games/save.dat" has 15 characters and needs 16 bytes
// with its zero, which is why a size of 16 succeeds and 15 fails.
TEST(BuildPath, TheGameFolderFollowedByTheName) {
  struct Case {
    const char* module;
    const char* name;
    std::size_t size;
    const char* path;  // null: fails
  } cases[] = {
      {"/Games/x.exe", "save.dat", 256, "/Games/save.dat"},
      {"/Games/x.exe", "Game_Sprite\\font.spr", 256, "/Games/Game_Sprite/font.spr"},
      {"/x", "settings.dat", 256, "/settings.dat"},
      {"x.exe", "save.dat", 256, nullptr},
      {"", "save.dat", 256, nullptr},
      {"/Games/x.exe", "save.dat", 16, "/Games/save.dat"},  // just fits with its zero byte
      {"/Games/x.exe", "save.dat", 15, nullptr},
  };
  for (const Case& c : cases) {
    HeadlessPlatform machine(c.module, 0);
    TestApp app(machine);
    char out[256];
    // Filled with a known character so that a failing call which wrote part of a path would be
    // noticed.
    std::memset(out, '?', sizeof out);
    EXPECT_EQ(app.BuildPath(out, c.size, c.name), c.path != nullptr) << c.module << " " << c.size;
    if (c.path != nullptr) {
      EXPECT_STREQ(out, c.path);
      // The overload that returns a string must agree with the one that fills a buffer.
      EXPECT_EQ(app.BuildPath(c.name), c.path);
    } else {
      EXPECT_EQ(out[0], '?') << "out must stay untouched";
    }
  }
}

// A separate data folder moves save.dat but not font.spr. The folder "/" must give "/save.dat"
// without a doubled slash. With no data folder both lie beside the executable, and a module path
// without a slash then yields an empty string for each.
TEST(DataPath, TheDataFolderFollowedByTheNameWhileResourcesStayBesideTheExecutable) {
  struct Case {
    const char* module;
    const char* folder;    // empty: beside the executable
    const char* data;      // empty: none
    const char* resource;  // where font.spr is looked for
  } cases[] = {
      {"/usr/bin/zintaro", "/home/u/.local/share/zintaro", "/home/u/.local/share/zintaro/save.dat",
       "/usr/bin/font.spr"},
      {"/usr/bin/zintaro", "/", "/save.dat", "/usr/bin/font.spr"},
      {"/Games/x.exe", "", "/Games/save.dat", "/Games/font.spr"},
      {"/x", "", "/save.dat", "/font.spr"},
      {"x.exe", "", "", ""},
  };
  for (const Case& c : cases) {
    // The fourth argument is the data folder; the third, left at its default value here, is the
    // file of the settings store.
    HeadlessPlatform machine(c.module, 0, {}, c.folder);
    TestApp app(machine);
    EXPECT_EQ(app.DataPath("save.dat"), c.data) << c.module << " " << c.folder;
    EXPECT_EQ(app.BuildPath("font.spr"), c.resource) << c.module << " " << c.folder;
  }
}

}  // namespace
}  // namespace zintaro
