// How many submissions one address may make: a bucket per address that refills over a minute,
// kept in this process's memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "allowances.h"

namespace zintaro::server {

class RateLimiter : public Allowances {
 public:
  using Clock = std::chrono::steady_clock;

  // perMinute submissions a minute for each address, with bursts of as many; at most
  // maxAddresses are remembered, so a crowd of addresses cannot grow the map without bound.
  explicit RateLimiter(int perMinute, size_t maxAddresses = 65536);

  // Takes one submission from the address's allowance; false when none is left.
  bool Allow(const std::string& address, Clock::time_point now);

  // Allow for each want, as often as it asks, at the present moment.
  std::optional<std::vector<int>> Take(const AllowanceWants& wants) override;

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point updated;
  };

  void ForgetRefilled(Clock::time_point now);

  const double perMinute;
  const size_t maxAddresses;
  std::mutex mutex;
  std::unordered_map<std::string, Bucket> buckets;
  Clock::time_point lastSweep;
};

}  // namespace zintaro::server
