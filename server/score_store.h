// The server's score tables in one SQLite file: every accepted submission, read back as a best ten.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_entry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zintaro::server {

class ScoreStore {
  struct Token {};

 public:
  // Opens or creates the file; nullptr when it cannot be opened as a score database.
  static std::unique_ptr<ScoreStore> Open(const std::string& path);

  explicit ScoreStore(Token) {}  // made by Open only
  ~ScoreStore();
  ScoreStore(const ScoreStore&) = delete;
  ScoreStore& operator=(const ScoreStore&) = delete;

  // Keeps one accepted submission and reads the game's best ten after it, in one transaction,
  // so the reply always holds the entry when it made the table.
  std::optional<std::vector<ScoreEntry>> Submit(std::string_view game, std::string_view name,
                                                int32_t score, int64_t submittedAt);

  // The game's best ten, best first; a newer equal score stands above an older one.
  std::optional<std::vector<ScoreEntry>> Best(std::string_view game);

  // How many submissions the game has kept; -1 on failure.
  int64_t Count(std::string_view game);

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  bool Prepare();
  std::optional<std::vector<ScoreEntry>> ReadBest(std::string_view game);
  bool Step(sqlite3_stmt* statement);

  std::mutex mutex;
  std::unique_ptr<sqlite3, CloseDatabase> db;
  Statement begin;
  Statement commit;
  Statement rollback;
  Statement insert;
  Statement best;
  Statement count;
};

}  // namespace zintaro::server
