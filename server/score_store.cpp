// Choosing the score store a database name asks for.
#include "score_store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

namespace zintaro::server {

// Sends a database name to the store that fits it, and lets a single submission go through the
// batch path. Open asks IsPostgresUri, a case-sensitive test of two prefixes, and takes other text
// as a file path. Submit wraps its arguments in a batch of one for SubmitAll and picks that game's
// table from the result, or nullopt when the batch failed.
bool ScoreStore::IsPostgresUri(std::string_view database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<ScoreStore> ScoreStore::Open(const std::string& database, LogSink log) {
  if (IsPostgresUri(database)) return OpenPostgresStore(database, std::move(log));
  return OpenSqliteStore(database, std::move(log));
}

std::optional<std::vector<ScoreEntry>> ScoreStore::Submit(std::string_view game,
                                                          std::string_view name, int32_t score,
                                                          int64_t submittedAt) {
  const std::optional<GameTables> tables =
      SubmitAll({Submission{std::string(game), std::string(name), score, submittedAt}});
  if (!tables) return std::nullopt;
  const auto table = tables->find(game);
  if (table == tables->end()) return std::nullopt;
  return table->second;
}

}  // namespace zintaro::server
