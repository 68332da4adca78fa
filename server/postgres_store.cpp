// PostgreSQL storage of the score tables through libpq: prepared statements only, a few pooled
// connections that come back by themselves after the database was lost, and a listener that
// hears the other servers' submissions.
#include "postgres_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <charconv>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace zintaro::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSchemaVersion = 2;
constexpr int kWriters = 8;
// The writers', and a few for fetches and the health check.
constexpr size_t kSessions = kWriters + 3;
// Channel of the notices a server sends when it keeps submissions; the payload is the sender's
// token, a space and the game.
constexpr const char* kChannel = "zintaro_scores";
constexpr auto kFirstRetry = std::chrono::milliseconds(100);
constexpr auto kLongestRetry = std::chrono::seconds(2);
constexpr auto kForgetEvery = std::chrono::minutes(1);
constexpr auto kIdleCheck = std::chrono::seconds(1);
// How long the listener waits for a notice before it looks whether it should stop.
constexpr int kListenPollMs = 100;

// Fixed settings of every connection; the URI's own come after them and win. Each statement is
// planned for the table as it is when it runs: a plan kept from when the table was small would
// go on sorting the whole of it for every best ten as it grows, instead of reading ten rows off
// the index.
constexpr const char* kDefaultKeywords[] = {"connect_timeout", "application_name", "options"};
constexpr const char* kDefaultValues[] = {
    "5", "zintaro-scored", "-c statement_timeout=10000 -c plan_cache_mode=force_custom_plan"};

// Each step brings the tables from the version before it to its own; the first makes them.
// Every statement is fixed text: nothing from outside ever becomes part of one.
const std::vector<std::vector<const char*>> kMigrations = {{
    "CREATE TABLE submissions ("
    " id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " game text NOT NULL,"
    " name text NOT NULL,"
    " score integer NOT NULL,"
    " submitted_at bigint NOT NULL)",
    "CREATE INDEX submissions_by_rank ON submissions (game, score DESC, id DESC)",
    // Allowances are worth nothing after a crash (everyone has a full one after a minute), so
    // they skip the write-ahead log.
    "CREATE UNLOGGED TABLE allowances ("
    " address text PRIMARY KEY,"
    " tokens double precision NOT NULL,"
    " updated timestamptz NOT NULL)",
    // Takes from each address's bucket as many submissions as it wants and has, refilled at
    // per_minute a minute by the database's clock, which every server shares. The row stays
    // locked from the refill to the take, so two servers never spend the same token.
    "CREATE FUNCTION take_allowances(addresses text[], wanted integer[],"
    " per_minute double precision) RETURNS SETOF integer LANGUAGE plpgsql AS $$"
    " DECLARE i integer; have double precision; granted integer;"
    " BEGIN"
    "  PERFORM set_config('synchronous_commit', 'off', true);"
    "  FOR i IN 1 .. coalesce(array_length(addresses, 1), 0) LOOP"
    "   INSERT INTO allowances AS a (address, tokens, updated)"
    "    VALUES (addresses[i], per_minute, clock_timestamp())"
    "    ON CONFLICT (address) DO UPDATE SET"
    "     tokens = least(per_minute, a.tokens + per_minute / 60 *"
    "      greatest(0, extract(epoch FROM clock_timestamp() - a.updated))),"
    "     updated = greatest(a.updated, clock_timestamp())"
    "    RETURNING tokens INTO have;"
    "   granted := least(wanted[i], floor(have)::integer);"
    "   UPDATE allowances SET tokens = tokens - granted WHERE address = addresses[i];"
    "   RETURN NEXT granted;"
    "  END LOOP;"
    " END $$",
}, {
    // Allowances are taken for a whole batch of addresses in one statement, the grant of each
    // left in its row; the loop of the first version goes.
    "ALTER TABLE allowances ADD COLUMN taken integer NOT NULL DEFAULT 0",
    "DROP FUNCTION take_allowances(text[], integer[], double precision)",
    // Notices go out in a transaction of their own after the submissions' commit. A notifying
    // transaction holds a lock that puts every other notifying one behind it until its commit
    // is on disk, so notifying inside the submissions' transactions would write them to disk
    // one by one; this one need not wait for the disk at all, since a notice lost to a crash
    // is made up for by the listeners, which read everything anew when they connect again.
    "CREATE FUNCTION notify_change(channel text, payload text) RETURNS void LANGUAGE plpgsql AS $$"
    " BEGIN"
    "  PERFORM set_config('synchronous_commit', 'off', true);"
    "  PERFORM pg_notify(channel, payload);"
    " END $$",
}};

