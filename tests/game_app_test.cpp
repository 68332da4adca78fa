// Tests of the game application: the start-up, the fade between screens, keys during the fade,
// sounds stopped by a switch, and the pen and the desktop's keys on their way to the screen.
#include "screens/game_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "script_commands.h"
#include "shell/key_table.h"
#include "test_files.h"

namespace zintaro {
namespace {

using platform::HeadlessPlatform;
using Kind = ScriptCommand::Kind;

// Runs the game application on a headless machine and compares what its screens and frames leave
// behind with an expected record. Scripts or posted messages drive GameApp, whose factory is
// replaced so that LogScreen objects write their calls into a log shared with the test, while
// ObservedApp keeps one pixel per frame. The log names screens by number: 8 is the intro, 2 the
// main menu and 3 the options. As screens also log their destruction, the log has to outlive the
// application. Later tests construct a plain GameApp to check what it loads, removes or defaults
// to at start-up.
std::string Id(ScreenId id) { return std::to_string(static_cast<int>(id)); }

// Writes what happens to it into a shared log; the intro draws a white screen and asks for the
// main menu in its third frame.
class LogScreen : public Screen {
 public:
  LogScreen(GameApp& app, ScreenId which, std::vector<std::string>& events)
      : Screen(app), id(which), log(events) {
    log.push_back("create " + Id(id));
  }
  ~LogScreen() override { log.push_back("destroy " + Id(id)); }

  void Enter() override {
    log.push_back("enter " + Id(id));
    // Only the intro draws. Other screens ask for no redraw, so frames after a switch are noted as
    // -1 unless something else asks for one.
    if (id != ScreenId::Intro) return;
    // White gives the fade a known first pixel to darken.
    owner.backBuffer.Clear(0xFFFF);
    owner.SetRedraw();
  }
  void Leave() override { log.push_back("leave " + Id(id)); }
  void Frame() override {
    log.push_back("frame " + Id(id));
    // Equality makes the request once, in the third frame, even if the intro runs on.
    if (id == ScreenId::Intro && ++frames == 3) owner.SwitchScreen(ScreenId::MainMenu);
  }
  void KeyDown(KeyCode code) override {
    log.push_back("down " + Id(id) + " " + std::to_string(static_cast<int>(code)));
    // Lets a scripted key ask for another screen while a fade is already under way.
    if (code == KeyCode::Key3) owner.SwitchScreen(ScreenId::Options);
  }
  void KeyUp(KeyCode code) override {
    log.push_back("up " + Id(id) + " " + std::to_string(static_cast<int>(code)));
  }
  void OnButton(uint8_t button, const Button&) override {
    log.push_back("button " + std::to_string(button));
  }

  void OnHover(uint8_t button, const Button&) override {
    log.push_back("hover " + std::to_string(button));
  }

  // The order of adding matters: where buttons overlap, the one added first gets the pen.
  void AddButton(Rect rect, uint8_t button) { buttons.push_back({rect, button}); }

 private:
  ScreenId id;
  std::vector<std::string>& log;
  int frames = 0;
};

// Notes after every frame what it leaves to be presented: the top-left pixel, or -1 for nothing.
class ObservedApp : public GameApp {
 public:
  ObservedApp(HeadlessPlatform& headless, std::vector<std::string>& log)
      : GameApp(headless, [&log](GameApp& app, ScreenId id) {
          return std::make_unique<LogScreen>(app, id, log);
        }) {}

  void Frame() override {
    GameApp::Frame();
    // Read after the base frame, while the redraw is still pending. No 16-bit pixel can equal -1,
    // which is why the list holds int.
    presented.push_back(RedrawPending() ? backBuffer.PixelAt(0, 0) : -1);
  }

  std::vector<int> presented;
};

class GameAppTest : public testing::Test {
 protected:
  // Plays a script from start to end. The application is local, so its current screen is destroyed
  // on return and the log then ends with a "destroy" entry; the pixels are copied out before that.
  void Run(std::vector<ScriptCommand> script) {
    machine.SetScript(std::move(script), "test");
    ObservedApp app(machine, log);
    ASSERT_TRUE(app.Init());
    app.Run();
    presented = app.presented;
  }

