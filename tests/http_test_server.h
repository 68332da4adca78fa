// A tiny HTTP server on 127.0.0.1 for the exchange tests: records each request as it came and
// answers with a canned reply, holds the connection without a word, or trickles an endless reply
// a byte at a time, until it is stopped.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zintaro::testing {

class TestHttpServer {
 public:
  TestHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~TestHttpServer() { Stop(); }

  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  void SetReply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    silent_ = false;
  }
  // Takes the request and never answers.
  void SetSilent() {
    std::lock_guard lock(mutex_);
    silent_ = true;
  }
  // Answers 200 with a reply that never ends: one byte every `period`, until the client gives
  // up or the server stops.
  void SetDripping(std::chrono::milliseconds period) {
    std::lock_guard lock(mutex_);
    silent_ = false;
    drip_ = period;
  }

  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  void Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }

 private:
  // Waits up to `ms` for `fd` to become readable; false on time-out or when stopping.
  bool Readable(int fd, int ms) {
    pollfd entry{fd, POLLIN, 0};
    return !stop_.load() && poll(&entry, 1, ms) > 0;
  }

  void Serve() {
    while (!stop_.load()) {
      if (!Readable(listener_, 20)) continue;
      const int peer = accept(listener_, nullptr, nullptr);
      if (peer < 0) continue;
      Answer(peer);
      close(peer);
    }
  }

  void Answer(int peer) {
    std::string request = ReadRequest(peer);
    bool silent = false;
    std::chrono::milliseconds drip{0};
    std::string reply;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(std::move(request));
      silent = silent_;
      drip = drip_;
      reply = "HTTP/1.1 " + std::to_string(status_) + (status_ == 200 ? " OK" : " Failed") +
              "\r\nContent-Length: " + std::to_string(body_.size()) +
              "\r\nConnection: close\r\n\r\n" + body_;
    }
    if (silent) {
      // Holds on until the client gives up and closes, or the server stops.
      char sink[256];
      while (!stop_.load())
        if (Readable(peer, 10) && recv(peer, sink, sizeof sink, 0) <= 0) return;
      return;
    }
    if (drip.count() > 0) {
      Drip(peer, drip);
      return;
    }
    size_t sent = 0;
    while (sent < reply.size()) {
      const ssize_t n = send(peer, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    shutdown(peer, SHUT_WR);
    // Lets the client read to the end before the socket goes.
    char sink[256];
    while (Readable(peer, 200) && recv(peer, sink, sizeof sink, 0) > 0) {
    }
  }

  void Drip(int peer, std::chrono::milliseconds period) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n";
    if (send(peer, head.data(), head.size(), MSG_NOSIGNAL) <= 0) return;
    // A closed peer shows as readable with nothing to read, or as a failed send.
    char sink[256];
    while (!stop_.load()) {
      if (Readable(peer, static_cast<int>(period.count())) &&
          recv(peer, sink, sizeof sink, MSG_DONTWAIT) <= 0)
        return;
      if (send(peer, "1", 1, MSG_NOSIGNAL) <= 0) return;
    }
  }

  // The head and as much body as its Content-Length names, within two seconds.
  std::string ReadRequest(int peer) {
    std::string data;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char chunk[1024];
    while (std::chrono::steady_clock::now() < deadline) {
      const size_t head = data.find("\r\n\r\n");
      if (head != std::string::npos && data.size() >= head + 4 + ContentLength(data)) break;
      if (!Readable(peer, 20)) continue;
      const ssize_t n = recv(peer, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      data.append(chunk, static_cast<size_t>(n));
    }
    return data;
  }

  static size_t ContentLength(const std::string& data) {
    const std::string key = "Content-Length: ";
    const size_t at = data.find(key);
    return at == std::string::npos ? 0 : std::stoul(data.substr(at + key.size()));
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  bool silent_ = false;
  std::chrono::milliseconds drip_{0};
  std::vector<std::string> requests_;
};

}  // namespace zintaro::testing
