// The score store in a PostgreSQL database, shared by any number of servers.
#pragma once

#include <memory>
#include <string>

#include "score_store.h"

namespace zintaro::server {

// Connects with a libpq connection URI and makes or updates the tables; nullptr when the
// database cannot be reached or holds tables of a later server.
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& uri, LogSink log);

}  // namespace zintaro::server
