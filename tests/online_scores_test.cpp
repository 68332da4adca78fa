// Tests of the online scores screen on the headless machine against a local score server: the
// opening prompt, a submission followed by a fetch, a failure, "STOP" and "DONE" mid-exchange.
#include "screens/online_scores_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "http_test_server.h"
#include "menu_harness.h"
#include "platform/common/desktop_connection.h"
#include "platform/headless/headless_platform.h"
#include "screens/game_app.h"
#include "test_files.h"

namespace zintaro {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Marker, "complete" sign and the busy icon's frame: small squares of their own colours; every
// other interface picture is a black pixel.
constexpr Colour kMarkerColour = 0x07E0;
constexpr Colour kDoneColour = 0xF800;
constexpr Colour kBusyColour = 0x001F;

class NetMachine : public platform::HeadlessPlatform {
 public:
  NetMachine(const std::string& executable, std::string address)
      : HeadlessPlatform(executable, 0), server(std::move(address)) {}
  std::string ScoreServer() override { return server; }
  platform::Connection& DataConnection() override { return connection; }

  std::string server;
  platform::DesktopConnection connection;
};

class OnlineScores : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder / "Game_Sprite");
    fs::create_directories(folder / "Game_Animation");
    SpriteSheet sheet;
    for (uint32_t i = 0; i < 28; ++i) {
      const Colour colour = i == 25 ? kMarkerColour : i == 26 ? kDoneColour : i == 27 ? kBusyColour : 0;
      const uint8_t side = colour == 0 ? 1 : 4;
      sheet.AddImage(Image(side, side, std::vector<Colour>(side * side, colour)));
    }
    ASSERT_TRUE(sheet.Save((folder / "Game_Sprite" / "interface.spr").string()));
    Animation animation;
    animation.AddSequence(AnimSequence({AnimCommand{AnimCommand::ShowFrame, 5, 5, 27, 0}}));
    ASSERT_TRUE(animation.Save((folder / "Game_Animation" / "interface.ani").string()));

    machine = std::make_unique<NetMachine>((folder / "zintaro").string(), server.Address());
    app = std::make_unique<GameApp>(*machine);
  }

  // Opens the screen and lets its frame slide in.
  OnlineScoresScreen& Open() {
    app->SwitchScreen(ScreenId::OnlineScores);
    Frames(40);
    auto* screen = dynamic_cast<OnlineScoresScreen*>(app->CurrentScreen());
    EXPECT_NE(screen, nullptr);
    return *screen;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) app->Frame();
  }
  // Runs frames until the exchange has sent `status` and `requests` have reached the server.
  bool WaitFor(OnlineScoresScreen& screen, int32_t status, size_t requests = 0) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      app->Frame();
      if (screen.Status() == status && server.Requests().size() >= requests) {
        Frames(2);
        return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  Colour Pixel(int32_t x, int32_t y) const { return app->backBuffer.PixelAt(x, y); }

  const TestFolder files;
  const fs::path& folder = files.Path();
  testing::TestHttpServer server;
  std::unique_ptr<NetMachine> machine;
  // Declared last, so it goes first: the screen ends its exchange before the machine goes.
  std::unique_ptr<GameApp> app;
};

