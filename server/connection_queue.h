// The server's worker threads, with a bound on the connections it holds at once.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zintaro::server {

// Each accepted connection arrives as one job. Up to maxConnections are served at once, each by
// a worker of its own, so a few idle peers cannot hold up the rest; the ones beyond go to a
// single refusing thread that answers them "busy" at once (see Refusing). When even its short
// line is full, the accepting thread waits, and new connections stay in the system's listen
// backlog or are turned away there.
class ConnectionQueue : public httplib::TaskQueue {
 public:
  explicit ConnectionQueue(size_t maxConnections);
  ~ConnectionQueue() override;
  ConnectionQueue(const ConnectionQueue&) = delete;
  ConnectionQueue& operator=(const ConnectionQueue&) = delete;

  void enqueue(std::function<void()> job) override;
  void shutdown() override;

  // True on the thread that serves connections over the limit; their requests get a 503.
  static bool Refusing();

 private:
  void Work();
  void Refuse();

  const size_t maxConnections;
  std::mutex mutex;
  std::condition_variable jobReady;
  std::condition_variable refusalReady;
  std::condition_variable refusalRoom;
  std::deque<std::function<void()>> jobs;
  std::deque<std::function<void()>> refusals;
  size_t connections = 0;  // queued for or being served by the workers
  bool stopping = false;
  std::vector<std::thread> threads;
};

}  // namespace zintaro::server
