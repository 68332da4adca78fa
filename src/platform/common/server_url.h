// The URLs of the score server's requests, built alike by every HTTP client.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zintaro::platform {

// "scheme://host:port", an IPv6 address in brackets. False, with `base` untouched, for port 0 or
// a host that is not a plain name or address: the host becomes part of every request's URL.
bool ServerBaseUrl(std::string_view scheme, std::string_view host, uint16_t port,
                   std::string& base);
// The base followed by the object name, "/" added in front of it when missing.
std::string RequestUrl(const std::string& base, std::string_view objectName);

}  // namespace zintaro::platform
