// Clients that mean harm: requests no game sends, slow or silent connections, pipelined and
// half-closed ones. None of them may change the table or keep the server from answering.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"

namespace zintaro::server {
namespace {

using testing::FetchTarget;
using testing::LoopbackServer;
using testing::Post;
using testing::RawConnection;
using testing::Reply;
using testing::SubmitTarget;
using testing::TempDir;

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string Request(const std::string& target, const std::string& version = "HTTP/1.1") {
  return "POST " + target + " " + version + "\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\nOK";
}

// A server with one entry on its table, which every case below tries to change.
class HostileClients : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<LoopbackServer>(dir.File("scores.db"), Settings());
    ASSERT_TRUE(server->Ready());
    ASSERT_EQ(Post(server->Port(), SubmitTarget("KEEP", 1000)).status, 200);
    table = Post(server->Port(), FetchTarget()).body;
  }

  // The table as it was, and a valid fetch still answered.
  void ExpectUnharmed(const std::string& what) {
    EXPECT_EQ(server->Store().Count("Zintaro"), 1) << what;
    const Reply fetch = Post(server->Port(), FetchTarget());
    EXPECT_EQ(fetch.status, 200) << what;
    EXPECT_EQ(fetch.body, table) << what;
  }

  virtual ServerSettings Settings() { return testing::TestSettings(); }

  TempDir dir;
  std::unique_ptr<LoopbackServer> server;
  std::string table;
  const std::string submit = SubmitTarget("EVIL", 31337);
  const std::string head = "POST " + submit + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
};

TEST_F(HostileClients, AreRefusedWithTheirStatusAndReadNoFurther) {
  const std::string script = testing::kScript;
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"eight megabytes of header lines", head + Repeat("X-H: v\r\n", 1 << 20) + "\r\nOK", 431},
      {"65 header lines", head + Repeat("X-H: v\r\n", 64) + "Content-Length: 2\r\n\r\nOK", 431},
      {"a header of 9 KiB", head + "X-H: " + std::string(9000, 'v') + "\r\n\r\nOK", 431},
      {"a target of 3 KiB", Request(submit + "&pad=" + std::string(3000, 'x')), 414},
      {"a target that never ends", "POST /" + std::string(100000, 'x'), 414},
      {"a body of 65 bytes", head + "Content-Length: 65\r\n\r\n" + std::string(65, 'K'), 413},
      {"two lengths that differ", head + "Content-Length: 2\r\nContent-Length: 5\r\n\r\nOK", 400},
      {"two equal lengths", head + "Content-Length: 2\r\ncontent-length: 2\r\n\r\nOK", 400},
      {"a list of lengths", head + "Content-Length: 2, 2\r\n\r\nOK", 400},
      {"a signed length", head + "Content-Length: +2\r\n\r\nOK", 400},
      {"chunked beside a length",
       head + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n2\r\nOK\r\n0\r\n\r\n", 400},
      {"a length beside chunked",
       head + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nOK\r\n0\r\n\r\n", 400},
      {"chunked alone", head + "Transfer-Encoding: chunked\r\n\r\n2\r\nOK\r\n0\r\n\r\n", 411},
      {"a header line without a colon", head + "Content-Length: 2\r\nX-Junk\r\n\r\nOK", 400},
      {"a space before the colon", head + "Content-Length : 2\r\n\r\nOK", 400},
      {"a folded header line", head + "Content-Length: 2\r\nX-A: a\r\n b\r\n\r\nOK", 400},
      {"bare LF line ends", "POST " + submit + " HTTP/1.1\nContent-Length: 2\n\nOK", 400},
      {"a bare LF in the headers", head + "Content-Length: 2\n\r\nOK", 400},
      {"a bare CR in the headers", head + "Content-Length: 2\rX-A: b\r\n\r\nOK", 400},
      {"a bare CR in the request line", "POST " + submit + "\r HTTP/1.1\r\n\r\n", 400},
      {"non-ASCII in the target",
       Request(script + "?game=Zintaro&init=\xC3\x89VIL&score=1&special=1"), 400},
      {"non-ASCII in the method", "P\xC3\x96ST " + submit + " HTTP/1.1\r\n\r\n", 400},
      {"a NUL in a header", head + std::string("X-A: a\0b\r\n", 10) + "Content-Length: 2\r\n\r\nOK",
       400},
      {"no version", "POST " + submit + "\r\n\r\n", 400},
      {"a version to come", Request(submit, "HTTP/2.0"), 505},
  };
  for (const Case& c : cases) {
    RawConnection client(server->Port());
    ASSERT_TRUE(client.Connected()) << c.what;
    // A submission sent right after the bad request must not be read as a request of its own:
    // where the bad one ends is a guess, and guessing is how requests are smuggled past a proxy.
    client.Send(c.bytes + Request(SubmitTarget("SMUGGLED", 4242)));
    const std::vector<Reply> replies = client.Replies(2);
    ASSERT_EQ(replies.size(), 1u) << c.what;
    EXPECT_EQ(replies[0].status, c.status) << c.what;
    EXPECT_FALSE(replies[0].body.empty()) << c.what << ": a refusal says why";
    EXPECT_TRUE(client.Closed()) << c.what;
    ExpectUnharmed(c.what);
  }
}

