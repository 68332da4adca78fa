// Splitting the score server's setting into host and port.
#include "net/server_address.h"

#include "support/whole_number.h"

namespace zintaro {
namespace {

// Five digits at most, the way a port is written.
bool ParsePort(std::string_view text, uint16_t& port) {
  uint64_t value = 0;
  if (text.size() > 5 || !ParseWholeNumber(text, 65535, value) || value == 0) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool ParseServerAddress(std::string_view text, ServerAddress& address) {
  std::string_view host = text;
  uint16_t port = 80;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), port))) return false;
  } else if (const size_t colon = text.find(':');
             colon != std::string_view::npos &&
             text.find(':', colon + 1) == std::string_view::npos) {
    host = text.substr(0, colon);
    if (!ParsePort(text.substr(colon + 1), port)) return false;
  }
  // More than one colon without brackets is a bare IPv6 address on the default port.
  if (host.empty()) return false;
  address.host = std::string(host);
  address.port = port;
  return true;
}

}  // namespace zintaro