struct Prepared {
  const char* name;
  const char* sql;
};
// Equal scores rank by arrival, the newer above, as in the game's own table.
constexpr Prepared kStatements[] = {
    {"begin", "BEGIN"},
    {"commit", "COMMIT"},
    {"rollback", "ROLLBACK"},
    {"insert",
     "INSERT INTO submissions (game, name, score, submitted_at)"
     " SELECT g, n, s, t FROM unnest($1::text[], $2::text[], $3::integer[], $4::bigint[])"
     " WITH ORDINALITY AS u(g, n, s, t, i) ORDER BY i"},
    {"best",
     "SELECT score, name FROM submissions WHERE game = $1 ORDER BY score DESC, id DESC LIMIT 10"},
    {"count", "SELECT count(*) FROM submissions WHERE game = $1"},
    {"notify", "SELECT notify_change($1, $2)"},
    // Takes from each address's bucket as many submissions as it wants and has, refilled at
    // $3 a minute by the database's clock, which every server shares. A new address starts
    // with a full bucket; what a known one is granted follows from what it would be granted
    // from a full one (excluded.taken), since it never has more. The addresses come sorted, so
    // two servers lock their rows in one order and never wait on each other in a circle.
    {"take",
     "INSERT INTO allowances AS a (address, tokens, updated, taken)"
     " SELECT address, $3::float8 - least(wanted, floor($3::float8)), clock_timestamp(),"
     "  least(wanted, floor($3::float8))::integer"
     " FROM unnest($1::text[], $2::integer[]) AS w(address, wanted) ORDER BY address"
     " ON CONFLICT (address) DO UPDATE SET"
     "  taken = least(excluded.taken, floor(least($3::float8, a.tokens + $3::float8 / 60 *"
     "   greatest(0, extract(epoch FROM clock_timestamp() - a.updated)))))::integer,"
     "  tokens = least($3::float8, a.tokens + $3::float8 / 60 *"
     "   greatest(0, extract(epoch FROM clock_timestamp() - a.updated))) -"
     "   least(excluded.taken, floor(least($3::float8, a.tokens + $3::float8 / 60 *"
     "    greatest(0, extract(epoch FROM clock_timestamp() - a.updated))))),"
     "  updated = greatest(a.updated, clock_timestamp())"
     " RETURNING address, taken"},
    {"forget", "DELETE FROM allowances WHERE updated < now() - interval '1 minute'"},
    {"ping", "SELECT 1"},
};

struct ClearResult {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

struct FinishConnection {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, FinishConnection>;

// A text array literal, every element quoted, so no element can end or split the array.
std::string ArrayLiteral(const std::vector<std::string_view>& items) {
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

template <typename Number>
std::string NumberArray(const std::vector<Number>& numbers) {
  std::string out = "{";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(numbers[i]);
  }
  out += '}';
  return out;
}

std::optional<int64_t> ReadNumber(const PGresult* result, int row, int column) {
  const char* text = PQgetvalue(result, row, column);
  const size_t length = static_cast<size_t>(PQgetlength(result, row, column));
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text, text + length, value);
  if (error != std::errc() || end != text + length) return std::nullopt;
  return value;
}

std::string FirstLine(const char* message) {
  std::string text = message != nullptr ? message : "";
  const size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text.empty() ? "no reason given" : text;
}

void IgnoreNotice(void*, const char*) {}

// Whether the database can be reached, shared by every connection of the store: after a loss
// each connection waits out the same growing pause before it tries again, so a database that
// is down is asked once a pause, not once a request, and the log tells of the loss and the
// return once each.
class Link {
 public:
  Link(std::string uriValue, LogSink logValue)
      : uri(std::move(uriValue)), log(std::move(logValue)) {}

  const std::string& Uri() const { return uri; }

