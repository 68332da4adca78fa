// The game's own score exchange against the score server: both ends of the protocol agree.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "loopback_server.h"
#include "net/score_client.h"
#include "platform/common/desktop_connection.h"
#include "platform/common/curl_http_client.h"
#include "score_settings.h"
#include "store/highscore_table.h"

namespace zintaro::server {
namespace {

using testing::LoopbackServer;
using testing::TempDir;

// Waits for the exchange's last status, complete or failed; bounded in time.
class Outcome : public ExchangeListener {
 public:
  void Notify(int32_t status) override {
    std::lock_guard lock(mutex);
    last = status;
    changed.notify_all();
  }
  int32_t Wait() {
    std::unique_lock lock(mutex);
    // Statuses other than 3 and 4 do not end the wait. Since the predicate checks the stored
    // status first, an exchange that finished before this call is not missed.
    changed.wait_for(lock, std::chrono::seconds(20), [this] { return last == 3 || last == 4; });
    const int32_t status = last;
    // Without this reset the second exchange's Wait would return at once with the first one's
    // result.
    last = 0;
    return status;
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  int32_t last = 0;
};

std::string Name(const HighscoreEntry& entry) { return entry.name.data(); }

// Runs two exchanges with one client and one table: the first submits 800 and brings back the
// merged table, the second only fetches.
TEST(GameScoreClient, SubmitsAndFetchesAgainstTheServer) {
  TempDir dir;
  ServerSettings settings = testing::TestSettings();
  // The same two numbers go into SubmitTarget below, so the server checks that submission with the
  // values it was made with.
  settings.service.checkMultiplier = build::kCheckMultiplier;
  settings.service.checkAddend = build::kCheckAddend;
  LoopbackServer server(dir.File("scores.db"), settings);
  ASSERT_TRUE(server.Ready());
  for (const auto& [name, score] : {std::pair{"ANN", 900}, {"BOB", 700}}) {
    ASSERT_TRUE(server.Store().Submit("Zintaro", name, score, 1700000000));
  }

  HighscoreTable table;
  // 800 falls between the stored 900 and 700, so the merged order shows that both sides' entries
  // were combined.
  const int32_t index = table.Insert(800);
  table.SetName(index, "ZED42");
  table.newEntryIndex = index;
  platform::DesktopConnection connection;
  ScoreClient client("Zintaro", "127.0.0.1:" + std::to_string(server.Port()), table, connection,
                     platform::CreateHttpClient());

  Outcome outcome;
  ASSERT_TRUE(client.Start(outcome));
  EXPECT_EQ(outcome.Wait(), 3);
  EXPECT_EQ(table.newEntryIndex, -1);
  // The two stored above and ZED42: the table's filler rows were not submitted.
  EXPECT_EQ(server.Store().Count("Zintaro"), 3);
  const std::pair<int32_t, std::string> expected[] = {
      {900, "ANN"}, {800, "ZED42"}, {700, "BOB"}, {0, "AAAAAAAAAAAAAAA"}};
  for (size_t i = 0; i < HighscoreTable::kEntryCount; ++i) {
    // Capped at the last expected row, so row 3 and each one after it must be filler.
    const auto& want = expected[std::min<size_t>(i, 3)];
    EXPECT_EQ(table.entries[i].score, want.first) << i;
    EXPECT_EQ(Name(table.entries[i]), want.second) << i;
  }

  // With no new entry the next exchange fetches, and sees another player's score.
  ASSERT_EQ(testing::Post(server.Port(), testing::SubmitTarget("TOP", 99999, "Zintaro",
                                                               build::kCheckMultiplier,
                                                               build::kCheckAddend))
                .status,
            200);
  ASSERT_TRUE(client.Start(outcome));
  EXPECT_EQ(outcome.Wait(), 3);
  EXPECT_EQ(table.entries[0].score, 99999);
  EXPECT_EQ(Name(table.entries[0]), "TOP");
  EXPECT_EQ(Name(table.entries[1]), "ANN");
  // Three from before and TOP: the second exchange added nothing of its own.
  EXPECT_EQ(server.Store().Count("Zintaro"), 4);
  // The listener is declared after the client and so is destroyed before it; the client is shut
  // down while the listener still exists.
  client.Shutdown();
}

}  // namespace
}  // namespace zintaro::server
