// The URLs of the score server's requests, built alike by every HTTP client.
#include "platform/common/server_url.h"

#include <algorithm>

namespace zintaro::platform {
namespace {

bool IsPlainHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '-' || c == ':';
  });
}

}  // namespace

bool ServerBaseUrl(std::string_view scheme, std::string_view host, uint16_t port,
                   std::string& base) {
  if (port == 0 || !IsPlainHost(host)) return false;
  // An address with colons is an IPv6 literal and goes in brackets.
  const bool v6 = host.find(':') != std::string_view::npos;
  base = std::string(scheme) + "://";
  base += v6 ? "[" : "";
  base += host;
  base += v6 ? "]" : "";
  base += ":" + std::to_string(port);
  return true;
}

std::string RequestUrl(const std::string& base, std::string_view objectName) {
  std::string url = base;
  if (objectName.empty() || objectName.front() != '/') url += '/';
  url += objectName;
  return url;
}

}  // namespace zintaro::platform
