// Reading zintaro-scored's command line.
#include "server_options.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <thread>

#include "score_service.h"

namespace zintaro::server {

namespace {

// Turns the command line into a ServerOptions or an error message. ParseOptions walks the
// arguments from left to right, hands numbers to ParseNumber with the range the option allows and
// the listening address to ParseListen, and writes what passes over the struct's defaults. The
// database has no usable default, so it is checked after the walk, when the default game is filled
// in too. DefaultThreads supplies the number of event loops when --threads is absent.
constexpr const char* kDefaultGame = "Zintaro";
constexpr long kMaxConnections = 1000000;
constexpr unsigned kMostDefaultThreads = 16;
constexpr long kMostThreads = 64;

// Takes a number when it fills the whole text and lies within low and high, both included. 80x, an
// empty text, a leading plus sign and a number too big for long give nullopt; -5 parses, then
// fails a range that starts at 0 or 1.
std::optional<long> ParseNumber(const std::string& text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// ADDR:PORT, with an IPv6 address in brackets: [::1]:8080.
bool ParseListen(const std::string& text, ServerOptions& options) {
  // The last colon divides host from port: [::1]:8080 splits into [::1] and 8080. :8080 has no
  // host and is refused, which also keeps host.front() below off an empty string.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    // Three characters are the least that leave something between the brackets.
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    // Without brackets ::1:8080 could be a whole address as well as an address and a port, so it
    // is refused.
    return false;
  }
  const std::optional<long> port = ParseNumber(text.substr(colon + 1), 0, 65535);
  if (!port) return false;
  // Written after the port has passed, so a refused text leaves the options as they were.
  options.host = host;
  options.port = static_cast<int>(*port);
  return true;
}

}  // namespace

// One a core the server may run on: a server given some of the machine's cores (a container,
// taskset, a service's CPU affinity) runs as many loops as it has cores, not one for each core
// of the machine.
int DefaultThreads() {
  // This may be 0 when the count is unknown; the clamp at the end raises that to one.
  unsigned cores = std::thread::hardware_concurrency();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // If this call fails, the count from hardware_concurrency stands.
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    cores = static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  // With 64 cores the default is 16 loops, though --threads can ask for up to 64.
  return static_cast<int>(std::clamp(cores, 1u, kMostDefaultThreads));
}

std::optional<ServerOptions> ParseOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  ServerOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      // Returns before the check for --db, so --help works alone; an error in an earlier argument
      // still comes first.
      options.help = true;
      return options;
    }
    if (flag == "--version") {
      options.version = true;
      return options;
    }
    // Names are checked before values, so an unknown last option is reported as unknown, not as
    // lacking a value. A new option has to be added both here and in the chain below, whose last
    // branch takes whatever is left as one of the two connection limits.
    if (flag != "--db" && flag != "--listen" && flag != "--game" && flag != "--rate" &&
        flag != "--max-connections" && flag != "--max-per-address" &&
        flag != "--trust-proxy" && flag != "--web" && flag != "--threads") {
      error = "unknown option " + flag;
      return std::nullopt;
    }
    if (i + 1 == args.size()) {
      error = flag + " needs a value";
      return std::nullopt;
    }
    // The value is taken whatever it looks like: --db --help names a database called --help. Where
    // an option holds one value, the last one given stands.
    const std::string& value = args[++i];
    if (flag == "--db") {
      options.database = value;
    } else if (flag == "--listen") {
      if (!ParseListen(value, options)) {
        error = "--listen takes ADDR:PORT, not " + value;
        return std::nullopt;
      }
    } else if (flag == "--web") {
      options.webFolder = value;
    } else if (flag == "--game") {
      if (!IsValidGameIdentifier(value)) {
        error = "--game takes 1 to 64 letters, digits, '_' or '-', not " + value;
        return std::nullopt;
      }
      options.games.push_back(value);
    } else if (flag == "--rate") {
      const std::optional<long> rate = ParseNumber(value, 1, 1000000);
      if (!rate) {
        error = "--rate takes a number of submissions a minute from 1 to 1000000";
        return std::nullopt;
      }
      options.ratePerMinute = static_cast<int>(*rate);
    } else if (flag == "--threads") {
      const std::optional<long> threads = ParseNumber(value, 1, kMostThreads);
      if (!threads) {
        error = "--threads takes a number of event loops from 1 to " + std::to_string(kMostThreads);
        return std::nullopt;
      }
      options.threads = static_cast<int>(*threads);
    } else if (flag == "--trust-proxy") {
      if (!options.trustedProxies.Add(value)) {
        error = "--trust-proxy takes an address or a network such as 10.0.0.0/8, not " + value;
        return std::nullopt;
      }
    } else {
      // A held connection costs a descriptor and a little memory, no thread.
      const std::optional<long> count = ParseNumber(value, 1, kMaxConnections);
      if (!count) {
        error = flag + " takes a number from 1 to " + std::to_string(kMaxConnections);
        return std::nullopt;
      }
      (flag == "--max-connections" ? options.maxConnections : options.maxPerAddress) =
          static_cast<size_t>(*count);
    }
  }
  if (options.database.empty()) {
    error = "--db FILE or --db postgresql://... is needed";
    return std::nullopt;
  }
  // Naming a game replaces the default: with --game Other alone, Zintaro is not in the list.
  if (options.games.empty()) options.games.push_back(kDefaultGame);
  return options;
}

std::string Usage() {
  // Defaults and limits are spelled out in this text, so a change to the constants or to
  // ServerOptions has to be made here as well.
  return "usage: zintaro-scored --db FILE|URI [--listen ADDR:PORT] [--game ID]... [--rate N]\n"
         "                      [--max-connections N] [--max-per-address N]\n"
         "                      [--threads N] [--trust-proxy CIDR]... [--web DIR]\n"
         "  --db FILE              the SQLite file of the score tables (created when missing)\n"
         "  --db postgresql://...  a PostgreSQL database (a libpq URI) that several servers share\n"
         "  --listen ADDR:PORT     where to take requests (default 127.0.0.1:8080; port 0 picks one)\n"
         "  --game ID              a game whose table is kept; repeat for more (default Zintaro)\n"
         "  --rate N               submissions a minute taken from one address (default 30)\n"
         "  --max-connections N    connections held at once; more are answered busy (default 16384)\n"
         "  --max-per-address N    connections held at once from one address (default 64)\n"
         "  --threads N            event loops that share the connections (default one a core,\n"
         "                         at most 16; 1 answers every connection on one thread)\n"
         "  --trust-proxy CIDR     a reverse proxy whose X-Forwarded-For names the client;\n"
         "                         repeat for more (default none: the header is ignored)\n"
         "  --web DIR              also serve the files of DIR (the game's web build, build-web)\n"
         "  --version              print the version\n";
}

}  // namespace zintaro::server
