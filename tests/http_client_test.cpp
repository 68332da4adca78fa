// Tests of the HTTP client against a local server: the request as sent, the status check, the
// cut of long replies, stalls, cancelling, and which server names are accepted.
#include "platform/common/curl_http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "http_test_server.h"

namespace zintaro {
namespace {

using platform::CreateHttpClient;
using platform::HttpOptions;
using testing::TestHttpServer;

// Runs the HTTP client against a small server on the loopback address and compares what each side
// saw. The order is the same throughout: set the server's behaviour, create a client, open the
// server by name and port, send a request, then read the reply. Opening only accepts or refuses
// the address; failures to connect show up in the request. Tests that must act while a request is
// running send it from a second thread.
constexpr const char* kObject = "highscorescript/highscore.asp?game=Zintaro";

TEST(HttpClient, PostsOkWithTheGamesRequestLineAndAgent) {
  TestHttpServer server;
  server.SetReply(200, "10 ANN");
  auto client = CreateHttpClient();
  ASSERT_TRUE(client->OpenServer("127.0.0.1", server.Port()));
  ASSERT_TRUE(client->Request(kObject));
  EXPECT_EQ(client->Reply(), "10 ANN");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& r = requests[0];
  // Searching backwards from position 0 can match only at the start. The slash before the object
  // name is added by the client, as kObject has none.
  EXPECT_EQ(r.rfind("POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1\r\n", 0), 0u) << r;
  EXPECT_NE(r.find("\r\nUser-Agent: Microsoft Internet Explorer\r\n"), std::string::npos) << r;
  EXPECT_NE(r.find("\r\nContent-Length: 2\r\n"), std::string::npos) << r;
  // libcurl adds this header to a POST by default, so the client has to suppress it.
  EXPECT_EQ(r.find("Content-Type"), std::string::npos) << r;
  // The six last characters are the blank line and the two-byte body, with nothing after it.
  EXPECT_EQ(r.substr(r.size() - 6), "\r\n\r\nOK");
}

// Even 204, a success code in HTTP, is refused. The text of a failed reply must not reach Reply,
// where it could be taken for scores.
TEST(HttpClient, OnlyStatus200Succeeds) {
  struct Case {
    int status;
    const char* body;
    bool ok;
  };
  for (const Case& c : {Case{200, "", true}, Case{404, "not here", false},
                        Case{500, "1 X", false}, Case{204, "", false}, Case{302, "", false}}) {
    TestHttpServer server;
    server.SetReply(c.status, c.body);
    auto client = CreateHttpClient();
    ASSERT_TRUE(client->OpenServer("127.0.0.1", server.Port()));
    EXPECT_EQ(client->Request(kObject), c.ok) << c.status;
    EXPECT_EQ(client->Reply(), "") << c.status;
  }
}

// A longer body is cut, not treated as an error: Request still returns true. With the closing zero
// the reply fits 1024 bytes.
TEST(HttpClient, KeepsAtMost1023BytesOfTheBody) {
  for (size_t size : {1022u, 1023u, 1024u, 2000u, 70000u}) {
    std::string body(size, 'x');
    // A running alphabet instead of one letter, so that a lost or repeated piece of a long body
    // shows.
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
    TestHttpServer server;
    server.SetReply(200, body);
    auto client = CreateHttpClient();
    ASSERT_TRUE(client->OpenServer("127.0.0.1", server.Port()));
    ASSERT_TRUE(client->Request(kObject)) << size;
    EXPECT_EQ(client->Reply(), body.substr(0, std::min<size_t>(size, 1023))) << size;
    EXPECT_EQ(client->Reply().data()[client->Reply().size()], '\0');
  }
}

TEST(HttpClient, RequestToAClosedPortFails) {
  uint16_t port = 0;
  {
    // The server stops at the end of this block, which leaves a port number that was just in use
    // and now has no listener.
    TestHttpServer server;
    port = server.Port();
  }
  auto client = CreateHttpClient();
  ASSERT_TRUE(client->OpenServer("127.0.0.1", port));
  EXPECT_FALSE(client->Request(kObject));
}

TEST(HttpClient, AServerThatNeverAnswersFailsAfterTheStallTimeOut) {
  TestHttpServer server;
  server.SetSilent();
  auto client = CreateHttpClient(HttpOptions{std::chrono::milliseconds(200)});
  ASSERT_TRUE(client->OpenServer("127.0.0.1", server.Port()));
  EXPECT_FALSE(client->Request(kObject));
  // The request did arrive, so the failure came from waiting for the answer and not from
  // connecting.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpClient, AReplyThatTricklesInForEverFailsAfterTheTotalTimeOut) {
  TestHttpServer server;
  server.SetDripping(std::chrono::milliseconds(20));
  // A byte comes every 20 ms, well within the stall time-out: only the total one can end it.
  auto client = CreateHttpClient(HttpOptions{std::chrono::seconds(5), std::chrono::milliseconds(300)});
  ASSERT_TRUE(client->OpenServer("127.0.0.1", server.Port()));
  std::atomic<bool> done{false};
  bool result = true;
  std::thread worker([&] {
    result = client->Request(kObject);
    done.store(true);
  });
  // Bounded, so that a client which never gives up fails here instead of hanging the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(done.load()) << "the request was still running after 10 s";
  // Without this, join would wait for ever on a client that ignores its time-out. The result is
  // read only after join, so it needs no atomic.
  if (!done.load()) client->Cancel();
  worker.join();
  EXPECT_FALSE(result);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpClient, CancelEndsARunningRequestAndLaterOnesUntilClosed) {
  TestHttpServer server;
  server.SetSilent();
  auto client = CreateHttpClient();
  ASSERT_TRUE(client->OpenServer("127.0.0.1", server.Port()));
  bool result = true;
  std::thread worker([&] { result = client->Request(kObject); });
  while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Sent only once the server has recorded the request, so it meets a call that is waiting for its
  // answer.
  client->Cancel();
  worker.join();
  EXPECT_FALSE(result);

  // The server would answer now, so the next failure is due to the cancel alone, which holds until
  // CloseHandles.
  server.SetReply(200, "1 A");
  EXPECT_FALSE(client->Request(kObject));
  client->CloseHandles();
  ASSERT_TRUE(client->OpenServer("127.0.0.1", server.Port()));
  EXPECT_TRUE(client->Request(kObject));
  EXPECT_EQ(client->Reply(), "1 A");
}

// The refused names hold characters that would give a URL another meaning, such as a path, a user,
// a query or an escape. An IPv6 address is given without brackets.
TEST(HttpClient, OpenServerTakesOnlyPlainNamesAndAddresses) {
  auto client = CreateHttpClient();
  for (const char* good : {"127.0.0.1", "scores.example.org", "::1", "localhost"})
    EXPECT_TRUE(client->OpenServer(good, 80)) << good;
  for (const char* bad : {"", "a/b", "user@host", "host?x=1", "host#f", "a b", "a%2fb", "[::1]"})
    EXPECT_FALSE(client->OpenServer(bad, 80)) << bad;
  EXPECT_FALSE(client->OpenServer("127.0.0.1", 0));
  // A refused name also ends the use of the server accepted before it.
  EXPECT_FALSE(client->Request(kObject));  // the last OpenServer failed
}

TEST(HttpClient, ServerSettingComesFromTheEnvironmentWhenSet) {
  const char* saved = std::getenv("ZINTARO_SCORE_SERVER");
  // Copied because setenv and unsetenv may invalidate the pointer from getenv.
  const std::string keep = saved != nullptr ? saved : "";
  unsetenv("ZINTARO_SCORE_SERVER");
  EXPECT_EQ(platform::ScoreServerSetting("built.in:80"), "built.in:80");
  // A variable that is set but empty counts as not set.
  setenv("ZINTARO_SCORE_SERVER", "", 1);
  EXPECT_EQ(platform::ScoreServerSetting("built.in:80"), "built.in:80");
  setenv("ZINTARO_SCORE_SERVER", "127.0.0.1:9", 1);
  EXPECT_EQ(platform::ScoreServerSetting("built.in:80"), "127.0.0.1:9");
  // Only the null test of the old pointer is used here, to tell an unset variable from an empty
  // one.
  if (saved != nullptr)
    setenv("ZINTARO_SCORE_SERVER", keep.c_str(), 1);
  else
    unsetenv("ZINTARO_SCORE_SERVER");
}

}  // namespace
}  // namespace zintaro
