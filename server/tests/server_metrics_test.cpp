// The metrics page: counts taken from many loops at once add up, in the page's usual order.
#include "server_metrics.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zintaro::server {
namespace {

// Feeds one ServerMetrics from four threads at once and then checks the text of its page. Answered
// counts a reply by route, status and refusal text, Took adds a duration, and Text puts the sums
// together with the two numbers it is given. The threads are joined before the page is made, so
// the totals are exact.
TEST(ServerMetrics, CountsFromManyThreadsAddUpOnThePage) {
  using std::chrono::microseconds;
  ServerMetrics metrics;
  std::vector<std::thread> loops;
  for (int t = 0; t < 4; ++t) {
    loops.emplace_back([&metrics] {
      for (int i = 0; i < 1000; ++i) {
        metrics.Answered("fetch", 200, "");
        metrics.Took(microseconds(50));
      }
      // The refusal text ends in a newline, which the reason on the page must not have.
      metrics.Answered("fetch", 503, "score table unavailable\n");
      metrics.Answered("healthz", 200, "");
      metrics.Took(microseconds(3000));
    });
  }
  for (std::thread& loop : loops) loop.join();
  metrics.Answered("elsewhere", 200, "");  // a route the page has no counter of its own for

  // The two arguments reappear on the page as 3 connections and 1 store error.
  const std::string page = metrics.Text(3, 1);
  // Neighbouring strings without a comma form one part, so those lines must follow each other
  // directly. Buckets are cumulative: 4000 durations of 50 microseconds lie under 0.0001, and the
  // four of 3000 join them at 0.005, giving 4004. The sum is 4000 × 0.00005 + 4 × 0.003 = 0.212
  // seconds.
  for (const char* part : {
           "zintaro_requests_total{route=\"elsewhere\",status=\"200\"} 1\n"
           "zintaro_requests_total{route=\"fetch\",status=\"200\"} 4000\n"
           "zintaro_requests_total{route=\"fetch\",status=\"503\"} 4\n"
           "zintaro_requests_total{route=\"healthz\",status=\"200\"} 4\n"
           "# HELP zintaro_refusals_total",
           "zintaro_refusals_total{reason=\"score table unavailable\"} 4\n# HELP",
           "zintaro_request_duration_seconds_bucket{le=\"0.0001\"} 4000\n",
           "zintaro_request_duration_seconds_bucket{le=\"0.0025\"} 4000\n"
           "zintaro_request_duration_seconds_bucket{le=\"0.005\"} 4004\n",
           "zintaro_request_duration_seconds_bucket{le=\"+Inf\"} 4004\n"
           "zintaro_request_duration_seconds_sum 0.212\n"
           "zintaro_request_duration_seconds_count 4004\n",
           "zintaro_store_errors_total 1\n",
           "zintaro_connections 3\n",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part << page;
  }
}

}  // namespace
}  // namespace zintaro::server
