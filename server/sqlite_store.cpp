// SQLite storage of the score tables, through prepared statements only.
#include "sqlite_store.h"

#include <sqlite3.h>

#include <mutex>

#include "rate_limiter.h"

namespace zintaro::server {

namespace {

// Keeps submissions in one SQLite file over a single connection that threads share under a mutex.
// Open sets up the connection and the tables and prepares the statements that the other methods
// reuse. SubmitAll writes a batch and reads the resulting tables inside one transaction, while
// Best, Count and Answers read on their own. Insert, ReadBest and Step expect their caller to hold
// the mutex, and put their statement back through ResetOnExit.
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

// Runs one fixed statement to its end; the first column of its last row, if any, lands in text.
bool RunOnce(sqlite3* db, const char* sql, std::string* text = nullptr) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return false;
  }
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    if (text != nullptr) {
      const unsigned char* column = sqlite3_column_text(statement, 0);
      *text = column != nullptr ? reinterpret_cast<const char*>(column) : "";
    }
  }
  sqlite3_finalize(statement);
  // The loop ends on anything but a row, and SQLITE_DONE alone means the statement ran to its end,
  // so an error after some rows is still a failure.
  return result == SQLITE_DONE;
}

// Passes the length, since a string_view need not end in a zero byte, and has SQLite copy the
// text, so the caller's may go away before the statement runs. Indexes start at 1.
bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

// Puts a statement back for its next use whatever happened to it.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* used) : statement(used) {}
  ~ResetOnExit() {
    // A SELECT left on a row would keep its read snapshot of the file open. The return code is
    // ignored because it repeats the error of the last step.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* statement;
};

class SqliteStore : public ScoreStore {
  // make_unique needs a public constructor; a parameter of this private type, which code outside
  // the class cannot name, keeps creation with Open.
  struct Token {};

 public:
  static std::unique_ptr<SqliteStore> Open(const std::string& path);

  explicit SqliteStore(Token) {}  // made by Open only

  std::optional<GameTables> SubmitAll(const std::vector<Submission>& submissions) override;
  std::optional<std::vector<ScoreEntry>> Best(std::string_view game) override;
  int64_t Count(std::string_view game) override;
  bool Answers() override;
  // One file has one server writing to it, so the allowances live in its memory.
  std::unique_ptr<Allowances> OpenAllowances(int perMinute) override {
    return std::make_unique<RateLimiter>(perMinute);
  }
  void Watch(ChangeWatcher* watcher) override {
    if (watcher != nullptr) watcher->Watching(true);
  }

 private:
  struct CloseDatabase {
    void operator()(sqlite3* handle) const { sqlite3_close(handle); }
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  bool Prepare();
  bool Insert(const Submission& submission);
  std::optional<std::vector<ScoreEntry>> ReadBest(std::string_view game);
  bool Step(sqlite3_stmt* statement);

  // Guards the connection and its statements: with SQLITE_OPEN_NOMUTEX, SQLite itself does not
  // lock the connection between threads.
  std::mutex mutex;
  // Declared before the statements so that it is destroyed after them: sqlite3_close refuses to
  // close a connection that still has unfinalized statements.
  std::unique_ptr<sqlite3, CloseDatabase> db;
  Statement begin;
  Statement commit;
  Statement rollback;
  Statement insert;
  Statement best;
  Statement count;
  Statement ping;
};

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path) {
  auto store = std::make_unique<SqliteStore>(Token{});
  sqlite3* handle = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &handle,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                         SQLITE_OPEN_NOMUTEX,
                                     nullptr);
  // sqlite3_open_v2 usually hands back a handle even when it fails, and that one needs closing
  // too, so the store owns it before the result is looked at.
  store->db.reset(handle);
  if (opened != SQLITE_OK) return nullptr;
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);

  // Write-ahead logging lets another reader of the file see whole transactions only, and
  // NORMAL syncing in that mode still never loses a committed row to a crash of the server.
  std::string mode;
  if (!RunOnce(handle, "PRAGMA journal_mode=WAL", &mode) || mode != "wal") return nullptr;
  if (!RunOnce(handle, "PRAGMA synchronous=NORMAL")) return nullptr;

  std::string version;
  if (!RunOnce(handle, "PRAGMA user_version", &version)) return nullptr;
  if (version == "0") {
    // The version was read before this lock, so two servers starting at once may both get here.
    // The second finds the table and index in place, and IF NOT EXISTS lets it pass over them.
    if (!RunOnce(handle, "BEGIN IMMEDIATE")) return nullptr;
    // The version is part of the transaction, so it becomes 1 together with the table and index or
    // not at all. The literal 1 has to match kSchemaVersion.
    const bool created =
        RunOnce(handle,
                "CREATE TABLE IF NOT EXISTS submissions ("
                " id INTEGER PRIMARY KEY,"
                " game TEXT NOT NULL,"
                " name TEXT NOT NULL,"
                " score INTEGER NOT NULL,"
                " submitted_at INTEGER NOT NULL)") &&
        RunOnce(handle,
                "CREATE INDEX IF NOT EXISTS submissions_by_rank"
                " ON submissions (game, score DESC, id DESC)") &&
        RunOnce(handle, "PRAGMA user_version=1");
    if (!created || !RunOnce(handle, "COMMIT")) {
      RunOnce(handle, "ROLLBACK");
      return nullptr;
    }
  } else if (version != std::to_string(kSchemaVersion)) {
    return nullptr;  // a file of some other program, or of a later server
  }

  // Statements that name the submissions table fail to prepare until it exists, so this comes
  // last.
  if (!store->Prepare()) return nullptr;
  return store;
}

