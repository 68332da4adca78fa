// The score server over loopback HTTP: what it takes, what it refuses and what it answers.
#include "score_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "loopback_server.h"
#include "test_database.h"

namespace zintaro::server {
namespace {

using testing::DefaultGameTable;
using testing::FetchTarget;
using testing::GameTable;
using testing::LoopbackServer;
using testing::Post;
using testing::ReadLikeTheGame;
using testing::StoreKind;
using testing::SubmitTarget;

using ScoreServerOn = testing::StoreTest;

// Drives a real server over HTTP and reads its replies with the game's own parsing rules, so the
// text format and the ranking are tested together. The store's count then shows what was kept
// beyond the ten places sent.
TEST_P(ScoreServerOn, AnswersSubmissionsAndFetchesWithTheTableTheGameReads) {
  LoopbackServer server(database.Name());
  ASSERT_TRUE(server.Ready());

  const testing::Reply empty = Post(server.Port(), FetchTarget());
  EXPECT_EQ(empty.status, 200);
  // A table without scores reads as ten places of score 0 and fifteen As.
  EXPECT_EQ(ReadLikeTheGame(empty.body), DefaultGameTable());

  // Twelve scores for ten places, with 300 three times; ANN adds a fourth 300 below, so the order
  // of equal scores shows.
  const int32_t scores[] = {500, 300, 700, 300, 100, 900, 800, 200, 600, 400, 50, 300};
  for (size_t i = 0; i < std::size(scores); ++i) {
    ASSERT_EQ(Post(server.Port(), SubmitTarget("P" + std::to_string(i), scores[i])).status, 200);
  }
  // A name the client sends percent-encoded counts as its decoded letters.
  const testing::Reply last = Post(server.Port(), SubmitTarget("%41%4eN", 300));
  ASSERT_EQ(last.status, 200);

  // Equal scores stand newest first: ANN, then P11, P3 and P1. The 200, 100 and 50 fall below the
  // tenth place.
  const GameTable expected = {{{900, "P5"},
                               {800, "P6"},
                               {700, "P2"},
                               {600, "P8"},
                               {500, "P0"},
                               {400, "P9"},
                               {300, "ANN"},
                               {300, "P11"},
                               {300, "P3"},
                               {300, "P1"}}};
  EXPECT_EQ(ReadLikeTheGame(last.body), expected);
  EXPECT_EQ(ReadLikeTheGame(Post(server.Port(), FetchTarget()).body), expected);
  // The twelve and ANN: scores that miss the table are still stored.
  EXPECT_EQ(server.Store().Count("Zintaro"), 13);
}

// Stores one good score first, so that a refused request which added or changed anything would
// show in the table, in the count or in both.
TEST_P(ScoreServerOn, RefusesBadRequestsAndLeavesTheTableAlone) {
  LoopbackServer server(database.Name());
  ASSERT_TRUE(server.Ready());
  ASSERT_EQ(Post(server.Port(), SubmitTarget("KEEP", 1000)).status, 200);
  const std::string before = Post(server.Port(), FetchTarget()).body;

  const std::string script = testing::kScript;
  // Carries the right check value for a score of 100, so a case built on it is refused for the
  // fault it names and not for its check value.
  const std::string goodTail = "&score=100&special=" +
                               std::to_string(SubmissionCheckValue(100, testing::kMultiplier, testing::kAddend));
  struct Case {
    const char* what;
    std::string target;
    std::string body;
  };
  // The overflowing score comes with the check value of INT32_MIN, which is what 2147483648
  // becomes when wrapped to 32 bits. A parser that wrapped would find the two in agreement, so the
  // range test itself has to refuse it.
  const Case cases[] = {
      {"wrong check value", script + "?game=Zintaro&init=ANN&score=100&special=12345", "OK"},
      {"lower-case name", script + "?game=Zintaro&init=ann" + goodTail, "OK"},
      {"encoded space in name", script + "?game=Zintaro&init=AN%20N" + goodTail, "OK"},
      {"name of 16", script + "?game=Zintaro&init=ABCDEFGHIJKLMNOP" + goodTail, "OK"},
      {"zero score", SubmitTarget("ANN", 0), "OK"},
      {"overflowing score",
       script + "?game=Zintaro&init=ANN&score=2147483648&special=" +
           std::to_string(SubmissionCheckValue(INT32_MIN, testing::kMultiplier, testing::kAddend)),
       "OK"},
      {"missing special", script + "?game=Zintaro&init=ANN&score=100", "OK"},
      {"missing game", script + "?init=ANN" + goodTail, "OK"},
      {"unknown game", SubmitTarget("ANN", 100, "Another"), "OK"},
      {"oversized target", SubmitTarget("ANN", 100) + "&pad=" + std::string(2100, 'x'), "OK"},
      {"oversized body", SubmitTarget("ANN", 100), std::string(65, 'K')},
      {"other body", SubmitTarget("ANN", 100), "KO"},
      {"other script", "/highscorescript/other.asp?game=Zintaro&init=ANN" + goodTail, "OK"},
      {"near miss of the script", "/highscorescript/highscoreXasp?game=Zintaro&init=ANN" + goodTail,
       "OK"},
  };
  for (const Case& c : cases) {
    const testing::Reply reply = Post(server.Port(), c.target, c.body);
    // Asks only for some 4xx. The lower bound also catches a lost reply, whose status is 0, and
    // the upper one a server error.
    EXPECT_GE(reply.status, 400) << c.what;
    EXPECT_LT(reply.status, 500) << c.what;
    EXPECT_FALSE(reply.body.empty()) << c.what << ": a refusal says why";
  }
  EXPECT_EQ(Post(server.Port(), FetchTarget()).body, before);
  EXPECT_EQ(server.Store().Count("Zintaro"), 1);

  // One log line per request, and never the check value, which would give its constants away.
  const size_t requests = 3 + std::size(cases);
  // The three extra requests are the KEEP submission and the fetches before and after the cases,
  // 17 in all with the 14 cases. LogLines waits up to five seconds for that many, because a line
  // may be written after its reply was read.
  const std::vector<std::string> lines = server.LogLines(requests);
  EXPECT_EQ(lines.size(), requests);
  // For 1000 this is 1000 * 48271 - 12345 = 48258655. Searching for the number itself finds it in
  // a line even without its "special=" label.
  const std::string keepCheck = std::to_string(SubmissionCheckValue(1000, testing::kMultiplier, testing::kAddend));
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("special="), std::string::npos) << line;
    EXPECT_EQ(line.find(keepCheck), std::string::npos) << line;
  }
}

