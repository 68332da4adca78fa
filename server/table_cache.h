// The replies to fetches, kept ready per game and made anew only when the table changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "score_store.h"

namespace zintaro::server {

class TableCache : public ChangeWatcher {
 public:
  explicit TableCache(ScoreStore& store);

  // The reply to a fetch of the game's table; nullptr when it had to be read and the store
  // failed.
  std::shared_ptr<const std::string> Reply(const std::string& game);

  // Copies the reply into reply when it is ready; false when it would have to be read. Takes
  // no lock and changes no memory that another thread reads, unless the replies changed since
  // this thread last asked.
  bool CopyReady(const std::string& game, std::string& reply);

  // Marks the moment before a store is asked for tables; Kept takes tables read after it.
  uint64_t Mark();

  // Tables read inside the transaction that kept this server's submissions.
  void Kept(const GameTables& tables, uint64_t mark);

  void Changed(const std::string& game) override;
  void Watching(bool heard) override;

 private:
  using Replies = std::map<std::string, std::shared_ptr<const std::string>, std::less<>>;

  // Takes a reply read after the mark unless something changed since.
  void Put(const std::string& game, std::shared_ptr<const std::string> reply, uint64_t mark);

  // After every change to replies, under the mutex: what Ready reads from now on.
  void Publish();

  ScoreStore& store;
  std::mutex mutex;
  std::mutex readMutex;  // one reader of a missing table at a time; the rest wait for its reply
  Replies replies;
  // A copy of replies that is never changed once published, so that the loops answering
  // fetches read it at once without the mutex.
  std::atomic<std::shared_ptr<const Replies>> published{std::make_shared<const Replies>()};
  // Counts what was published; each thread keeps the copy it took until this moves on, since
  // taking one changes the counts of a line that every loop would share.
  std::atomic<uint64_t> version{0};
  const uint64_t id;  // this cache among all there ever were, for what each thread kept
  // Counts every change heard or made; a reply read before the latest one may be stale.
  uint64_t changes = 0;
  bool heard = false;  // nothing is kept while other servers' changes could go unheard
};

}  // namespace zintaro::server
