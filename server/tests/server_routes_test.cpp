// The server's routes besides the score script, and the client address behind a proxy.
#include <gtest/gtest.h>

#include "loopback_server.h"
#include "test_database.h"

namespace zintaro::server {
namespace {

using testing::LoopbackServer;
using testing::Post;
using testing::SubmitTarget;

// Talks to servers running inside the test over real loopback connections and checks replies, log
// lines and the metrics page. PostFrom and Get each make a new client per request, and PostFrom
// adds the header in which a proxy names the player. The first test compares a server that trusts
// the loopback address as a proxy with one that does not. The second makes a known series of
// requests and then finds each of them counted.
testing::Reply PostFrom(int port, const std::string& target, const std::string& forwardedFor) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5);
  const httplib::Result result =
      client.Post(target.c_str(), {{"X-Forwarded-For", forwardedFor}}, "OK", "text/plain");
  if (!result) return {};
  return {result->status, result->body};
}

testing::Reply Get(int port, const std::string& path) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5);
  const httplib::Result result = client.Get(path.c_str());
  // A request that got no answer at all gives an empty Reply, so the caller's check on the status
  // reports it.
  if (!result) return {};
  return {result->status, result->body};
}

TEST(ServerRoutes, TakesTheClientFromForwardedForOnlyFromATrustedProxy) {
  testing::TempDir dir;
  ServerSettings settings = testing::TestSettings();
  settings.ratePerMinute = 2;
  // Copied after the rate is set, so both servers allow two submissions and differ only in whom
  // they trust.
  ServerSettings trusting = settings;
  ASSERT_TRUE(trusting.trustedProxies.Add("127.0.0.1"));
  LoopbackServer behindProxy(dir.File("proxied.db"), trusting);
  LoopbackServer direct(dir.File("direct.db"), settings);
  ASSERT_TRUE(behindProxy.Ready() && direct.Ready());

  // Each player behind the proxy has an allowance of their own.
  for (const char* player : {"198.51.100.1", "198.51.100.2"}) {
    EXPECT_EQ(PostFrom(behindProxy.Port(), SubmitTarget("ANN", 1), player).status, 200);
    EXPECT_EQ(PostFrom(behindProxy.Port(), SubmitTarget("ANN", 2), player).status, 200);
    // The third submission finds the allowance of two used up. If the proxy's own address were
    // counted, the second player would be refused from the first submission on.
    EXPECT_EQ(PostFrom(behindProxy.Port(), SubmitTarget("ANN", 3), player).status, 429) << player;
  }
  // What a client claims reaching the server directly changes nothing.
  EXPECT_EQ(PostFrom(direct.Port(), SubmitTarget("ANN", 1), "198.51.100.1").status, 200);
  EXPECT_EQ(PostFrom(direct.Port(), SubmitTarget("ANN", 2), "198.51.100.2").status, 200);
  EXPECT_EQ(PostFrom(direct.Port(), SubmitTarget("ANN", 3), "198.51.100.3").status, 429);

  // Two players with three submissions each make six lines, refused ones included.
  const std::vector<std::string> proxied = behindProxy.LogLines(6);
  ASSERT_FALSE(proxied.empty());
  // The spaces around the address make sure it stands alone as the client, with the proxy named
  // only after "via".
  EXPECT_NE(proxied[0].find(" 198.51.100.1 POST "), std::string::npos) << proxied[0];
  EXPECT_NE(proxied[0].find(" via 127.0.0.1"), std::string::npos) << proxied[0];
  const std::vector<std::string> plain = direct.LogLines(3);
  ASSERT_FALSE(plain.empty());
  EXPECT_NE(plain[0].find(" 127.0.0.1 POST "), std::string::npos) << plain[0];
}

using ServerRoutesOn = testing::StoreTest;

TEST_P(ServerRoutesOn, AnswersHealthAndCountsWhatItDid) {
  LoopbackServer server(database.Name());
  ASSERT_TRUE(server.Ready());
  const testing::Reply health = Get(server.Port(), "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok\n");

  ASSERT_EQ(Post(server.Port(), SubmitTarget("ANN", 100)).status, 200);
  ASSERT_EQ(Post(server.Port(), testing::FetchTarget()).status, 200);
  ASSERT_EQ(Post(server.Port(), testing::FetchTarget()).status, 200);
  // This special does not fit the score, so the request is refused with 403 and its reason must
  // turn up among the refusals below.
  ASSERT_EQ(Post(server.Port(), std::string(testing::kScript) +
                                    "?game=Zintaro&init=ANN&score=100&special=1")
                .status,
            403);
  // An unknown path is counted under the route "other", so made-up paths add no new labels to the
  // page.
  EXPECT_EQ(Get(server.Port(), "/elsewhere").status, 404);

  const testing::Reply metrics = Get(server.Port(), "/metrics");
  EXPECT_EQ(metrics.status, 200);
  // Six requests came before this page: one health check, one submission, two fetches, one refusal
  // and one unknown path. The request for the page is not yet in its own count. The refusals leave
  // the store errors at 0, as the store did not fail.
  for (const char* line : {
           "zintaro_requests_total{route=\"submit\",status=\"200\"} 1\n",
           "zintaro_requests_total{route=\"fetch\",status=\"200\"} 2\n",
           "zintaro_requests_total{route=\"submit\",status=\"403\"} 1\n",
           "zintaro_requests_total{route=\"healthz\",status=\"200\"} 1\n",
           "zintaro_requests_total{route=\"other\",status=\"404\"} 1\n",
           "zintaro_refusals_total{reason=\"special does not match the score\"} 1\n",
           "zintaro_request_duration_seconds_count 6\n",
           "zintaro_request_duration_seconds_bucket{le=\"+Inf\"} 6\n",
           "zintaro_store_errors_total 0\n",
           "# TYPE zintaro_request_duration_seconds histogram\n",
       }) {
    EXPECT_NE(metrics.body.find(line), std::string::npos) << line << metrics.body;
  }
  // Only the name is checked, since the number of open connections depends on timing.
  EXPECT_NE(metrics.body.find("zintaro_connections "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerRoutesOn,
                         ::testing::Values(testing::StoreKind::Sqlite,
                                           testing::StoreKind::Postgres),
                         testing::KindName);

}  // namespace
}  // namespace zintaro::server
