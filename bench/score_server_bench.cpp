// Submissions and fetches a second against a score server on loopback.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/loopback_server.h"

namespace zintaro::server {
namespace {

using testing::LoopbackServer;
using testing::TempDir;

// The store alone, without HTTP: what one submission costs in SQLite.
void BM_StoreSubmit(benchmark::State& state) {
  TempDir dir;
  const std::unique_ptr<ScoreStore> store = ScoreStore::Open(dir.File("scores.db"));
  int32_t score = 0;
  for (auto _ : state) {
    // Scores run from 1 to 1000000 and then start again at 1, since 1000000 % 1000000 + 1 is 1, so
    // no run is long enough to overflow the int32_t.
    score = score % 1000000 + 1;
    if (!store->Submit("Zintaro", "BENCH", score, 1700000000)) state.SkipWithError("failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSubmit);

// Fifty scores, 10 to 500, are submitted before the timed loop, so each fetch reads a table that
// already has entries. Argument 0 turns keep-alive off and 1 turns it on.
void BM_Fetch(benchmark::State& state) {
  TempDir dir;
  LoopbackServer server(dir.File("scores.db"));
  for (int i = 1; i <= 50; ++i) testing::Post(server.Port(), testing::SubmitTarget("ANN", i * 10));
  httplib::Client client("127.0.0.1", server.Port());
  client.set_keep_alive(state.range(0) != 0);
  // Without this, Nagle's algorithm could hold back small writes and the figures would show that
  // delay.
  client.set_tcp_nodelay(true);
  for (auto _ : state) {
    if (testing::Post(client, testing::FetchTarget()).status != 200) state.SkipWithError("refused");
  }
  state.SetItemsProcessed(state.iterations());
}
// Wall time is used because this thread's CPU time leaves out its waits for the server.
BENCHMARK(BM_Fetch)->ArgName("keepalive")->Arg(0)->Arg(1)->UseRealTime();

void BM_Submit(benchmark::State& state) {
  TempDir dir;
  LoopbackServer server(dir.File("scores.db"));
  httplib::Client client("127.0.0.1", server.Port());
  client.set_keep_alive(state.range(0) != 0);
  client.set_tcp_nodelay(true);
  int32_t score = 0;
  for (auto _ : state) {
    score = score % 1000000 + 1;
    if (testing::Post(client, testing::SubmitTarget("BENCH", score)).status != 200) {
      state.SkipWithError("refused");
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Submit)->ArgName("keepalive")->Arg(0)->Arg(1)->UseRealTime();

// Several clients at once, each on its own kept-alive connection, as a busy evening might look.
void BM_SubmitConcurrently(benchmark::State& state) {
  const auto kClients = static_cast<int>(state.range(0));
  constexpr int kEach = 50;
  TempDir dir;
  LoopbackServer server(dir.File("scores.db"));
  bool refused = false;
  for (auto _ : state) {
    std::vector<std::thread> clients;
    std::atomic<int> failures{0};
    for (int c = 0; c < kClients; ++c) {
      // c is copied because the loop goes on changing it; what is captured by reference outlives
      // the threads, which are joined below.
      clients.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", server.Port());
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        for (int i = 1; i <= kEach; ++i) {
          // No two posts of one iteration share a score: with 2 clients, client 0 sends 2, 4 ...
          // 100 and client 1 sends 3, 5 ... 101.
          if (testing::Post(client, testing::SubmitTarget("BENCH", i * kClients + c)).status != 200) {
            ++failures;
          }
        }
      });
    }
    // Joining comes first so that failures is final when read, and because destroying a joinable
    // std::thread ends the program.
    for (std::thread& client : clients) client.join();
    refused = refused || failures > 0;
  }
  if (refused) state.SkipWithError("refused");
  state.SetItemsProcessed(state.iterations() * kClients * kEach);
}
BENCHMARK(BM_SubmitConcurrently)->ArgName("clients")->Arg(1)->Arg(2)->Arg(8)->UseRealTime();

}  // namespace
}  // namespace zintaro::server
