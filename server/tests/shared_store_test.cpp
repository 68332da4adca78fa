// Several score servers on one PostgreSQL database: one table, one allowance per address, and a
// database that goes away and comes back under load.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "test_database.h"

namespace zintaro::server {
namespace {

using testing::FetchTarget;
using testing::GameTable;
using testing::LoopbackServer;
using testing::Post;
using testing::ReadLikeTheGame;
using testing::SubmitTarget;

// Runs pairs of servers on one PostgreSQL database and checks that they behave as one. The fixture
// gives each of its tests a database and skips the test when there is no cluster; the restart test
// makes a cluster of its own, because it has to stop it. Submissions go to either server, and the
// tests then compare fetched tables, stored rows and allowances. A change made through one server
// reaches the other's replies with a short delay, so comparisons across servers are repeated for a
// bounded time.
class SharedStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!database.Made()) GTEST_SKIP() << testing::kNoCluster;
  }
  testing::PostgresDatabase database;
};

// The time limits turn a server that does not answer into a failed request instead of a test that
// hangs.
httplib::Client ClientOf(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  return client;
}

TEST_F(SharedStore, TwoServersLoseNothingToConcurrentSubmissionsAndAnswerAlike) {
  LoopbackServer first(database.Uri());
  LoopbackServer second(database.Uri());
  ASSERT_TRUE(first.Ready() && second.Ready());
  // Both have a reply ready before the submissions begin, so both must hear of every change.
  ASSERT_EQ(Post(first.Port(), FetchTarget()).status, 200);
  ASSERT_EQ(Post(second.Port(), FetchTarget()).status, 200);

  constexpr int kClients = 8;
  constexpr int kEach = 150;
  std::vector<std::thread> clients;
  std::atomic<int> accepted{0};
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      // Even clients use the first server and odd ones the second, four on each.
      httplib::Client client = ClientOf(c % 2 == 0 ? first.Port() : second.Port());
      for (int i = 0; i < kEach; ++i) {
        // No two scores are equal, because c stays below kClients: they run from 8 for C0N0 to
        // 1207 for C7N149. The final order therefore does not depend on which submission arrived
        // first.
        const int32_t score = (i + 1) * kClients + c;
        if (Post(client, SubmitTarget("C" + std::to_string(c) + "N" + std::to_string(i), score))
                .status == 200) {
          ++accepted;
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();

  EXPECT_EQ(accepted, kClients * kEach);
  // Asks the store directly, so a reply the server has ready cannot hide a lost row.
  EXPECT_EQ(first.Store().Count("Zintaro"), kClients * kEach);
  GameTable expected;
  for (int place = 0; place < kTableSize; ++place) {
    // Reverses the score formula, with rank 0 for the lowest score. Place 0 has rank 1199, so c is
    // 7, i is 149 and the score 1207; place 9 has rank 1190 and gives C6N148 with 1198.
    const int rank = kClients * kEach - 1 - place;
    const int c = rank % kClients;
    const int i = rank / kClients;
    expected[static_cast<size_t>(place)] = {(i + 1) * kClients + c,
                                            "C" + std::to_string(c) + "N" + std::to_string(i)};
  }
  // The other server's last notice may still be on its way; it comes within moments.
  const auto settled = [&](int port) {
    GameTable seen;
    // Tries for about five seconds and returns the last table seen, so a failure shows how it
    // differs from the expected one.
    for (int attempt = 0; attempt < 100; ++attempt) {
      seen = ReadLikeTheGame(Post(port, FetchTarget()).body);
      if (seen == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
  };
  EXPECT_EQ(settled(first.Port()), expected);
  EXPECT_EQ(settled(second.Port()), expected);
}

TEST_F(SharedStore, ASubmissionToOneIsInTheNextFetchesFromTheOther) {
  LoopbackServer first(database.Uri());
  LoopbackServer second(database.Uri());
  ASSERT_TRUE(first.Ready() && second.Ready());
  // This fetch leaves the second server with a reply from before the submission, which it then has
  // to replace.
  const std::string before = Post(second.Port(), FetchTarget()).body;
  ASSERT_EQ(Post(first.Port(), SubmitTarget("ANN", 4242)).status, 200);
  std::string after = before;
  // Waits until the reply changes at all, for about two seconds at most; what it changed to is
  // checked afterwards.
  for (int attempt = 0; attempt < 100 && after == before; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    after = Post(second.Port(), FetchTarget()).body;
  }
  EXPECT_EQ(ReadLikeTheGame(after)[0], (ScoreEntry{4242, "ANN"}));
  EXPECT_EQ(after, Post(first.Port(), FetchTarget()).body);
}

TEST_F(SharedStore, OneAddressHasOneAllowanceAcrossServers) {
  ServerSettings settings = testing::TestSettings();
  settings.ratePerMinute = 3;
  LoopbackServer first(database.Uri(), settings);
  LoopbackServer second(database.Uri(), settings);
  ASSERT_TRUE(first.Ready() && second.Ready());
  EXPECT_EQ(Post(first.Port(), SubmitTarget("ANN", 1)).status, 200);
  EXPECT_EQ(Post(second.Port(), SubmitTarget("ANN", 2)).status, 200);
  EXPECT_EQ(Post(first.Port(), SubmitTarget("ANN", 3)).status, 200);
  // The second server has accepted only one submission itself, yet refuses this one, as the three
  // allowed were used across both.
  EXPECT_EQ(Post(second.Port(), SubmitTarget("ANN", 4)).status, 429);
  EXPECT_EQ(Post(first.Port(), SubmitTarget("ANN", 5)).status, 429);
  // The two refused submissions left no rows.
  EXPECT_EQ(first.Store().Count("Zintaro"), 3);
}

TEST(SharedStoreRestart, AnswersBusyWhileTheDatabaseIsDownLosesNothingAndComesBack) {
  // Stopping a shared cluster would take the database away from other tests too.
  testing::PrivateCluster cluster;
  if (!cluster.Running()) GTEST_SKIP() << "no PostgreSQL to make a cluster with";
  LoopbackServer first(cluster.Uri());
  LoopbackServer second(cluster.Uri());
  ASSERT_TRUE(first.Ready() && second.Ready());

  enum Phase { kBefore, kDown, kAfter };
  // Set by the main thread and read by the clients, to tell which acceptances came after the
  // restart.
  std::atomic<int> phase{kBefore};
  std::atomic<bool> stop{false};
  std::atomic<int> busy{0};
  std::atomic<int> acceptedAfter[2] = {0, 0};  // by each server
  std::atomic<int> other{0};
  std::mutex ackedMutex;
  // Names whose submission was answered with 200. These are the ones the database must still hold
  // at the end; ackedMutex guards the set while the clients run.
  std::set<std::string> acked;
  std::vector<std::thread> clients;
  for (int c = 0; c < 6; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client = ClientOf(c % 2 == 0 ? first.Port() : second.Port());
      for (int i = 0; !stop; ++i) {
        // Each name is used once, so a stored row can be matched to the one request that sent it.
        const std::string name = "C" + std::to_string(c) + "N" + std::to_string(i);
        const int status = Post(client, SubmitTarget(name, i + 1)).status;
        if (status == 200) {
          std::lock_guard lock(ackedMutex);
          acked.insert(name);
          // The index follows the choice of port above: 0 for the first server, 1 for the second.
          if (phase == kAfter) ++acceptedAfter[c % 2];
        } else if (status == 503) {
          ++busy;
        } else {
          ++other;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  phase = kDown;
  ASSERT_TRUE(cluster.Stop());
  httplib::Client health = ClientOf(first.Port());
  const httplib::Result down = health.Get("/healthz");
  // There must be a reply even now: the server keeps answering while its database is gone.
  ASSERT_TRUE(down);
  EXPECT_EQ(down->status, 503) << "the health check tells the database is gone";
  // Keeps the database down for a while with the clients still sending, so that some of them meet
  // the busy answer.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(cluster.Start());
  // Set only once the cluster is up again, so the acceptances counted from here on show that
  // service has resumed.
  phase = kAfter;
  // The servers find the database again by themselves, within their longest pause.
  const auto resumed = [&] { return acceptedAfter[0] >= 20 && acceptedAfter[1] >= 20; };
  // Gives both servers about ten seconds to accept twenty submissions each.
  for (int waited = 0; waited < 200 && !resumed(); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop = true;
  // After the joins no client touches the set of names any more, so it is read below without the
  // lock.
  for (std::thread& client : clients) client.join();

  EXPECT_GT(busy, 0) << "requests meanwhile are answered busy";
  EXPECT_EQ(other, 0) << "nothing but busy or kept";
  EXPECT_TRUE(resumed()) << "service resumed on both servers";
  const httplib::Result up = health.Get("/healthz");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 200);
  const std::vector<std::string> stored =
      testing::QueryColumn(cluster.Uri(), "SELECT name FROM submissions");
  const std::set<std::string> kept(stored.begin(), stored.end());
  // The check goes one way only. A row may have been stored just as the connection broke, with its
  // client told 503, so extra names in the database are no error.
  for (const std::string& name : acked) EXPECT_EQ(kept.count(name), 1u) << name << " was lost";
  const testing::Reply fromFirst = Post(first.Port(), FetchTarget());
  EXPECT_EQ(fromFirst.status, 200) << fromFirst.body;
  // Submissions have ended, so the first server's reply can serve as a fixed measure while the
  // second catches up.
  const auto same = [&] { return Post(second.Port(), FetchTarget()).body == fromFirst.body; };
  bool alike = same();
  for (int attempt = 0; attempt < 100 && !alike; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    alike = same();
  }
  EXPECT_TRUE(alike) << "both servers answer with one table";
}

}  // namespace
}  // namespace zintaro::server
