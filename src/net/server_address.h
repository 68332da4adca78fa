// The score server's address as the settings give it: "host", "host:port" or "[v6]:port".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zintaro {

struct ServerAddress {
  std::string host;
  uint16_t port = 80;
};

// Splits `text` into host and port (80 when none is named). False for an empty host or a port
// that is not a number from 1 to 65535; the host's characters are checked where it is used.
bool ParseServerAddress(std::string_view text, ServerAddress& address);

}  // namespace zintaro