  // A new connection, or nullptr while a pause lasts (unless now) or when connecting failed.
  Connection Connect(bool now = false) {
    if (!now) {
      std::lock_guard lock(mutex);
      if (Clock::now() < nextAttempt) return nullptr;
    }
    std::vector<const char*> keywords(std::begin(kDefaultKeywords), std::end(kDefaultKeywords));
    std::vector<const char*> values(std::begin(kDefaultValues), std::end(kDefaultValues));
    keywords.push_back("dbname");
    values.push_back(uri.c_str());
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    Connection connection(PQconnectdbParams(keywords.data(), values.data(), 1));
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
      Lost(connection ? PQerrorMessage(connection.get()) : "out of memory");
      return nullptr;
    }
    PQsetNoticeProcessor(connection.get(), IgnoreNotice, nullptr);
    return connection;
  }

  // A connection that works again ends the outage.
  void Reached() {
    std::lock_guard lock(mutex);
    reached = true;
    if (!down) return;
    down = false;
    retry = kFirstRetry;
    nextAttempt = {};
    if (log) log("score database reachable again");
  }

  void Lost(const char* reason) {
    std::lock_guard lock(mutex);
    if (!reached && log) {
      log("cannot reach the score database: " + FirstLine(reason));
    } else if (!down && log) {
      log("score database lost: " + FirstLine(reason) + "; retrying");
    }
    if (down) retry = std::min<Clock::duration>(retry * 2, kLongestRetry);
    down = true;
    nextAttempt = Clock::now() + retry;
  }

 private:
  const std::string uri;
  const LogSink log;
  std::mutex mutex;
  bool reached = false;  // once, so that a failure to start is not told as a loss
  bool down = false;
  Clock::duration retry = kFirstRetry;
  Clock::time_point nextAttempt;
};

// A prepared statement's name with its text parameters.
struct Statement {
  const char* name;
  std::vector<std::string> params;
};

// One connection with its prepared statements, used by one thread at a time.
class Session {
 public:
  explicit Session(Link& linkValue) : link(linkValue) {}