TEST_F(OnlineScores, TheOpeningPromptSaysWhatConnectWillDo) {
  EXPECT_EQ(Open().Message(), "Select connect to get the scores.");
  app->highscores.newEntryIndex = 3;
  EXPECT_EQ(Open().Message(), "Select connect to submit your\nhighest score");
  EXPECT_EQ(Pixel(33, 128), kMarkerColour);  // the three step rows are drawn
  // An entry of a game that took removals back is not offered.
  app->highscores.newEntryAssisted = true;
  EXPECT_EQ(Open().Message(), "Select connect to get the scores.");
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(OnlineScores, ASubmissionCompletesAndTheNextExchangeFetches) {
  app->highscores.newEntryIndex = 2;
  CopyHighscoreName(app->highscores.entries[2].name, "ZED");
  app->highscores.entries[2].score = 500;
  server.SetReply(200, "10 TEN 20 NINE");
  OnlineScoresScreen& screen = Open();
  app->KeyDown(KeyCode::RightMenu);
  ASSERT_TRUE(WaitFor(screen, 3, 1));
  EXPECT_EQ(screen.Message(), "Complete.");
  EXPECT_EQ(Pixel(33, 128), kDoneColour);
  EXPECT_NE(server.Requests()[0].find("&init=ZED&score=500&special="), std::string::npos);
  EXPECT_EQ(app->highscores.newEntryIndex, -1);
  // The server's scores join the local ones, best first.
  EXPECT_EQ(std::string(app->highscores.entries[0].name.data()), "ZED");
  EXPECT_EQ(std::string(app->highscores.entries[1].name.data()), "NINE");
  EXPECT_EQ(app->highscores.entries[2].score, 10);

  app->KeyDown(KeyCode::RightMenu);
  ASSERT_TRUE(WaitFor(screen, 3, 2));
  const std::string second = server.Requests()[1];
  EXPECT_EQ(second.substr(0, second.find("\r\n")),
            "POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1");
  EXPECT_EQ(machine->connection.EstablishCount(), 1u);
}

TEST_F(OnlineScores, AFailureShowsTheErrorAndOffersToSubmitAgain) {
  app->highscores.newEntryIndex = 0;
  server.SetReply(500, "");
  OnlineScoresScreen& screen = Open();
  app->KeyDown(KeyCode::RightMenu);
  ASSERT_TRUE(WaitFor(screen, 4, 1));
  EXPECT_EQ(screen.Message(), "An error occurred. Please try later.");
  EXPECT_EQ(Pixel(33, 128), kMarkerColour);
  EXPECT_EQ(app->highscores.newEntryIndex, 0);
}

TEST_F(OnlineScores, StopEndsTheExchangeAndShowsThePromptAgain) {
  server.SetSilent();
  OnlineScoresScreen& screen = Open();
  app->KeyDown(KeyCode::RightMenu);
  ASSERT_TRUE(WaitFor(screen, 2, 1));
  EXPECT_EQ(screen.Message(), "Exchanging data.");
  EXPECT_EQ(Pixel(33, 98), kBusyColour);  // the turning icon on the second row

  app->KeyDown(KeyCode::RightMenu);
  EXPECT_EQ(screen.Status(), 0);
  EXPECT_EQ(screen.Message(), "Select connect to get the scores.");
  EXPECT_EQ(machine->connection.ReleaseCount(), 1u);
  Frames(3);
  EXPECT_EQ(screen.Status(), 0);  // the stopped exchange reports nothing more

  server.SetReply(200, "7 AGAIN");
  app->KeyDown(KeyCode::RightMenu);
  ASSERT_TRUE(WaitFor(screen, 3, 2));
  EXPECT_EQ(app->highscores.entries[0].score, 7);
}

TEST_F(OnlineScores, DoneDuringAnExchangeLeadsToTheHighscoresAndEndsIt) {
  server.SetSilent();
  OnlineScoresScreen& screen = Open();
  app->KeyDown(KeyCode::RightMenu);
  ASSERT_TRUE(WaitFor(screen, 2, 1));
  app->KeyDown(KeyCode::LeftMenu);
  EXPECT_EQ(app->PendingScreen(), ScreenId::Highscores);
  Frames(10);
  EXPECT_EQ(dynamic_cast<OnlineScoresScreen*>(app->CurrentScreen()), nullptr);
  EXPECT_EQ(machine->connection.ReleaseCount(), 1u);
  EXPECT_EQ(std::string(app->highscores.entries[9].name.data()), "AAAAAAAAAAAAAAA");
}

// A screen that lets the exchange's next status in right after its look at the status in a
// frame, as the worker thread may at any moment.
class StatusRaceScreen : public OnlineScoresScreen {
 public:
  using OnlineScoresScreen::OnlineScoresScreen;
  int32_t arriving = -1;

 protected:
  int32_t ReadStatus() override {
    const int32_t seen = OnlineScoresScreen::ReadStatus();
    if (arriving >= 0) Notify(std::exchange(arriving, -1));
    return seen;
  }
};

TEST(OnlineScoresStatus, AStatusArrivingMidFrameNeverMixesWithTheOneDrawn) {
  testing::MenuHarness harness;
  StatusRaceScreen* screen = nullptr;
  harness.Start([&screen](GameApp& app, ScreenId id) -> std::unique_ptr<Screen> {
    if (id != ScreenId::OnlineScores) return CreateScreen(app, id);
    auto made = std::make_unique<StatusRaceScreen>(app);
    screen = made.get();
    return made;
  });
  ASSERT_NE(harness.Reach<OnlineScoresScreen>(ScreenId::OnlineScores), nullptr);
  harness.FramesUntilIdle();
  const auto shows = [&harness](const char* label, const char* message) {
    return harness.TextAt(115, 208, label, testing::kTextColour) &&
           harness.TextAt(28, 170, message, testing::kTextColour);
  };

  screen->Notify(2);
  screen->arriving = 3;
  harness.Frame();
  EXPECT_TRUE(shows("STOP", "Exchanging data."));
  harness.Frame();
  EXPECT_TRUE(shows("CONNECT", "Complete."));
  EXPECT_EQ(harness.Buffer().PixelAt(33, 128), testing::SpriteColour(26));  // the "complete" mark
  harness.FramesUntilIdle();
  EXPECT_TRUE(shows("CONNECT", "Complete."));
}

}  // namespace
}  // namespace zintaro
