// The score exchange: the new entry submitted or the server's table fetched, on a worker thread,
// or, with an HTTP client that works in the background, between the screen's frames.
//
// The exchange reports its progress to the screen and writes the server's ten scores into the
// table.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/check_value.h"
#include "net/server_address.h"
#include "machine/connection.h"
#include "machine/http_client.h"
#include "store/highscore_table.h"

namespace zintaro {

// The values the exchange passes to Notify.
enum class ExchangeStatus : int32_t {
  Idle = 0,        // set by the screen itself, never by the exchange
  Connecting = 1,  // first thing on the worker
  Exchanging = 2,  // the data connection is up
  Complete = 3,    // the reply came and is in the table
  Failed = 4,      // anything went wrong; the table is as it was
};

// What the exchange reports to: the online scores screen. Called on the worker thread.
class ExchangeListener {
 public:
  virtual void Notify(int32_t status) = 0;

 protected:
  ~ExchangeListener() = default;
};

// The server's entries in a reply, best first: up to ten "score name" pairs, the first pair
// the tenth place. A score takes the syntax of "%i" (decimal, 0x hex, leading-0 octal); a name
// is a run of characters without white space, kept as its first 15. Reading stops at the first
// item that does not match; a score without its name, or below zero, is no entry.
std::vector<HighscoreEntry> ReplyEntries(std::string_view reply);
// Keeps in the table the best ten of its own entries and those of the reply (HighscoreTable::
// Merge): a server that knows fewer or lower scores takes none of the player's away.
void ParseReply(std::string_view reply, HighscoreTable& table);

class ScoreClient {
 public:
  // How long the data connection may take to come up.
  static constexpr uint32_t kConnectTimeoutMs = 60000;
  // How long the machine may keep the line up for a next user after release.
  static constexpr uint32_t kReleaseCacheValue = 240;

  // `server` is "host[:port]"; the HTTP client is the client's own, the data connection is the
  // machine's. Nothing is opened yet.
  ScoreClient(std::string_view gameIdentifier, std::string_view server, HighscoreTable& table,
              platform::Connection& connection, std::unique_ptr<platform::HttpClient> http);
  ~ScoreClient();

  ScoreClient(const ScoreClient&) = delete;
  ScoreClient& operator=(const ScoreClient&) = delete;

  // Starts an exchange that reports to `screen`. False, and nothing started, while one runs.
  // With a client that works in the background the first statuses are reported before this
  // returns, and Step carries the exchange on.
  bool Start(ExchangeListener& screen);
  // Once a frame from the screen: finishes an exchange whose background request has ended.
  // Does nothing for an exchange on a worker thread.
  void Step();
  // True from Start until the exchange has done its work (its last status may still follow).
  bool Running() const { return running_.load(); }
  // Releases the data connection, ends a running exchange (cancelling its request and waiting
  // for the worker, which then reports nothing more and leaves the table alone) and closes the
  // HTTP handles. A new exchange may be started afterwards.
  void Shutdown();

 private:
  void WorkerBody();
  // Reports the first two statuses, brings up the connection and names the server; true, with
  // the request's object name, when the request may go out.
  bool Prepare(std::string& objectName);
  // Takes the reply of a request that got through and reports the last status.
  void Finish(bool requested);
  bool OpenConnection();
  void ReleaseConnection();
  // The object name that submits the new entry, or that fetches the table when there is none;
  // false for a new entry outside the table.
  bool ObjectName(std::string& objectName) const;
  void Report(ExchangeStatus status);

  std::thread worker_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  // A background request is out; only the main thread touches this.
  bool awaiting_ = false;
  std::string gameIdentifier_;
  ServerAddress server_;
  bool serverValid_ = false;
  std::unique_ptr<platform::HttpClient> http_;
  platform::Connection& connections_;
  // The worker stores a new connection while Shutdown may be releasing it on the main thread.
  std::mutex connectionMutex_;
  platform::ConnectionHandle connection_ = platform::kNoConnection;
  ExchangeListener* screen_ = nullptr;
  HighscoreTable& table_;
};

}  // namespace zintaro
