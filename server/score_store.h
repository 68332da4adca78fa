// The server's score tables: every accepted submission, read back as each game's best ten. One
// interface, kept in an SQLite file by one server or in PostgreSQL shared by several.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allowances.h"
#include "score_entry.h"

namespace zintaro::server {

// Receives one finished line for the server's log.
using LogSink = std::function<void(const std::string& line)>;

struct Submission {
  std::string game;
  std::string name;
  int32_t score = 0;
  int64_t submittedAt = 0;  // seconds since 1970
};

// Each game's best ten, by game identifier.
using GameTables = std::map<std::string, std::vector<ScoreEntry>, std::less<>>;

// Hears of the tables other servers on the same store change.
class ChangeWatcher {
 public:
  virtual ~ChangeWatcher() = default;
  // Another server kept a submission for the game.
  virtual void Changed(const std::string& game) = 0;
  // false while changes may go unheard (the store's line is down), true once they are heard
  // again; anything read before then may be out of date.
  virtual void Watching(bool heard) = 0;
};

class ScoreStore {
 public:
  // A postgresql:// (or postgres://) connection URI opens PostgreSQL; anything else is the path
  // of an SQLite file, created when missing. The tables are made or brought up to date first.
  // nullptr when the database cannot be opened as a score database; the log hears why.
  static std::unique_ptr<ScoreStore> Open(const std::string& database, LogSink log = {});

  // True when the text names a PostgreSQL database rather than a file.
  static bool IsPostgresUri(std::string_view database);

  virtual ~ScoreStore() = default;

  // Keeps every submission in one transaction, in their order, and reads the best ten of each
  // game they name after them, so each reply holds its entry when it made the table. nullopt
  // when the store failed, and then none was kept.
  virtual std::optional<GameTables> SubmitAll(const std::vector<Submission>& submissions) = 0;

  // One submission alone; the game's best ten after it.
  std::optional<std::vector<ScoreEntry>> Submit(std::string_view game, std::string_view name,
                                                int32_t score, int64_t submittedAt);

  // The game's best ten, best first; a newer equal score stands above an older one.
  virtual std::optional<std::vector<ScoreEntry>> Best(std::string_view game) = 0;

  // How many submissions the game has kept; -1 on failure.
  virtual int64_t Count(std::string_view game) = 0;

  // How many transactions of submissions are best kept at once: more than one when the
  // database overlaps the waits for their commits.
  virtual int Writers() const { return 1; }

  // True when the store answers a question now.
  virtual bool Answers() = 0;

  // The per-address allowance of submissions a minute; shared with every other server on the
  // store when the store is shared.
  virtual std::unique_ptr<Allowances> OpenAllowances(int perMinute) = 0;

  // Tells the watcher, from a thread of the store's own, of the changes other servers make,
  // until Watch(nullptr). A store no other server writes to only says that all is heard.
  virtual void Watch(ChangeWatcher* watcher) = 0;
};

}  // namespace zintaro::server