bool SqliteStore::Prepare() {
  const auto prepare = [this](const char* sql, Statement& statement) {
    sqlite3_stmt* raw = nullptr;
    const bool ok = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr) == SQLITE_OK;
    statement.reset(raw);
    return ok;
  };
  // Equal scores rank by arrival, the newer above, as in the game's own table.
  return prepare("BEGIN IMMEDIATE", begin) && prepare("COMMIT", commit) &&
         prepare("ROLLBACK", rollback) &&
         prepare("INSERT INTO submissions (game, name, score, submitted_at) VALUES (?, ?, ?, ?)",
                 insert) &&
         prepare("SELECT score, name FROM submissions WHERE game = ?"
                 " ORDER BY score DESC, id DESC LIMIT ?",
                 best) &&
         prepare("SELECT COUNT(*) FROM submissions WHERE game = ?", count) &&
         prepare("SELECT 1", ping);
}

bool SqliteStore::Step(sqlite3_stmt* statement) {
  ResetOnExit reset(statement);
  return sqlite3_step(statement) == SQLITE_DONE;
}

// The index submissions_by_rank holds a game's rows in the order asked for, so the first ones can
// be read without a sort. A game without rows gives an empty list, not nullopt.
std::optional<std::vector<ScoreEntry>> SqliteStore::ReadBest(std::string_view game) {
  ResetOnExit reset(best.get());
  if (!BindText(best.get(), 1, game) || sqlite3_bind_int(best.get(), 2, kTableSize) != SQLITE_OK) {
    return std::nullopt;
  }
  std::vector<ScoreEntry> entries;
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(best.get())) == SQLITE_ROW) {
    ScoreEntry entry;
    entry.score = static_cast<int32_t>(sqlite3_column_int(best.get(), 0));
    const unsigned char* name = sqlite3_column_text(best.get(), 1);
    entry.name = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    entries.push_back(std::move(entry));
  }
  // An error partway drops the rows already read, so a cut-off table is not taken for a whole one.
  if (result != SQLITE_DONE) return std::nullopt;
  return entries;
}

// The id is left to SQLite, which normally picks one above the largest in the table, so ids follow
// arrival: of two scores of 500 under ids 3 and 7, the one with 7 ranks first.
bool SqliteStore::Insert(const Submission& submission) {
  ResetOnExit reset(insert.get());
  return BindText(insert.get(), 1, submission.game) && BindText(insert.get(), 2, submission.name) &&
         sqlite3_bind_int(insert.get(), 3, submission.score) == SQLITE_OK &&
         sqlite3_bind_int64(insert.get(), 4, submission.submittedAt) == SQLITE_OK &&
         sqlite3_step(insert.get()) == SQLITE_DONE;
}

std::optional<GameTables> SqliteStore::SubmitAll(const std::vector<Submission>& submissions) {
  std::lock_guard lock(mutex);
  if (!Step(begin.get())) return std::nullopt;
  bool kept = true;
  GameTables tables;
  for (const Submission& submission : submissions) {
    kept = kept && Insert(submission);
    // Does nothing for a game already present: submissions for A, B and A give two tables, read
    // after all three inserts.
    tables.emplace(submission.game, std::vector<ScoreEntry>{});
  }
  for (auto& [game, table] : tables) {
    if (!kept) break;
    // Reading before the commit lets a failed read undo the whole batch, and keeps other
    // connections' rows from coming in between.
    std::optional<std::vector<ScoreEntry>> read = ReadBest(game);
    kept = read.has_value();
    if (kept) table = std::move(*read);
  }
  if (!kept || !Step(commit.get())) {
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. If
    // SQLite has already rolled back by itself, this step fails without effect, so its result is
    // ignored.
    Step(rollback.get());
    return std::nullopt;
  }
  return tables;
}

std::optional<std::vector<ScoreEntry>> SqliteStore::Best(std::string_view game) {
  std::lock_guard lock(mutex);
  return ReadBest(game);
}

int64_t SqliteStore::Count(std::string_view game) {
  std::lock_guard lock(mutex);
  // Declared after the lock and so destroyed before it: the statement is reset while the mutex is
  // still held.
  ResetOnExit reset(count.get());
  // COUNT(*) gives a row even for a game without submissions, so 0 means none were kept and -1 a
  // failure.
  if (!BindText(count.get(), 1, game) || sqlite3_step(count.get()) != SQLITE_ROW) return -1;
  return sqlite3_column_int64(count.get(), 0);
}

bool SqliteStore::Answers() {
  std::lock_guard lock(mutex);
  ResetOnExit reset(ping.get());
  return sqlite3_step(ping.get()) == SQLITE_ROW;
}

}  // namespace

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, LogSink log) {
  std::unique_ptr<ScoreStore> store = SqliteStore::Open(path);
  // The sink may be empty, as it is by default in ScoreStore::Open, and calling an empty
  // std::function would throw.
  if (!store && log) log("cannot open " + path + " as an SQLite score database");
  return store;
}

}  // namespace zintaro::server