// The first server lives in its own block, so it is stopped and joined before the second opens the
// same database. What the second one serves can then only have come from the store.
TEST_P(ScoreServerOn, KeepsTheTableAcrossARestart) {
  {
    LoopbackServer first(database.Name());
    ASSERT_TRUE(first.Ready());
    ASSERT_EQ(Post(first.Port(), SubmitTarget("ANN", 4242)).status, 200);
  }
  LoopbackServer second(database.Name());
  ASSERT_TRUE(second.Ready());
  GameTable expected = DefaultGameTable();
  expected[0] = {4242, "ANN"};
  EXPECT_EQ(ReadLikeTheGame(Post(second.Port(), FetchTarget()).body), expected);
}

// An allowance of three permits three submissions at once and then one more every twenty seconds,
// so the refusals below rely on the requests following each other quickly.
TEST_P(ScoreServerOn, LimitsSubmissionsFromOneAddressButNotFetches) {
  ServerSettings settings = testing::TestSettings();
  settings.ratePerMinute = 3;
  LoopbackServer server(database.Name(), settings);
  ASSERT_TRUE(server.Ready());
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(Post(server.Port(), SubmitTarget("ANN", i)).status, 200);
  // Bad submissions count too, so the check value cannot be guessed at speed.
  EXPECT_EQ(Post(server.Port(), SubmitTarget("ANN", 4)).status, 429);
  // This one lacks its score and check value, which would otherwise earn a 400. Getting 429 shows
  // that the allowance is applied ahead of that verdict.
  EXPECT_EQ(Post(server.Port(), testing::kScript + std::string("?game=Zintaro&init=ANN")).status,
            429);
  EXPECT_EQ(Post(server.Port(), FetchTarget()).status, 200);
  EXPECT_EQ(server.Store().Count("Zintaro"), 3);
}

