// Test helpers: a score server on a free loopback port, a scratch folder, and the game's way of
// reading the reply.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
  // Several loops, as a server on a machine of several cores runs: every guarantee is tested
  // with connections dealt out among them.
  settings.threads = 4;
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

// A plain TCP connection to the server, which sends exactly the bytes it is given and reads
// the answers as they come: for requests no well-behaved client would send.
class RawConnection {
 public:
  // Connects from the loopback address from, 127.0.0.1 when none is given.
  explicit RawConnection(int port, const char* from = "127.0.0.1")
      : socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected = ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                fcntl(socket, F_SETFL, O_NONBLOCK) == 0;
  }
  ~RawConnection() {
    if (socket >= 0) ::close(socket);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return connected; }

  // Sends all of the bytes; false when the server stopped taking them (or a few seconds passed).
  bool Send(std::string_view bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!bytes.empty() && std::chrono::steady_clock::now() < deadline) {
      const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<size_t>(sent));
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{socket, POLLOUT, 0};
        ::poll(&ready, 1, 100);
      } else {
        return false;
      }
    }
    return bytes.empty();
  }

  void ShutWrite() { ::shutdown(socket, SHUT_WR); }

  // The answers read once count of them are complete, the server has closed, or seconds passed.
  std::vector<Reply> Replies(size_t count, int seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<Reply> replies;
    for (;;) {
      while (replies.size() < count) {
        std::optional<Reply> next = TakeReply();
        if (!next) break;
        replies.push_back(*next);
      }
      if (replies.size() >= count || closed) return replies;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{socket, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) {
        if (left.count() <= 0) return replies;
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
      if (got > 0) {
        received.append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        closed = true;
      }
    }
  }

  // True once the server has closed its side, as far as Replies has read.
  bool Closed() const { return closed; }

 private:
  std::optional<Reply> TakeReply() {
    const size_t headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string::npos || received.rfind("HTTP/1.1 ", 0) != 0) return std::nullopt;
    const std::string head = received.substr(0, headEnd);
    size_t length = 0;
    const size_t field = head.find("\r\nContent-Length: ");
    if (field != std::string::npos) length = std::stoul(head.substr(field + 18));
    if (received.size() < headEnd + 4 + length) return std::nullopt;
    Reply reply{std::stoi(head.substr(9, 3)), received.substr(headEnd + 4, length)};
    received.erase(0, headEnd + 4 + length);
    return reply;
  }

  int socket;
  bool connected = false;
  bool closed = false;
  std::string received;
};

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
