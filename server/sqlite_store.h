// The score store in one SQLite file, for a server that is the file's only writer.
#pragma once

#include <memory>
#include <string>

#include "score_store.h"

namespace zintaro::server {

// Opens or creates the file; nullptr when it cannot be opened as a score database.
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, LogSink log);

}  // namespace zintaro::server
