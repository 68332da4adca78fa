// The per-address submission allowance.
#include "rate_limiter.h"

#include <gtest/gtest.h>

namespace zintaro::server {
namespace {

using std::chrono::seconds;

TEST(RateLimiter, AllowsABurstThenRefillsOverTheMinute) {
  RateLimiter limiter(3);
  const RateLimiter::Clock::time_point start{seconds(1000)};
  EXPECT_TRUE(limiter.Allow("10.0.0.1", start));
  EXPECT_TRUE(limiter.Allow("10.0.0.1", start));
  EXPECT_TRUE(limiter.Allow("10.0.0.1", start));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", start));
  EXPECT_TRUE(limiter.Allow("10.0.0.2", start)) << "each address has its own allowance";

  // Three a minute: one more every twenty seconds, never more than three saved up.
  EXPECT_FALSE(limiter.Allow("10.0.0.1", start + seconds(19)));
  EXPECT_TRUE(limiter.Allow("10.0.0.1", start + seconds(20)));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", start + seconds(21)));
  const auto later = start + seconds(3600);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", later));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", later));
}

TEST(RateLimiter, RemembersABoundedNumberOfAddresses) {
  RateLimiter limiter(5, 2);
  const RateLimiter::Clock::time_point start{seconds(1000)};
  EXPECT_TRUE(limiter.Allow("a", start));
  EXPECT_TRUE(limiter.Allow("b", start));
  EXPECT_FALSE(limiter.Allow("c", start)) << "no room while both others are still counted";
  EXPECT_TRUE(limiter.Allow("a", start)) << "known addresses keep their allowance";
  // Once the others have refilled they can be forgotten, which makes room.
  EXPECT_TRUE(limiter.Allow("c", start + seconds(61)));
}

}  // namespace
}  // namespace zintaro::server
