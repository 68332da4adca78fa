// Bounded worker threads for the HTTP server.
#include "connection_queue.h"

#include <algorithm>

namespace zintaro::server {

namespace {

// Refusals are quick when the peer is well behaved; a short line of them keeps memory bounded
// when it is not.
constexpr size_t kRefusalLine = 64;

thread_local bool refusingThread = false;

}  // namespace

ConnectionQueue::ConnectionQueue(size_t maxConnectionsValue)
    : maxConnections(std::max<size_t>(1, maxConnectionsValue)) {
  for (size_t i = 0; i < maxConnections; ++i) threads.emplace_back([this] { Work(); });
  threads.emplace_back([this] { Refuse(); });
}

ConnectionQueue::~ConnectionQueue() { shutdown(); }

bool ConnectionQueue::Refusing() { return refusingThread; }

void ConnectionQueue::enqueue(std::function<void()> job) {
  std::unique_lock lock(mutex);
  if (connections < maxConnections || stopping) {
    ++connections;
    jobs.push_back(std::move(job));
    jobReady.notify_one();
    return;
  }
  refusalRoom.wait(lock, [this] { return refusals.size() < kRefusalLine || stopping; });
  refusals.push_back(std::move(job));
  refusalReady.notify_one();
}

void ConnectionQueue::shutdown() {
  {
    std::lock_guard lock(mutex);
    if (stopping && threads.empty()) return;
    stopping = true;
  }
  jobReady.notify_all();
  refusalReady.notify_all();
  refusalRoom.notify_all();
  for (std::thread& thread : threads) thread.join();
  threads.clear();
}

void ConnectionQueue::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex);
      jobReady.wait(lock, [this] { return !jobs.empty() || stopping; });
      // Jobs still waiting at shutdown are served: each one owns an open socket.
      if (jobs.empty()) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    job();
    std::lock_guard lock(mutex);
    --connections;
  }
}

void ConnectionQueue::Refuse() {
  refusingThread = true;
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex);
      refusalReady.wait(lock, [this] { return !refusals.empty() || stopping; });
      if (refusals.empty()) return;
      job = std::move(refusals.front());
      refusals.pop_front();
      refusalRoom.notify_one();
    }
    job();
  }
}

}  // namespace zintaro::server
