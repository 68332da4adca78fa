// Test helpers: a score server on a free loopback port, a scratch folder, and the game's way of
// reading the reply.
#pragma once

#include <httplib.h>
#include <signal.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_server.h"
#include "score_service.h"
#include "score_store.h"

namespace zintaro::server::testing {

inline constexpr int32_t kMultiplier = 48271;
inline constexpr int32_t kAddend = -12345;
inline constexpr const char* kScript = "/highscorescript/highscore.asp";

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zintaro-server-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path / name).string(); }

 private:
  std::filesystem::path path;
};

inline ServerSettings TestSettings() {
  ServerSettings settings;
  settings.service.games = {"Zintaro"};
  settings.service.checkMultiplier = kMultiplier;
  settings.service.checkAddend = kAddend;
  settings.ratePerMinute = 1000000;
  settings.timeoutSeconds = 2;
  return settings;
}

// A server on 127.0.0.1 and a port the system picked, serving on its own thread until destroyed.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::string& database, ServerSettings settings = TestSettings()) {
    // A client that hangs up early must not end the test program.
    signal(SIGPIPE, SIG_IGN);
    store = ScoreStore::Open(database);
    if (!store) return;
    server = std::make_unique<ScoreServer>(*store, std::move(settings), [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
      logged.notify_all();
    });
    port = server->Bind("127.0.0.1", 0);
    if (port > 0) thread = std::thread([this] { server->Run(); });
  }
  ~LoopbackServer() {
    if (server) server->Stop();
    if (thread.joinable()) thread.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Ready() const { return port > 0; }
  int Port() const { return port; }
  ScoreStore& Store() { return *store; }

  // The log lines once at least count of them are written; lines follow their replies closely.
  std::vector<std::string> LogLines(size_t count) {
    std::unique_lock lock(logMutex);
    logged.wait_for(lock, std::chrono::seconds(5), [&] { return logLines.size() >= count; });
    return logLines;
  }

 private:
  std::unique_ptr<ScoreStore> store;
  std::unique_ptr<ScoreServer> server;
  int port = -1;
  std::thread thread;
  std::mutex logMutex;
  std::condition_variable logged;
  std::vector<std::string> logLines;
};

struct Reply {
  int status = 0;  // 0 when no reply came
  std::string body;
};

inline Reply Post(httplib::Client& client, const std::string& target, const std::string& body = "OK") {
  const httplib::Result result = client.Post(target.c_str(), body, "text/plain");
  if (!result) return {};
  return {result->status, result->body};
}

inline Reply Post(int port, const std::string& target, const std::string& body = "OK") {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  return Post(client, target, body);
}

inline std::string FetchTarget(const std::string& game = "Zintaro") {
  return std::string(kScript) + "?game=" + game;
}

inline std::string SubmitTarget(const std::string& name, int32_t score,
                                const std::string& game = "Zintaro",
                                int32_t multiplier = kMultiplier, int32_t addend = kAddend) {
  return FetchTarget(game) + "&init=" + name + "&score=" + std::to_string(score) +
         "&special=" + std::to_string(SubmissionCheckValue(score, multiplier, addend));
}

using GameTable = std::array<ScoreEntry, kTableSize>;

inline GameTable DefaultGameTable() {
  GameTable table;
  table.fill(ScoreEntry{0, "AAAAAAAAAAAAAAA"});
  return table;
}

// Reads a reply as the game does: at most 1023 bytes of it, ten pairs of a "%i" score and a
// name without white space, the first pair into the tenth place; a name keeps 15 characters;
// reading stops at the first item that does not match, leaving the places after it alone.
inline GameTable ReadLikeTheGame(const std::string& reply, GameTable table = DefaultGameTable()) {
  const std::string body = reply.substr(0, 1023);
  const char* next = body.c_str();
  for (int pair = 0; pair < kTableSize; ++pair) {
    ScoreEntry& entry = table[static_cast<size_t>(kTableSize - 1 - pair)];
    int score = 0;
    std::array<char, 1024> name{};
    int used = 0;
    const int matched = std::sscanf(next, " %i %1023s%n", &score, name.data(), &used);
    if (matched >= 1) entry.score = score;
    if (matched < 2) break;
    entry.name = std::string(name.data()).substr(0, 15);
    next += used;
  }
  return table;
}

}  // namespace zintaro::server::testing
