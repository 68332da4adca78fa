// What the server counts for GET /metrics: requests by route and outcome, refusals by reason,
// how long answers took, and the store's failures.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace zintaro::server {

class ServerMetrics {
 public:
  // One answer sent: its route ("fetch", "submit", "healthz", "metrics" or "other"), its status
  // and, for a refusal, its reason.
  void Answered(std::string_view route, int status, std::string_view reason);

  // How long one route took to give its answer.
  void Took(std::chrono::steady_clock::duration time);

  // The page in the Prometheus text format, with the gauges and counters read at this moment.
  std::string Text(size_t connections, uint64_t storeErrors) const;

 private:
  static constexpr std::array<double, 12> kBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                      0.01,   0.025,   0.05,   0.1,   0.5,    2.5};

  // The routes whose answers are counted on every loop at once; any other goes to the map.
  static constexpr std::array<std::string_view, 5> kRoutes = {"fetch", "submit", "healthz",
                                                              "metrics", "other"};

  // Answers with status 200 and the times are relaxed counters, so that the loops answering
  // at once never wait for one another; a page read while answers go out may be a few counts
  // behind, as it would be a moment earlier. Each thread counts in a shard of its own, on cache
  // lines of its own, so that no line goes from core to core on every answer; the page adds
  // the shards up.
  struct alignas(64) Shard {
    std::array<std::atomic<uint64_t>, kRoutes.size()> answered{};
    std::array<std::atomic<uint64_t>, kBuckets.size() + 1> buckets{};  // the last: above all
    std::atomic<uint64_t> nanoseconds{0};
  };
  static constexpr size_t kShards = 64;  // threads beyond share them, still counted right
  std::array<Shard, kShards> shards{};

  // Refusals, rarer and with their reasons, and answers of other routes.
  mutable std::mutex mutex;
  std::map<std::pair<std::string, int>, uint64_t> requests;
  std::map<std::string, uint64_t> refusals;
};

}  // namespace zintaro::server
