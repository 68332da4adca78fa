// The command line of zintaro-scored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "trusted_proxies.h"

namespace zintaro::server {

// Event loops when none are asked for: one a core, but no more than the connections of one
// machine's clients keep busy.
int DefaultThreads();

struct ServerOptions {
  std::string database;
  std::string host = "127.0.0.1";  // nothing is exposed unless asked for
  int port = 8080;                 // 0 lets the system pick one, named in the first log line
  std::vector<std::string> games;  // "Zintaro" when none is given
  int ratePerMinute = 30;
  size_t maxConnections = 16384;
  size_t maxPerAddress = 64;
  int threads = DefaultThreads();  // event loops; one a core, up to a few
  TrustedProxies trustedProxies;  // none: X-Forwarded-For is never read
  std::string webFolder;  // --web: the game's web build, served beside the script
  bool help = false;
  bool version = false;
};

// The arguments after the program's name; nullopt with a message in error when they are wrong.
std::optional<ServerOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);

std::string Usage();

}  // namespace zintaro::server