  // Connects and prepares when needed; false when the database cannot be used now.
  bool Ready(bool now = false) {
    if (connection) return true;
    Connection fresh = link.Connect(now);
    if (!fresh) return false;
    for (const Prepared& statement : kStatements) {
      const Result prepared(PQprepare(fresh.get(), statement.name, statement.sql, 0, nullptr));
      if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        link.Lost(PQerrorMessage(fresh.get()));
        return false;
      }
    }
    connection = std::move(fresh);
    link.Reached();
    return true;
  }

  // Runs a prepared statement with text parameters; nullptr on failure. A connection that
  // broke is dropped, to be made anew after the link's pause. The first statement of an
  // operation may be retried at once on a new connection, since a connection held idle while
  // the database restarted only shows it is broken when it is used.
  Result Run(const char* name, const std::vector<std::string>& params, bool first = false) {
    if (!Ready()) return nullptr;
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::string& param : params) values.push_back(param.c_str());
    for (int attempt = 0;; ++attempt) {
      Result result(PQexecPrepared(connection.get(), name, static_cast<int>(values.size()),
                                   values.data(), nullptr, nullptr, 0));
      const ExecStatusType status = PQresultStatus(result.get());
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        lastUsed = Clock::now();
        return result;
      }
      if (PQstatus(connection.get()) == CONNECTION_OK) return nullptr;
      const std::string reason = PQerrorMessage(connection.get());
      connection.reset();
      if (!first || attempt > 0) {
        link.Lost(reason.c_str());
        return nullptr;
      }
      if (!Ready(true)) return nullptr;  // connecting told the link why
    }
  }

  // Sends the statements in one go and reads their results after: one trip to the database
  // and back for all of them. A statement after one that failed is skipped by the database
  // and fails too (see Succeeded). nullopt when the connection broke.
  std::optional<std::vector<Result>> RunAll(const std::vector<Statement>& statements) {
    if (!Ready()) return std::nullopt;
    PGconn* raw = connection.get();
    bool sent = PQenterPipelineMode(raw) == 1;
    std::vector<std::vector<const char*>> values;
    for (const Statement& statement : statements) {
      std::vector<const char*>& these = values.emplace_back();
      for (const std::string& param : statement.params) these.push_back(param.c_str());
      sent = sent && PQsendQueryPrepared(raw, statement.name, static_cast<int>(these.size()),
                                         these.data(), nullptr, nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(raw) == 1;
    std::vector<Result> results;
    // Every result is read, the sync's included, whatever came before it.
    for (size_t i = 0; sent && i < statements.size(); ++i) {
      Result result(PQgetResult(raw));
      if (!result) {
        sent = false;
        break;
      }
      while (Result(PQgetResult(raw))) {}  // the null that ends each statement's results
      results.push_back(std::move(result));
    }
    if (sent) {
      const Result sync(PQgetResult(raw));
      sent = PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
    }
    if (!sent || PQexitPipelineMode(raw) != 1 || PQstatus(raw) != CONNECTION_OK) {
      link.Lost(PQerrorMessage(raw));
      connection.reset();
      return std::nullopt;
    }
    lastUsed = Clock::now();
    return results;
  }

  // True when the connection works: one idle for a while is tried first, with the retry of a
  // first statement, so that a transaction is never sent down a line that broke meanwhile.
  bool Awake() {
    if (connection && Clock::now() - lastUsed < kIdleCheck) return true;
    return Run("ping", {}, true) != nullptr;
  }

  PGconn* Raw() const { return connection.get(); }
  void Drop() { connection.reset(); }

 private:
  Link& link;
  Connection connection;
  Clock::time_point lastUsed;
};

bool Succeeded(const Result& result) {
  const ExecStatusType status = PQresultStatus(result.get());
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::optional<std::vector<ScoreEntry>> ReadTable(const PGresult* result) {
  std::vector<ScoreEntry> entries;
  for (int row = 0; row < PQntuples(result); ++row) {
    const std::optional<int64_t> score = ReadNumber(result, row, 0);
    if (!score) return std::nullopt;
    entries.push_back({static_cast<int32_t>(*score), PQgetvalue(result, row, 1)});
  }
  return entries;
}

class PostgresStore : public ScoreStore {
 public:
  PostgresStore(std::string uri, LogSink logValue)
      : log(logValue), link(std::move(uri), std::move(logValue)) {
    for (size_t i = 0; i < kSessions; ++i) sessions.push_back(std::make_unique<Pooled>(link));
    std::random_device seed;
    token = std::to_string(seed()) + std::to_string(seed());
  }
  ~PostgresStore() override { Watch(nullptr); }

  // Makes or updates the tables, under a lock that keeps servers starting together in turn.
  bool Migrate() {
    const Connection connection = link.Connect();
    if (!connection) return false;
    link.Reached();
    PGconn* raw = connection.get();
    const auto run = [raw](const char* sql) {
      const Result result(PQexec(raw, sql));
      const ExecStatusType status = PQresultStatus(result.get());
      return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    };
    if (!run("BEGIN") || !run("SELECT pg_advisory_xact_lock(7256073281)") ||
        !run("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)")) {
      return Fail(raw);
    }
    const Result version(PQexec(raw, "SELECT coalesce(max(version), 0) FROM schema_version"));
    if (PQresultStatus(version.get()) != PGRES_TUPLES_OK || PQntuples(version.get()) != 1) {
      return Fail(raw);
    }
    const int64_t found = ReadNumber(version.get(), 0, 0).value_or(-1);
    if (found < 0 || found > kSchemaVersion) {
      if (log) log("the score database holds tables of version " + std::to_string(found) +
                   ", newer than this server's " + std::to_string(kSchemaVersion));
      run("ROLLBACK");
      return false;
    }
    for (auto step = static_cast<size_t>(found); step < kMigrations.size(); ++step) {
      for (const char* sql : kMigrations[step]) {
        if (!run(sql)) return Fail(raw);
      }
    }
    if (found < kSchemaVersion) {
      const std::string set = "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" +
                              std::to_string(kSchemaVersion) + ")";
      if (!run(set.c_str())) return Fail(raw);
    }
    if (!run("COMMIT")) return Fail(raw);
    // Fresh statistics let the planner see that the best ten come straight off the index.
    run("ANALYZE submissions");
    return true;
  }

  std::optional<GameTables> SubmitAll(const std::vector<Submission>& submissions) override {
    Lease session(*this);
    std::vector<std::string_view> games;
    std::vector<std::string_view> names;
    std::vector<int32_t> scores;
    std::vector<int64_t> times;
    GameTables tables;
    for (const Submission& submission : submissions) {
      games.push_back(submission.game);
      names.push_back(submission.name);
      scores.push_back(submission.score);
      times.push_back(submission.submittedAt);
      tables.emplace(submission.game, std::vector<ScoreEntry>{});
    }
    if (!session->Awake()) return std::nullopt;
    // One trip for the transaction, and its notices in one of their own after it.
    std::vector<Statement> statements = {
        {"begin", {}},
        {"insert", {ArrayLiteral(games), ArrayLiteral(names), NumberArray(scores),
                    NumberArray(times)}}};
    for (const auto& [game, table] : tables) statements.push_back({"best", {game}});
    statements.push_back({"commit", {}});
    // Kept: a notice that fails after it only leaves the other servers to learn of the change
    // from the next one, or from reading everything anew once their own line is back.
    for (const auto& [game, table] : tables) {
      statements.push_back({"notify", {kChannel, token + " " + game}});
    }
    const std::optional<std::vector<Result>> results = session->RunAll(statements);
    // Everything up to the commit must have succeeded; the notices need not.
    const size_t commit = 2 + tables.size();
    bool kept = results.has_value();
    for (size_t i = 0; kept && i <= commit; ++i) kept = Succeeded((*results)[i]);
    size_t next = 2;
    for (auto& [game, table] : tables) {
      if (!kept) break;
      std::optional<std::vector<ScoreEntry>> read = ReadTable((*results)[next++].get());
      kept = read.has_value();
      if (kept) table = std::move(*read);
    }
    if (kept) return tables;
    // A transaction a failure left open is ended; where there is none this only draws a
    // warning.
    if (results) session->Run("rollback", {});
    return std::nullopt;
  }

  std::optional<std::vector<ScoreEntry>> Best(std::string_view game) override {
    Lease session(*this);
    const Result best = session->Run("best", {std::string(game)}, true);
    if (!best) return std::nullopt;
    return ReadTable(best.get());
  }

  int64_t Count(std::string_view game) override {
    Lease session(*this);
    const Result count = session->Run("count", {std::string(game)}, true);
    if (!count || PQntuples(count.get()) != 1) return -1;
    return ReadNumber(count.get(), 0, 0).value_or(-1);
  }

  bool Answers() override {
    Lease session(*this);
    return session->Run("ping", {}, true) != nullptr;
  }

  std::unique_ptr<Allowances> OpenAllowances(int perMinute) override;

  // PostgreSQL writes the log of several committing transactions to disk in one go.
  int Writers() const override { return kWriters; }

  void Watch(ChangeWatcher* watcher) override {
    if (listener.joinable()) {
      stopListening = true;
      listener.join();
    }
    stopListening = false;
    if (watcher != nullptr) listener = std::thread([this, watcher] { Listen(*watcher); });
  }

  // The allowances' statements run on the pool like any other.
  std::optional<std::vector<int>> TakeAllowances(const AllowanceWants& wants, int perMinute) {
    Lease session(*this);
    const Clock::time_point now = Clock::now();
    bool forget = false;
    {
      std::lock_guard lock(poolMutex);
      forget = now - lastForget >= kForgetEvery;
      if (forget) lastForget = now;
    }
    // An address idle for a minute has its whole allowance back, the same as one never seen.
    if (forget) session->Run("forget", {}, true);
    std::vector<std::string_view> addresses;
    std::vector<int> counts;
    for (const auto& [address, count] : wants) {
      addresses.push_back(address);
      counts.push_back(count);
    }
    // Taken twice at worst, when the line broke after the database took it: a lost allowance
    // costs a player a moment, never a score.
    const Result taken = session->Run(
        "take", {ArrayLiteral(addresses), NumberArray(counts), std::to_string(perMinute)}, !forget);
    if (!taken || PQntuples(taken.get()) != static_cast<int>(wants.size())) return std::nullopt;
    // The rows come back in no set order; the wants are sorted by address.
    std::map<std::string, int, std::less<>> byAddress;
    for (int row = 0; row < PQntuples(taken.get()); ++row) {
      const std::optional<int64_t> got = ReadNumber(taken.get(), row, 1);
      if (!got) return std::nullopt;
      byAddress[PQgetvalue(taken.get(), row, 0)] = static_cast<int>(*got);
    }
    std::vector<int> granted;
    for (const auto& [address, count] : wants) {
      const auto found = byAddress.find(address);
      if (found == byAddress.end()) return std::nullopt;
      granted.push_back(found->second);
    }
    return granted;
  }

 private:
  struct Pooled {
    explicit Pooled(Link& link) : session(link) {}
    Session session;
    bool busy = false;
  };

  // A session of the pool held for one operation.
  class Lease {
   public:
    explicit Lease(PostgresStore& storeValue) : store(storeValue) {
      std::unique_lock lock(store.poolMutex);
      store.poolFree.wait(lock, [&] {
        for (const auto& pooled : store.sessions) {
          if (!pooled->busy) {
            held = pooled.get();
            return true;
          }
        }
        return false;
      });
      held->busy = true;
    }
    ~Lease() {
      {
        std::lock_guard lock(store.poolMutex);
        held->busy = false;
      }
      store.poolFree.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Session* operator->() const { return &held->session; }

   private:
    PostgresStore& store;
    Pooled* held = nullptr;
  };

  bool Fail(PGconn* raw) {
    if (log) log("cannot make the score tables: " + FirstLine(PQerrorMessage(raw)));
    return false;
  }

  // Hears every server's notices on a connection of its own, and says when it cannot, so the
  // watcher never trusts what it read while a change could have gone unheard.
  void Listen(ChangeWatcher& watcher) {
    Session session(link);
    bool heard = false;
    const auto unheard = [&] {
      if (heard) watcher.Watching(false);
      heard = false;
      session.Drop();
    };
    while (!stopListening) {
      if (!session.Raw()) {
        if (!session.Ready() || !Exec(session.Raw(), "LISTEN zintaro_scores")) {
          unheard();
          std::this_thread::sleep_for(std::chrono::milliseconds(kListenPollMs));
          continue;
        }
        heard = true;
        watcher.Watching(true);
      }
      pollfd ready{PQsocket(session.Raw()), POLLIN, 0};
      if (poll(&ready, 1, kListenPollMs) < 0) continue;
      if (PQconsumeInput(session.Raw()) == 0) {
        link.Lost(PQerrorMessage(session.Raw()));
        unheard();
        continue;
      }
      while (PGnotify* notice = PQnotifies(session.Raw())) {
        const std::string_view payload = notice->extra;
        const size_t space = payload.find(' ');
        if (space != std::string_view::npos && payload.substr(0, space) != token) {
          watcher.Changed(std::string(payload.substr(space + 1)));
        }
        PQfreemem(notice);
      }
    }
    unheard();
  }

  static bool Exec(PGconn* raw, const char* sql) {
    const Result result(PQexec(raw, sql));
    return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
  }

  const LogSink log;
  Link link;
  std::string token;  // tells this server's own notices from the others'
  std::mutex poolMutex;
  std::condition_variable poolFree;
  std::vector<std::unique_ptr<Pooled>> sessions;
  Clock::time_point lastForget;  // guarded by poolMutex
  std::thread listener;
  std::atomic<bool> stopListening{false};
};

class PostgresAllowances : public Allowances {
 public:
  PostgresAllowances(PostgresStore& storeValue, int perMinuteValue)
      : store(storeValue), perMinute(perMinuteValue) {}
  std::optional<std::vector<int>> Take(const AllowanceWants& wants) override {
    return store.TakeAllowances(wants, perMinute);
  }

 private:
  PostgresStore& store;
  const int perMinute;
};

std::unique_ptr<Allowances> PostgresStore::OpenAllowances(int perMinute) {
  return std::make_unique<PostgresAllowances>(*this, std::max(1, perMinute));
}

}  // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& uri, LogSink log) {
  auto store = std::make_unique<PostgresStore>(uri, log);
  if (!store->Migrate()) {
    if (log) log("cannot open the PostgreSQL score database");
    return nullptr;
  }
  return store;
}

}  // namespace zintaro::server