// Fills both connection slots with peers that send nothing, then checks that a third is told so at
// once and not left waiting.
TEST_P(ScoreServerOn, AnswersBusyBeyondItsConnectionsAndRecovers) {
  ServerSettings settings = testing::TestSettings();
  settings.maxConnections = 2;
  settings.timeoutSeconds = 10;  // the idle peers are closed by the test, not timed out
  LoopbackServer server(database.Name(), settings);
  ASSERT_TRUE(server.Ready());
  {
    testing::RawConnection first(server.Port());
    testing::RawConnection second(server.Port());
    ASSERT_TRUE(first.Connected() && second.Connected());
    // Connections are taken in the order they arrived, so this one is the third.
    const testing::Reply busy = Post(server.Port(), SubmitTarget("ANN", 100));
    EXPECT_EQ(busy.status, 503);
  }
  // A busy answer must leave nothing stored, which is also what lets the submission below be
  // repeated without adding a second row.
  EXPECT_EQ(server.Store().Count("Zintaro"), 0);

  // Once the idle peers have gone the server serves again. A slot frees a moment after its
  // connection closes, the fetch's own included, so each request may meet "busy" first.
  const auto served = [&](const std::string& target) {
    // Up to 100 tries with 20 ms between them, about two seconds of pauses. If the server never
    // recovers, the last 503 is returned and the caller's check fails.
    testing::Reply reply;
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      reply = Post(server.Port(), target);
      if (reply.status != 503) break;
    }
    return reply.status;
  };
  EXPECT_EQ(served(FetchTarget()), 200);
  EXPECT_EQ(served(SubmitTarget("ANN", 100)), 200);
  EXPECT_EQ(server.Store().Count("Zintaro"), 1);
}

// Eight clients submit 200 scores each at the same time. Every score is different, so the final
// table is the same whatever order they arrive in and can be worked out in advance.
TEST_P(ScoreServerOn, LosesNothingToConcurrentSubmissions) {
  LoopbackServer server(database.Name());
  ASSERT_TRUE(server.Ready());
  constexpr int kClients = 8;
  constexpr int kEach = 200;

  std::vector<std::thread> clients;
  std::vector<int> accepted(kClients, 0);
  for (int c = 0; c < kClients; ++c) {
    // The client number is captured by value because the loop goes on changing it. The rest is
    // shared by reference and outlives the threads, which are joined below.
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.Port());
      client.set_connection_timeout(5);
      client.set_read_timeout(10);
      for (int i = 0; i < kEach; ++i) {
        // Scores interleave between clients, so the best ten come from all of them.
        const int32_t score = (i + 1) * kClients + c;
        const std::string name = "C" + std::to_string(c) + "N" + std::to_string(i);
        // Each thread touches only its own element, so the vector needs no lock; the totals are
        // read after the joins.
        if (Post(client, SubmitTarget(name, score)).status == 200) ++accepted[static_cast<size_t>(c)];
      }
    });
  }
  for (std::thread& client : clients) client.join();

  for (int c = 0; c < kClients; ++c) EXPECT_EQ(accepted[static_cast<size_t>(c)], kEach) << c;
  EXPECT_EQ(server.Store().Count("Zintaro"), kClients * kEach);
  GameTable expected;
  // Undoes the score formula. Place 0 has rank 1599, so client 7 and its submission 199, with
  // score 200 * 8 + 7 = 1607. Place 8 has rank 1591: client 7 again, submission 198, score 1599.
  for (int place = 0; place < kTableSize; ++place) {
    const int rank = kClients * kEach - 1 - place;  // 0 is the lowest of all the scores
    const int c = rank % kClients;
    const int i = rank / kClients;
    expected[static_cast<size_t>(place)] = {(i + 1) * kClients + c,
                                            "C" + std::to_string(c) + "N" + std::to_string(i)};
  }
  EXPECT_EQ(ReadLikeTheGame(Post(server.Port(), FetchTarget()).body), expected);
}

// Runs every test of this suite once on each kind of store, so both must rank, count and persist
// alike.
INSTANTIATE_TEST_SUITE_P(Stores, ScoreServerOn,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         testing::KindName);

}  // namespace
}  // namespace zintaro::server
