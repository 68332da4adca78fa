// Tests of the score exchange: reading the server's reply, the submission's request and check
// value, failures, reuse of the data connection, and ending an exchange that hangs.
#include "net/score_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "http_test_server.h"
#include "net/server_address.h"
#include "platform/common/curl_http_client.h"
#include "platform/common/desktop_connection.h"
#include "score_settings.h"

namespace zintaro {
namespace {

using namespace std::chrono_literals;
using testing::TestHttpServer;

// The name is read up to its terminating zero, so whatever follows that in the array plays no part
// in comparisons.
std::string Name(const HighscoreEntry& entry) { return entry.name.data(); }
std::string NameOfLast(const HighscoreTable& table) { return table.lastName.data(); }

// A table whose entry i holds "Ei" and score 100 - i, so untouched entries are easy to see.
HighscoreTable MarkedTable() {
  HighscoreTable table;
  // Scores run from 100 down to 91, already in table order, so a merge moves an entry only when
  // the reply outranks it.
  for (int i = 0; i < HighscoreTable::kEntryCount; ++i) {
    CopyHighscoreName(table.entries[static_cast<size_t>(i)].name, "E" + std::to_string(i));
    table.entries[static_cast<size_t>(i)].score = 100 - i;
  }
  return table;
}

// Statuses may arrive on the exchange's own thread while the test reads them, so the list is only
// touched under the mutex.
class Recorder : public ExchangeListener {
 public:
  void Notify(int32_t status) override {
    std::lock_guard lock(mutex_);
    statuses_.push_back(status);
    changed_.notify_all();
  }
  // Waits until the statuses end in `last` (3 or 4 once an exchange is over); bounded.
  bool WaitFor(int32_t last) {
    // Only the latest status is compared, so waiting for 2 fails if the exchange has already moved
    // on to 3 or 4. After ten seconds the result is false, and a hung exchange fails its test
    // instead of blocking the run.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return !statuses_.empty() && statuses_.back() == last; });
  }
  std::vector<int32_t> Statuses() {
    // Returns a copy made under the lock, which stays stable while further statuses arrive.
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    statuses_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int32_t> statuses_;
};

class Exchange : public ::testing::Test {
 protected:
  ScoreClient& Client(platform::HttpOptions options = {}) {
    // Replaces any earlier client while the server, table and connection stay, so a test can go on
    // with the same counts and requests.
    client_ = std::make_unique<ScoreClient>("Zintaro", server_.Address(), table_, connection_,
                                            platform::CreateHttpClient(options));
    return *client_;
  }
  // Runs one exchange to its end and gives the statuses it sent.
  std::vector<int32_t> Run(int32_t last = 3) {
    // Without clearing, the 3 left by an earlier run would satisfy WaitFor before the new exchange
    // had ended.
    recorder_.Clear();
    EXPECT_TRUE(client_->Start(recorder_));
    EXPECT_TRUE(recorder_.WaitFor(last));
    return recorder_.Statuses();
  }
  std::string RequestLine(size_t i) {
    // Requests are numbered from 0 over the whole test, even across clients. A missing one makes
    // at() throw, which fails the test.
    const std::string r = server_.Requests().at(i);
    return r.substr(0, r.find("\r\n"));
  }

