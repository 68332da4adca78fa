// Fetch replies kept ready between submissions.
#include "table_cache.h"

#include "score_service.h"

namespace zintaro::server {

namespace {

// Keeps a formatted reply per game in a map edited under a mutex, and after each edit publishes an
// unchanging copy that fetches read without that mutex. A missing reply is read from the store and
// kept only if no change was counted since its mark. Kept, Changed and Watching advance that
// count, and nothing is kept until Watching reports true.
std::atomic<uint64_t> caches{0};

}  // namespace

TableCache::TableCache(ScoreStore& storeValue) : store(storeValue), id(++caches) {}

bool TableCache::CopyReady(const std::string& game, std::string& reply) {
  struct Kept {
    uint64_t cache = 0;
    uint64_t version = 0;
    std::shared_ptr<const Replies> replies;
  };
  // One slot per thread serves every cache, so the id tells whose copy it holds. Ids start at 1,
  // so a fresh slot with 0 matches none.
  thread_local Kept kept;
  const uint64_t now = version.load(std::memory_order_acquire);
  if (kept.cache != id || kept.version != now || kept.replies == nullptr) {
    // Loaded after the version: a publish in between files a newer copy under the older number,
    // which costs one more reload. The other order could keep a stale copy under the current
    // number.
    kept.replies = published.load();
    kept.cache = id;
    kept.version = now;
  }
  const auto found = kept.replies->find(game);
  if (found == kept.replies->end()) return false;
  reply = *found->second;
  return true;
}

void TableCache::Publish() {
  published.store(std::make_shared<const Replies>(replies));
  version.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<const std::string> TableCache::Reply(const std::string& game) {
  {
    const std::shared_ptr<const Replies> now = published.load();
    const auto found = now->find(game);
    if (found != now->end()) return found->second;
  }
  std::lock_guard reading(readMutex);
  // Taken before the store is read: if the mark is 7 and Changed moves the count to 8 meanwhile,
  // Put drops the reply, though this caller still gets it.
  const uint64_t mark = Mark();
  {
    // Another reader may have put it there while this one waited.
    std::lock_guard lock(mutex);
    const auto found = replies.find(game);
    if (found != replies.end()) return found->second;
  }
  const std::optional<std::vector<ScoreEntry>> table = store.Best(game);
  if (!table) return nullptr;
  auto reply = std::make_shared<const std::string>(FormatReply(*table));
  Put(game, reply, mark);
  return reply;
}

uint64_t TableCache::Mark() {
  std::lock_guard lock(mutex);
  return changes;
}

void TableCache::Put(const std::string& game, std::shared_ptr<const std::string> reply,
                     uint64_t mark) {
  std::lock_guard lock(mutex);
  if (heard && changes == mark) {
    replies[game] = std::move(reply);
    Publish();
  }
}

void TableCache::Kept(const GameTables& tables, uint64_t mark) {
  std::lock_guard lock(mutex);
  // Tables read before another server's change was heard may lack it: read them again later.
  const bool current = heard && changes == mark;
  for (const auto& [game, table] : tables) {
    if (current) {
      replies[game] = std::make_shared<const std::string>(FormatReply(table));
    } else {
      replies.erase(game);
    }
  }
  // A fetch that read before these tables were kept must not put its older reply back.
  ++changes;
  Publish();
}

void TableCache::Changed(const std::string& game) {
  std::lock_guard lock(mutex);
  replies.erase(game);
  ++changes;
  Publish();
}

void TableCache::Watching(bool heardNow) {
  std::lock_guard lock(mutex);
  heard = heardNow;
  // Cleared on true as well, since changes may have gone unheard until now.
  replies.clear();
  ++changes;
  Publish();
}

}  // namespace zintaro::server