  // No such folder exists, so the application starts on its defaults. Machine and log are members
  // and outlive the application made in Run.
  HeadlessPlatform machine{"/no-such-game/zintaro", 0};
  std::vector<std::string> log;
  std::vector<int> presented;
};

TEST_F(GameAppTest, TheIntroComesFirstAndAtOnce) {
  Run({Command(Kind::Wait, 1)});
  // The frame that makes a screen enters it but does not call its Frame, hence no "frame 8". The
  // first switch has no fade: white is there in frame 0.
  EXPECT_EQ(log, (std::vector<std::string>{"create 8", "enter 8", "destroy 8"}));
  EXPECT_EQ(presented, (std::vector<int>{0xFFFF}));
}

TEST_F(GameAppTest, SevenDarkerFramesThenTheSwitchInTheEighth) {
  Run({Command(Kind::Wait, 13)});
  // Frame 0 makes the intro, frames 1 to 3 are its own, the third asks for the main menu.
  const std::vector<int> expected = {0xFFFF, -1,     -1,     -1,     0xD6BA, 0xAD75, 0x8430,
                                     0x5AEB, 0x31A6, 0x0861, 0x0000, -1,     -1};
  EXPECT_EQ(presented, expected);
  // The old screen gets no Frame calls during the fade, and it is left and destroyed before the
  // new one is created.
  const std::vector<std::string> events = {
      "create 8", "enter 8", "frame 8", "frame 8", "frame 8", "leave 8", "destroy 8",
      "create 2", "enter 2", "frame 2", "destroy 2"};
  EXPECT_EQ(log, events);
  // The main menu drew nothing, so the last, black frame of the fade is still on display.
  for (uint16_t pixel : machine.Display()) ASSERT_EQ(pixel, 0);
}

TEST_F(GameAppTest, KeysReachTheOldScreenDuringTheFade) {
  // Frames 0 to 5 pass first, so the key comes after two darkened frames. It takes no frame of its
  // own: 6 + 7 are the same 13 frames as without it.
  Run({Command(Kind::Wait, 6), Command(Kind::Key, 0, KeyCode::Action), Command(Kind::Wait, 7)});
  const std::vector<std::string> events = {
      "create 8", "enter 8", "frame 8", "frame 8", "frame 8", "down 8 17", "up 8 17", "leave 8",
      "destroy 8", "create 2", "enter 2", "frame 2", "destroy 2"};
  EXPECT_EQ(log, events);
}

TEST_F(GameAppTest, ASecondRequestDuringTheFadeOnlyChangesWhereItLeads) {
  Run({Command(Kind::Wait, 6), Command(Kind::Key, 0, KeyCode::Key3), Command(Kind::Wait, 7)});
  // Still eight frames from the first request: the fade goes on from where it was.
  EXPECT_EQ(presented[10], 0x0000);
  EXPECT_EQ(presented[11], -1);
  ASSERT_EQ(log.size(), 13u);
  // Entries 0 to 8 are the intro's, with the key's down and up at 5 and 6. Entry 9 shows that the
  // later request won, as the main menu is never created.
  EXPECT_EQ(log[9], "create 3");
}

TEST_F(GameAppTest, KeysBeforeTheFirstScreenAreDropped) {
  Run({Command(Kind::Key, 0, KeyCode::Action), Command(Kind::Wait, 1)});
  // There is no screen yet when the key arrives, and it is not kept for the intro.
  EXPECT_EQ(log, (std::vector<std::string>{"create 8", "enter 8", "destroy 8"}));
}

TEST_F(GameAppTest, PenAndDesktopKeysReachTheScreen) {
  using Type = platform::Message::Type;
  const auto pen = [](Type type, uint16_t x, uint16_t y) {
    platform::Message message;
    message.type = type;
    message.x = x;
    message.y = y;
    return message;
  };
  const auto key = [](uint32_t virtualKey, char character = 0) {
    platform::Message message;
    message.type = Type::KeyDown;
    message.virtualKey = virtualKey;
    message.character = character;
    return message;
  };
  ObservedApp app(machine, log);
  ASSERT_TRUE(app.Init());
  // The first run only brings up the intro; the second continues with the same screen, now that it
  // has buttons.
  machine.SetScript({Command(Kind::Wait, 1)}, "test");
  app.Run();
  // The cast holds because ObservedApp's factory makes nothing but LogScreen.
  auto& screen = *static_cast<LogScreen*>(app.CurrentScreen());
  // A Rect is given as left, right, top, bottom, so the second button lies below the first and is
  // hit at (5, 15).
  screen.AddButton(Rect{0, 10, 0, 10}, 1);
  screen.AddButton(Rect{0, 10, 10, 20}, kLeftSoftKeyButton);
  log.clear();
  for (const platform::Message& message :
       {pen(Type::PenMove, 5, 5), pen(Type::PenMove, 5, 5), pen(Type::PenMove, 50, 5),
        pen(Type::PenDown, 5, 5), pen(Type::PenUp, 5, 5), pen(Type::PenDown, 5, 15),
        pen(Type::PenDown, 50, 50), key(kEscapeVirtualKey), key(kStartVirtualKey),
        key(0x32, '2')})
    machine.Post(message);
  machine.SetScript({Command(Kind::Wait, 1)}, "test");
  app.Run();
  // The second move to the same pixel is no move; a soft-key plate is the soft key; a screen
  // that takes no text gets the typed key as a key.
  EXPECT_EQ(log, (std::vector<std::string>{"hover 1", "button 1", "down 8 15", "down 8 18",
                                           "down 8 17", "down 8 6", "frame 8"}));
}

TEST_F(GameAppTest, SwitchScreenStopsEverySoundAtOnce) {
  ObservedApp app(machine, log);
  SoundClip clip;
  clip.Assign(std::vector<uint8_t>(100, 200));
  app.sound.Play(&clip, true, false, -1);
  app.sound.Play(&clip, false, false, 3);
  app.SwitchScreen(ScreenId::Help);
  // No frame has run since the request, so the voices were emptied by SwitchScreen itself and not
  // at the end of the fade.
  for (int voice = 0; voice < SoundDevice::kVoiceCount; ++voice)
    EXPECT_EQ(app.sound.VoiceAt(voice).clip, nullptr) << voice;
  EXPECT_TRUE(app.SwitchPending());
  EXPECT_EQ(app.PendingScreen(), ScreenId::Help);
}

TEST(GameAppStart, LoadsFontSettingsAndTableFromTheGameFolderAndAsksForTheIntro) {
  const TestFolder files;
  const std::filesystem::path& folder = files.Path();
  std::filesystem::create_directories(folder / "Game_Sprite");
  Settings settings;
  // Both values differ from the defaults 0 and 1, so finding them again proves that the file was
  // read.
  settings.sound = 1;
  settings.startingDifficulty = 7;
  ASSERT_TRUE(settings.Save((folder / "settings.dat").string()));
  HighscoreTable table;
  table.Insert(4321);
  ASSERT_TRUE(table.Save((folder / "highscores.dat").string()));
  SpriteSheet glyphs;
  glyphs.AddImage(Image(3, 5, std::vector<Colour>(15, 0xFFFF)));
  ASSERT_TRUE(glyphs.Save((folder / "Game_Sprite" / "font.spr").string()));

  HeadlessPlatform machine((folder / "zintaro").string(), 0);
  // The constructor alone loads the files, from the folder that holds the program's path. It only
  // requests the intro; the first frame would create it.
  GameApp app(machine);
  EXPECT_EQ(app.font.ImageCount(), 1u);
  EXPECT_EQ(app.font.GetColour(), 0xFFFF);
  EXPECT_EQ(app.settings.sound, 1);
  EXPECT_EQ(app.settings.startingDifficulty, 7);
  EXPECT_EQ(app.highscores.entries[0].score, 4321);
  EXPECT_EQ(app.CurrentScreen(), nullptr);
  EXPECT_TRUE(app.SwitchPending());
  EXPECT_EQ(app.PendingScreen(), ScreenId::Intro);
}

TEST(GameAppStart, RemovesTheTemporaryFilesThatAKilledRunLeft) {
  const TestFolder files;
  // The contents differ, so reading a file back tells whether the torn copy replaced it.
  const std::vector<uint8_t> whole = {1, 9};
  const std::vector<uint8_t> torn = {7};
  for (const char* stored : {"settings.dat", "highscores.dat", "save.dat"}) {
    ASSERT_TRUE(files.Write(stored, whole));
    ASSERT_TRUE(files.Write(std::string(stored) + ".tmp", torn));
  }
  ASSERT_TRUE(files.Write("notes.tmp", torn));

  HeadlessPlatform machine(files.PathOf("zintaro"), 0);
  GameApp app(machine);
  for (const char* stored : {"settings.dat", "highscores.dat", "save.dat"}) {
    EXPECT_FALSE(std::filesystem::exists(files.PathOf(std::string(stored) + ".tmp"))) << stored;
    EXPECT_EQ(files.Read(stored), whole) << stored;
  }
  EXPECT_EQ(files.Read("notes.tmp"), torn);  // not one of the game's
}

TEST(GameAppStart, WithoutItsFilesTheGameRunsOnDefaults) {
  HeadlessPlatform machine("/no-such-game/zintaro", 0);
  GameApp app(machine);
  EXPECT_EQ(app.font.ImageCount(), 0u);
  EXPECT_EQ(app.settings.sound, 0);
  EXPECT_EQ(app.settings.startingDifficulty, 1);
  EXPECT_EQ(app.highscores.entries[9].score, 0);
}

TEST(ScreenFactory, EveryScreenIdGetsAScreen) {
  HeadlessPlatform machine("/no-such-game/zintaro", 0);
  GameApp app(machine);
  for (int id = 1; id <= 8; ++id)
    EXPECT_NE(CreateScreen(app, static_cast<ScreenId>(id)), nullptr) << id;
}

// The right and bottom edges are outside a button: (19, 19) is in both and goes to the first, (20,
// 20) is only in the second, and (30, 15) is in neither.
TEST(ScreenButtons, TheFirstButtonUnderThePenGetsIt) {
  HeadlessPlatform machine("/no-such-game/zintaro", 0);
  std::vector<std::string> log;
  GameApp app(machine);
  LogScreen screen(app, ScreenId::Help, log);
  screen.AddButton(Rect{10, 20, 10, 20}, 1);
  screen.AddButton(Rect{15, 30, 15, 30}, 2);
  // Drops the "create" entry, so that a case sees just its own press.
  log.clear();
  struct Case {
    int32_t x, y;
    const char* got;  // null: none
  } cases[] = {{10, 10, "button 1"}, {19, 19, "button 1"}, {20, 20, "button 2"},
               {29, 15, "button 2"}, {30, 15, nullptr},    {9, 12, nullptr}};
  for (const Case& c : cases) {
    log.clear();
    screen.PenDown(c.x, c.y);
    EXPECT_EQ(log, c.got ? std::vector<std::string>{c.got} : std::vector<std::string>{})
        << c.x << "," << c.y;
  }
  log.clear();
}

}  // namespace
}  // namespace zintaro