  TestHttpServer server_;
  platform::DesktopConnection connection_;
  HighscoreTable table_ = MarkedTable();
  Recorder recorder_;
  // Declared last and so destroyed first, while the table, connection and recorder it works with
  // still exist.
  std::unique_ptr<ScoreClient> client_;
};

// Both outcomes begin with 1 and 2; the final status alone tells success, 3, from failure, 4.
const std::vector<int32_t> kSucceeded{1, 2, 3};
const std::vector<int32_t> kFailed{1, 2, 4};

TEST_F(Exchange, FetchKeepsTheBestTenOfTheServersAndTheLocalEntries) {
  std::string reply;
  // Gives "10 P0" up to "100 P9", with the best entry last.
  for (int i = 0; i < 10; ++i) reply += std::to_string(10 * (i + 1)) + " P" + std::to_string(i) + "\n";
  server_.SetReply(200, reply);
  Client();
  EXPECT_EQ(Run(), kSucceeded);
  EXPECT_EQ(RequestLine(0), "POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1");
  // The server's best ties with the local best, which stays above it; the local 91 drops out.
  EXPECT_EQ(Name(table_.entries[0]), "E0");
  EXPECT_EQ(table_.entries[1].score, 100);
  EXPECT_EQ(Name(table_.entries[1]), "P9");
  // From the third place on, entry i is the local one that stood at i - 1: place 2 holds E1 with
  // 99 and place 9 holds E8 with 92.
  for (int i = 2; i < 10; ++i) {
    EXPECT_EQ(table_.entries[static_cast<size_t>(i)].score, 101 - i);
    EXPECT_EQ(Name(table_.entries[static_cast<size_t>(i)]), "E" + std::to_string(i - 1));
  }
  EXPECT_EQ(table_.newEntryIndex, -1);
}

TEST_F(Exchange, AServerWithoutScoresTakesNoneOfTheLocalOnes) {
  table_ = HighscoreTable();
  table_.entries[0] = HighscoreEntry{{}, 365};
  CopyHighscoreName(table_.entries[0].name, "BEN");
  const HighscoreTable before = table_;
  server_.SetReply(200, "");
  Client();
  // An empty reply with status 200 is a success with nothing to merge, so the table must stay the
  // same byte for byte.
  EXPECT_EQ(Run(), kSucceeded);
  EXPECT_EQ(table_.ToBytes(), before.ToBytes());
}

TEST_F(Exchange, SubmitSendsTheNewEntryWithItsCheckValue) {
  // An index of 0 or more names the entry to submit, and -1 means there is none. The entry is put
  // in fifth place with the highest score, so the merge also has to move it to the top.
  table_.newEntryIndex = 4;
  CopyHighscoreName(table_.entries[4].name, "BOB7");
  table_.entries[4].score = 12345;
  server_.SetReply(200, "5 TOP 12345 BOB7");
  Client();
  EXPECT_EQ(Run(), kSucceeded);
  // Worked out from the same build settings as the client's value, so the test holds whichever
  // numbers the build uses.
  const int32_t check =
      SubmissionCheckValue(12345, build::kCheckMultiplier, build::kCheckAddend);
  EXPECT_EQ(RequestLine(0), "POST /highscorescript/highscore.asp?game=Zintaro&init=BOB7"
                            "&score=12345&special=" + std::to_string(check) + " HTTP/1.1");
  const std::string r = server_.Requests().at(0);
  EXPECT_NE(r.find("\r\nUser-Agent: Microsoft Internet Explorer\r\n"), std::string::npos);
  // Comparing everything from the blank line onwards proves that the body is exactly "OK".
  EXPECT_EQ(r.substr(r.find("\r\n\r\n")), "\r\n\r\nOK");
  EXPECT_EQ(table_.newEntryIndex, -1);
  // The entry the server sends back is the submitted one, not a second; 5 is below the table.
  EXPECT_EQ(Name(table_.entries[0]), "BOB7");
  EXPECT_EQ(table_.entries[0].score, 12345);
  EXPECT_EQ(Name(table_.entries[1]), "E0");
  // A second BOB7 would have pushed E9 with its 91 off the end.
  EXPECT_EQ(table_.entries[9].score, 91);
  // A successful exchange leaves nothing to submit: the next one fetches.
  EXPECT_EQ(Run(), kSucceeded);
  EXPECT_EQ(RequestLine(1), "POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1");
}

TEST_F(Exchange, AnAssistedEntryIsNeverSentAndTheTableIsFetched) {
  table_.newEntryIndex = 4;
  // The index alone would cause a submission; this flag turns the exchange into a plain fetch.
  table_.newEntryAssisted = true;
  CopyHighscoreName(table_.entries[4].name, "UNDO");
  table_.entries[4].score = 12345;
  server_.SetReply(200, "");
  Client();
  EXPECT_EQ(Run(), kSucceeded);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(RequestLine(0), "POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1");
  EXPECT_EQ(server_.Requests()[0].find("UNDO"), std::string::npos);
  // It stays in the local table.
  bool kept = false;
  for (const HighscoreEntry& entry : table_.entries)
    kept = kept || (Name(entry) == "UNDO" && entry.score == 12345);
  EXPECT_TRUE(kept);
  // The entry counts as dealt with even though it was not sent, so no later exchange tries it
  // again.
  EXPECT_EQ(table_.newEntryIndex, -1);
}

TEST_F(Exchange, NamesAreEncodedSoTheyCannotChangeTheQuery) {
  struct Case {
    const char* name;
    const char* sent;
  };
  server_.SetReply(200, "");
  Client();
  // Characters with a meaning in a query are sent as % and two hex digits. A space becomes %20 and
  // a plus sign %2B, so a server that reads + as a space still gets the right name. The byte 0xC4
  // is encoded as it stands.
  const Case cases[] = {{"ABC123", "ABC123"},
                        {"A&score=9", "A%26score%3D9"},
                        {"#1 %/?", "%231%20%25%2F%3F"},
                        {"\xC4x+", "%C4x%2B"}};
  size_t request = 0;
  for (const Case& c : cases) {
    // Each success resets the index and sorts the table, so the entry has to be set up again for
    // every name.
    table_.newEntryIndex = 0;
    CopyHighscoreName(table_.entries[0].name, c.name);
    table_.entries[0].score = 7;
    EXPECT_EQ(Run(), kSucceeded);
    const std::string line = RequestLine(request++);
    // The trailing & shows that the score ends there and the check value follows, so the name has
    // added no field of its own.
    EXPECT_NE(line.find(std::string("&init=") + c.sent + "&score=7&"), std::string::npos) << line;
  }
}

TEST_F(Exchange, FailuresReport4AndKeepTheTable) {
  for (int status : {404, 500}) {
    table_ = MarkedTable();
    table_.newEntryIndex = 3;
    // The body holds well-formed entries, so only the status code can keep them out of the table.
    server_.SetReply(status, "1 WINNER 2 WINNER");
    Client();
    EXPECT_EQ(Run(4), kFailed) << status;
    // The index survives a failure, so the entry can still be submitted by a later exchange.
    EXPECT_EQ(table_.newEntryIndex, 3);
    EXPECT_EQ(table_.entries[9].score, 91);
    EXPECT_EQ(Name(table_.entries[9]), "E9");
  }
}

TEST_F(Exchange, ABadServerSettingFailsWithoutARequest) {
  // An empty host, port 0, a port that is no number, a path and a user part are all refused. The
  // listener still sees 1 and 2 before the 4, as with a failure on the network.
  for (const char* server : {"", "host:0", "host:http", "a/b:80", "x@127.0.0.1"}) {
    client_ = std::make_unique<ScoreClient>("Zintaro", server, table_, connection_,
                                            platform::CreateHttpClient());
    EXPECT_EQ(Run(4), kFailed) << server;
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(Exchange, ASecondExchangeUsesTheHeldConnectionAgain) {
  server_.SetReply(200, "1 A");
  Client();
  EXPECT_EQ(Run(), kSucceeded);
  EXPECT_EQ(Run(), kSucceeded);
  // The connection stays up between exchanges, and only Shutdown gives it back.
  EXPECT_EQ(connection_.EstablishCount(), 1u);
  EXPECT_EQ(connection_.ReleaseCount(), 0u);
  client_->Shutdown();
  EXPECT_EQ(connection_.ReleaseCount(), 1u);
  EXPECT_EQ(connection_.LastCacheValue(), 240u);
}

TEST_F(Exchange, ShutdownEndsAnExchangeThatNeverGetsAnAnswer) {
  server_.SetSilent();
  Client();  // the default 30 s stall time-out: only the cancel can end this quickly
  ASSERT_TRUE(client_->Start(recorder_));
  // Status 2 can come before the request reaches the server. Waiting for the request as well makes
  // sure that Shutdown interrupts an exchange which is really waiting for its answer.
  ASSERT_TRUE(recorder_.WaitFor(2));
  while (server_.Requests().empty()) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(client_->Start(recorder_));  // one exchange at a time

  const auto before = std::chrono::steady_clock::now();
  client_->Shutdown();
  // The one-second limit lies far below the stall time-out, so a Shutdown that merely waited for
  // that would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_FALSE(client_->Running());
  EXPECT_EQ(recorder_.Statuses(), (std::vector<int32_t>{1, 2}));  // nothing after the cancel
  EXPECT_EQ(Name(table_.entries[9]), "E9");
  EXPECT_EQ(connection_.ReleaseCount(), 1u);

  // The screen may start again after stopping; that exchange brings the connection up anew.
  server_.SetReply(200, "300 C");
  EXPECT_EQ(Run(), kSucceeded);
  EXPECT_EQ(table_.entries[0].score, 300);
  EXPECT_EQ(connection_.EstablishCount(), 2u);
}

// An HTTP client that works in the background, as the browser's does: its request goes out
// through curl on the third Poll, so only Step can carry the exchange to its end.
class BackgroundHttp : public platform::HttpClient {
 public:
  BackgroundHttp() : inner_(platform::CreateHttpClient()) {}
  bool OpenServer(std::string_view host, uint16_t port) override {
    return inner_->OpenServer(host, port);
  }
  bool Request(std::string_view) override {
    // Running a blocking request here would stall the caller's thread, so a call to it is reported
    // as a test failure.
    ADD_FAILURE() << "a background client is never asked to block";
    return false;
  }
  std::string_view Reply() const override { return inner_->Reply(); }
  void Cancel() override { cancelled_ = true; }
  void CloseHandles() override {
    // Clearing the flag makes the client usable again; otherwise the first Poll of the next
    // exchange would fail at once.
    cancelled_ = false;
    inner_->CloseHandles();
  }
  bool InBackground() const override { return true; }
  void Begin(std::string_view objectName) override {
    // Copied into a string, because the view may no longer be valid when the third Poll uses it.
    objectName_ = objectName;
    polls_ = 0;
  }
  Progress Poll() override {
    // Checked before counting, so a cancelled request never goes out, however often it is polled.
    if (cancelled_) return Progress::Failed;
    if (++polls_ < 3) return Progress::Running;
    // The third call runs the whole request and returns with its outcome, so the reply is complete
    // when Succeeded is reported.
    return inner_->Request(objectName_) ? Progress::Succeeded : Progress::Failed;
  }

 private:
  std::unique_ptr<platform::HttpClient> inner_;
  std::string objectName_;
  int polls_ = 0;
  bool cancelled_ = false;
};

TEST_F(Exchange, ABackgroundClientIsCarriedOnByStepWithoutAThread) {
  server_.SetReply(200, "500 WEB");
  client_ = std::make_unique<ScoreClient>("Zintaro", server_.Address(), table_, connection_,
                                          std::make_unique<BackgroundHttp>());
  ASSERT_TRUE(client_->Start(recorder_));
  // The first two statuses come before Start returns, on the caller's own thread.
  EXPECT_EQ(recorder_.Statuses(), (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(client_->Start(recorder_));
  // Two steps give the two Running polls; the third sends the request, merges the reply and
  // reports 3.
  client_->Step();
  client_->Step();
  EXPECT_TRUE(client_->Running());
  EXPECT_EQ(recorder_.Statuses().size(), 2u);
  client_->Step();
  EXPECT_EQ(recorder_.Statuses(), kSucceeded);
  EXPECT_FALSE(client_->Running());
  EXPECT_EQ(RequestLine(0), "POST /highscorescript/highscore.asp?game=Zintaro HTTP/1.1");
  EXPECT_EQ(table_.entries[0].score, 500);
  EXPECT_EQ(Name(table_.entries[0]), "WEB");

  // Stopped half-way: nothing more is reported and the table stays; the next one runs anew.
  server_.SetReply(200, "900 LATE");
  recorder_.Clear();
  ASSERT_TRUE(client_->Start(recorder_));
  client_->Shutdown();
  // Five steps are more than the three an exchange needs, so one that had survived Shutdown would
  // have put the 900 into the table.
  for (int i = 0; i < 5; ++i) client_->Step();
  EXPECT_FALSE(client_->Running());
  EXPECT_EQ(recorder_.Statuses(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(table_.entries[0].score, 500);
  recorder_.Clear();
  ASSERT_TRUE(client_->Start(recorder_));
  for (int i = 0; i < 3; ++i) client_->Step();
  EXPECT_EQ(recorder_.Statuses(), kSucceeded);
  EXPECT_EQ(table_.entries[0].score, 900);
}

TEST_F(Exchange, AStalledServerEndsInFailureAfterTheTimeOut) {
  server_.SetSilent();
  // The first option limits how long the server may stay silent.
  Client(platform::HttpOptions{200ms});
  EXPECT_EQ(Run(4), kFailed);
}

TEST_F(Exchange, AServerThatNeverStopsSendingEndsInFailureAfterTheTotalTimeOut) {
  server_.SetDripping(20ms);
  // Data every 20 ms never lets the 5 s stall limit run out, so only the second option, the limit
  // on the whole exchange, can end this.
  Client(platform::HttpOptions{5s, 300ms});
  EXPECT_EQ(Run(4), kFailed);
  EXPECT_EQ(Name(table_.entries[9]), "E9");
}

TEST(ReplyEntries, ReadsPairsFromTheTenthPlaceUpAndStopsAtTheFirstMismatch) {
  struct Case {
    std::string reply;
    // The entries read, best first, as "score name".
    std::vector<std::pair<int32_t, std::string>> read;
  };
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  // Scores are read like C literals: 0x1F is 31 and 010 is 8. Values too large for 32 bits are
  // held at the limit, so 99999999999 becomes the maximum and its negative is dropped like any
  // score below zero. Names keep 15 characters, but the rest is skipped, so the next pair is still
  // found. The case with a zero byte needs its explicit length, or the string would end there and
  // "2 B" would not be tested.
  const Case cases[] = {
      {"100 ANN 200 BOB", {{200, "BOB"}, {100, "ANN"}}},
      {twenty + "", {}},
      {"7 " + twenty + " 8 NEXT", {{8, "NEXT"}, {7, "ABCDEFGHIJKLMNO"}}},
      // Entries below zero are none; the reply's order stands, the table sorts them later.
      {" \t0x1F HEX\n010 OCT\r\n-5 NEG +7 POS 0XaB UP", {{171, "UP"}, {7, "POS"}, {8, "OCT"}, {31, "HEX"}}},
      {"100 ANN xyz BOB", {{100, "ANN"}}},
      {"12ANN 3", {{12, "ANN"}}},  // a score may stand right before its name; 3 has none
      {"99999999999 BIG -99999999999 SMALL", {{std::numeric_limits<int32_t>::max(), "BIG"}}},
      {std::string("1 A\0 2 B", 8), {{1, "A"}}},
      {"0xZ 1", {{0, "xZ"}}},
      {"- 1 A", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int32_t, std::string>> read;
    // Entries come out in the reverse of the reply's order, so the last pair read stands first.
    for (const HighscoreEntry& entry : ReplyEntries(c.reply)) read.emplace_back(entry.score, Name(entry));
    EXPECT_EQ(read, c.read) << c.reply;
  }
}

TEST(ReplyEntries, ReadsTenPairsAtMost) {
  std::string reply;
  for (int i = 0; i < 12; ++i) reply += std::to_string(i) + " N" + std::to_string(i) + " ";
  const std::vector<HighscoreEntry> read = ReplyEntries(reply);
  // Reading stops after ten pairs whatever their scores: 10 and 11 are left out although they are
  // the best. A score of 0 still counts as an entry.
  ASSERT_EQ(read.size(), 10u);
  EXPECT_EQ(read.front().score, 9);
  EXPECT_EQ(Name(read.front()), "N9");
  EXPECT_EQ(read.back().score, 0);
}

TEST(ParseReply, KeepsTheBestTenOfTheTableAndTheReply) {
  HighscoreTable table = MarkedTable();  // E0 100 down to E9 91
  table.SetName(3, "E3");
  table.newEntryIndex = 3;
  // 99 E1 equals a local entry and is not added twice. 96 NEW ties with E4 and goes below it, and
  // 50 LOW is under the lowest place. With TOP and NEW added, E8 and E9 drop out.
  ParseReply("50 LOW 99 E1 96 NEW 150 TOP", table);
  std::vector<std::pair<int32_t, std::string>> held;
  for (const HighscoreEntry& entry : table.entries) held.emplace_back(entry.score, Name(entry));
  EXPECT_EQ(held, (std::vector<std::pair<int32_t, std::string>>{
                      {150, "TOP"}, {100, "E0"}, {99, "E1"}, {98, "E2"}, {97, "E3"},
                      {96, "E4"}, {96, "NEW"}, {95, "E5"}, {94, "E6"}, {93, "E7"}}));
  // Parsing leaves the index alone, although E3 has moved to place 4; resetting it belongs to the
  // exchange.
  EXPECT_EQ(table.newEntryIndex, 3);
  EXPECT_EQ(NameOfLast(table), "E3");
}

TEST(SubmissionCheckValue, WrapsAroundIn32Bits) {
  EXPECT_EQ(SubmissionCheckValue(1000, 7919, 104729), 8023729);
  // 2147483647 * 3 + 5 = 6442450946; less 2^32 that is 2147483650, which read as a signed number
  // is -2147483646.
  EXPECT_EQ(SubmissionCheckValue(std::numeric_limits<int32_t>::max(), 3, 5), -2147483646);
  EXPECT_EQ(SubmissionCheckValue(-1, 7, 0), -7);
}

TEST(ServerAddress, SplitsHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  };
  // Without a port, 80 is used. More than one colon without brackets means a bare IPv6 address, so
  // "::1" is all host; with brackets, only a colon and a port may follow. Ports run from 1 to
  // 65535.
  const Case cases[] = {
      {"scores.example.org", true, "scores.example.org", 80},
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"[::1]:9000", true, "::1", 9000},
      {"[::1]", true, "::1", 80},
      {"::1", true, "::1", 80},
      {"host:65535", true, "host", 65535},
      {"host:65536", false, "", 0},
      {"host:0", false, "", 0},
      {"host:", false, "", 0},
      {"host:8o", false, "", 0},
      {":80", false, "", 0},
      {"", false, "", 0},
      {"[::1", false, "", 0},
      {"[::1]x", false, "", 0},
  };
  for (const Case& c : cases) {
    ServerAddress address;
    ASSERT_EQ(ParseServerAddress(c.text, address), c.ok) << c.text;
    // After a refusal only the result counts; host and port are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace zintaro
