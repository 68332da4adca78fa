// What the server does with one request, whatever carries it to the server: the rate limit,
// the rules, the submissions gathered into shared transactions and the fetch replies kept ready.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "score_service.h"
#include "score_store.h"
#include "table_cache.h"

namespace zintaro::server {

struct DeskReply {
  int status = 200;
  std::string body;  // the table for a 200, else the reason
  std::string note;  // what the log line tells of the request, without its check value
};

// Receives the answer to a request; called once, from whichever thread had it ready.
using DeskDone = std::function<void(DeskReply reply)>;

class ScoreDesk {
 public:
  ScoreDesk(ScoreStore& store, ServiceSettings settings, int ratePerMinute);
  ~ScoreDesk();
  ScoreDesk(const ScoreDesk&) = delete;
  ScoreDesk& operator=(const ScoreDesk&) = delete;

  // Answers the query parameters of one request from the client address. Safe from any
  // number of threads; a submission waits until its transaction is done.
  DeskReply Answer(const std::string& client, const QueryParams& params);

  // The same without holding the calling thread: a refusal or a fetch whose reply is ready is
  // answered at once, a submission from the writer's thread when its transaction is done. False,
  // and done is not called, for a fetch whose reply would have to be read first.
  bool AnswerSoon(const std::string& client, const QueryParams& params, DeskDone done);

  // True when the store answers now.
  bool Healthy();

  // Store operations that failed since the start.
  uint64_t StoreErrors() const { return storeErrors; }

 private:
  // One submission waiting for the writer.
  struct Pending {
    std::string client;
    QueryVerdict verdict;
    DeskDone done;
  };

  void Queue(Pending submission);
  void Write();
  void WriteBatch(std::deque<Pending>& batch);

  ScoreStore& store;
  const ServiceSettings settings;
  const std::unique_ptr<Allowances> allowances;
  TableCache cache;
  std::atomic<uint64_t> storeErrors{0};

  std::mutex mutex;
  std::condition_variable queued;
  std::deque<Pending> pending;
  bool stopping = false;
  std::vector<std::thread> writers;
};

}  // namespace zintaro::server