TEST_F(HostileClients, PipelinedRequestsAreEachAnsweredInOrderAndEachCounted) {
  RawConnection client(server->Port());
  std::string bytes;
  for (int i = 1; i <= 40; ++i) bytes += Request(SubmitTarget("PIPE", i));
  bytes += Request(FetchTarget());
  ASSERT_TRUE(client.Send(bytes));
  const std::vector<Reply> replies = client.Replies(41);
  ASSERT_EQ(replies.size(), 41u);
  for (const Reply& reply : replies) EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(server->Store().Count("Zintaro"), 41);
  // Each answer is the table just after its own submission.
  EXPECT_NE(replies[4].body.find("5 PIPE"), std::string::npos);
  EXPECT_EQ(replies[4].body.find("6 PIPE"), std::string::npos);
  EXPECT_EQ(replies[40].body, replies[39].body);
}

class RateLimitedClients : public HostileClients {
  ServerSettings Settings() override {
    ServerSettings settings = testing::TestSettings();
    settings.ratePerMinute = 4;  // the set-up's own submission takes one
    return settings;
  }
};

TEST_F(RateLimitedClients, PipelinedSubmissionsCountAgainstTheRate) {
  RawConnection client(server->Port());
  std::string bytes;
  for (int i = 1; i <= 5; ++i) bytes += Request(SubmitTarget("PIPE", i));
  ASSERT_TRUE(client.Send(bytes));
  const std::vector<Reply> replies = client.Replies(5);
  ASSERT_EQ(replies.size(), 5u);
  const int expected[] = {200, 200, 200, 429, 429};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(replies[i].status, expected[i]) << i;
  EXPECT_EQ(server->Store().Count("Zintaro"), 4);
}

TEST_F(HostileClients, AHalfClosedClientGetsItsAnswers) {
  RawConnection client(server->Port());
  ASSERT_TRUE(client.Send(Request(SubmitTarget("HALF", 2000)) + Request(FetchTarget())));
  client.ShutWrite();
  const std::vector<Reply> replies = client.Replies(3);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].status, 200);
  EXPECT_NE(replies[0].body.find("2000 HALF"), std::string::npos);
  EXPECT_EQ(replies[1].body, replies[0].body);
  EXPECT_TRUE(client.Closed());
  EXPECT_EQ(server->Store().Count("Zintaro"), 2);
}

