// Per-address submission allowance.
#include "rate_limiter.h"

#include <algorithm>

namespace zintaro::server {

namespace {

constexpr std::chrono::duration<double> kMinute = std::chrono::minutes(1);

}  // namespace

RateLimiter::RateLimiter(int perMinuteValue, size_t maxAddressesValue)
    : perMinute(std::max(1, perMinuteValue)),
      maxAddresses(std::max<size_t>(1, maxAddressesValue)) {}

void RateLimiter::ForgetRefilled(Clock::time_point now) {
  // A full map is swept at most once a second, so a stream of new addresses costs no more
  // than one pass over it each second.
  if (now - lastSweep < std::chrono::seconds(1) && lastSweep != Clock::time_point{}) return;
  lastSweep = now;
  // An address idle for a minute has its whole allowance back, the same as one never seen.
  std::erase_if(buckets, [now](const auto& item) { return now - item.second.updated >= kMinute; });
}

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex);
  auto found = buckets.find(address);
  if (found == buckets.end()) {
    if (buckets.size() >= maxAddresses) ForgetRefilled(now);
    if (buckets.size() >= maxAddresses) return false;
    found = buckets.emplace(address, Bucket{perMinute, now}).first;
  }
  Bucket& bucket = found->second;
  const std::chrono::duration<double> elapsed = std::max(now - bucket.updated, Clock::duration{});
  bucket.tokens = std::min(perMinute, bucket.tokens + elapsed / kMinute * perMinute);
  bucket.updated = std::max(now, bucket.updated);
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

std::optional<std::vector<int>> RateLimiter::Take(const AllowanceWants& wants) {
  const Clock::time_point now = Clock::now();
  std::vector<int> granted;
  granted.reserve(wants.size());
  for (const auto& [address, count] : wants) {
    int got = 0;
    while (got < count && Allow(address, now)) ++got;
    granted.push_back(got);
  }
  return granted;
}

}  // namespace zintaro::server