TEST_F(HostileClients, ARequestDrippedSlowlyIsCutOffAtItsDeadline) {
  RawConnection client(server->Port());
  const std::string bytes = head + "Content-Length: 2\r\n\r\nOK";
  // A byte every 100 ms would take far longer than the two seconds the test server gives.
  std::vector<Reply> replies;
  for (char c : bytes) {
    if (!client.Send(std::string(1, c))) break;
    replies = client.Replies(1, 0);
    if (!replies.empty() || client.Closed()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (replies.empty()) replies = client.Replies(1, 5);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 408);
  ExpectUnharmed("slow drip");
}

class IdleClients : public HostileClients {
  ServerSettings Settings() override {
    ServerSettings settings = testing::TestSettings();
    settings.idleSeconds = 1;
    settings.maxPerAddress = 2;
    return settings;
  }
};

TEST_F(IdleClients, AreClosedWhenIdleTooLong) {
  RawConnection silent(server->Port());
  RawConnection kept(server->Port(), "127.0.0.2");
  ASSERT_TRUE(kept.Send(Request(FetchTarget())));
  EXPECT_EQ(kept.Replies(1).size(), 1u);
  // Closed without a word, well within the bound given here.
  EXPECT_TRUE(silent.Replies(1, 10).empty());
  EXPECT_TRUE(silent.Closed());
  EXPECT_TRUE(kept.Replies(1, 10).empty());
  EXPECT_TRUE(kept.Closed());
}

TEST_F(IdleClients, OneAddressCannotHoldMoreThanItsShareOfConnections) {
  RawConnection first(server->Port(), "127.0.0.2");
  RawConnection second(server->Port(), "127.0.0.2");
  ASSERT_TRUE(first.Send(head));  // in the middle of a request
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A third from the same address takes the place of the one that waited longest for nothing.
  RawConnection third(server->Port(), "127.0.0.2");
  ASSERT_TRUE(third.Send(Request(FetchTarget())));
  EXPECT_EQ(third.Replies(1).size(), 1u);
  EXPECT_TRUE(second.Replies(1, 5).empty());
  EXPECT_TRUE(second.Closed());
  EXPECT_FALSE(first.Closed());
  // Another address is not touched by any of it.
  ExpectUnharmed("crowded address");
}

// Connections opened together from several threads, so that the server deals them out to all
// its loops at once, each from the address its index picks.
using Crowd = std::vector<std::unique_ptr<RawConnection>>;

Crowd ConnectTogether(int port, size_t count, const std::function<std::string(size_t)>& from) {
  constexpr size_t kThreads = 8;
  Crowd crowd(count);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (size_t i = t; i < count; i += kThreads) {
        crowd[i] = std::make_unique<RawConnection>(port, from(i).c_str());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return crowd;
}

// How many of the crowd the server keeps open, once it has closed all it is going to; a
// generous wait, since the closing is the server's to do at its own pace.
size_t StillOpen(Crowd& crowd, size_t expected) {
  const auto count = [&] {
    size_t open = 0;
    for (const std::unique_ptr<RawConnection>& connection : crowd) {
      connection->Replies(1, 0);
      if (!connection->Closed()) ++open;
    }
    return open;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count() > expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Any closing still on its way shows in a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return count();
}

class CrowdedAddress : public HostileClients {
  ServerSettings Settings() override {
    ServerSettings settings = testing::TestSettings();
    settings.maxPerAddress = 3;
    return settings;
  }
};

TEST_F(CrowdedAddress, KeepsItsShareAcrossTheLoopsWhenItsConnectionsArriveTogether) {
  Crowd crowd = ConnectTogether(server->Port(), 32, [](size_t) { return "127.0.0.2"; });
  for (const std::unique_ptr<RawConnection>& connection : crowd) {
    ASSERT_TRUE(connection->Connected());
  }
  // Each newcomer took the place of one that waited longest; the last three are left.
  ASSERT_EQ(StillOpen(crowd, 3), 3u);
  for (const std::unique_ptr<RawConnection>& connection : crowd) {
    if (connection->Closed()) continue;
    ASSERT_TRUE(connection->Send(Request(FetchTarget())));
    const std::vector<Reply> replies = connection->Replies(1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 200);
  }
  ExpectUnharmed("crowded address");
}

TEST(CrowdedServer, HoldsNoMoreConnectionsThanItsCapAcrossTheLoops) {
  TempDir dir;
  ServerSettings settings = testing::TestSettings();
  settings.maxConnections = 8;
  settings.idleSeconds = 30;  // the held ones stay until the test lets them go
  LoopbackServer server(dir.File("scores.db"), settings);
  ASSERT_TRUE(server.Ready());
  {
    // Each from an address of its own, so only the cap on all of them turns any away.
    Crowd crowd = ConnectTogether(server.Port(), 40, [](size_t i) {
      return "127.0.1." + std::to_string(i + 1);
    });
    for (const std::unique_ptr<RawConnection>& connection : crowd) {
      ASSERT_TRUE(connection->Connected());
    }
    EXPECT_EQ(StillOpen(crowd, 8), 8u);
  }
  // Once they have gone the server serves again; a slot frees a moment after its connection
  // closes.
  int status = 0;
  for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    status = Post(server.Port(), FetchTarget()).status;
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace zintaro::server
