// Reading the client's address through trusted reverse proxies.
#include "trusted_proxies.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace zintaro::server {

namespace {

// Turns textual addresses into 16-byte values, so that one prefix comparison serves both IPv4 and
// IPv6. Add parses the trusted networks into that form, and ClientOf parses the peer and each hop
// it reaches, asks Trusts about them and writes the answer back through Text. Networks should be
// added before requests are served, since nothing here locks the list.
constexpr size_t kMaxAddressText = 64;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

constexpr std::array<uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

}  // namespace

std::optional<TrustedProxies::Address> TrustedProxies::Parse(std::string_view text) {
  if (text.empty() || text.size() >= kMaxAddressText) return std::nullopt;
  const std::string terminated(text);
  Address address{};
  in_addr v4{};
  if (inet_pton(AF_INET, terminated.c_str(), &v4) == 1) {
    std::memcpy(address.data(), kMappedPrefix.data(), kMappedPrefix.size());
    std::memcpy(address.data() + 12, &v4, 4);
    return address;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, terminated.c_str(), &v6) == 1) {
    std::memcpy(address.data(), &v6, 16);
    return address;
  }
  return std::nullopt;
}

std::string TrustedProxies::Text(const Address& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (std::memcmp(address.data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0) {
    inet_ntop(AF_INET, address.data() + 12, text, sizeof text);
  } else {
    inet_ntop(AF_INET6, address.data(), text, sizeof text);
  }
  return text;
}

bool TrustedProxies::Add(std::string_view cidr) {
  const size_t slash = cidr.find('/');
  const std::optional<Address> base = Parse(cidr.substr(0, slash));
  if (!base) return false;
  const bool v4 = std::memcmp(base->data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0 &&
                  cidr.substr(0, slash).find(':') == std::string_view::npos;
  const int longest = v4 ? 32 : 128;
  int prefix = longest;
  if (slash != std::string_view::npos) {
    const std::string_view digits = cidr.substr(slash + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        prefix < 0 || prefix > longest) {
      return false;
    }
  }
  networks.push_back({*base, prefix + (v4 ? 96 : 0)});
  return true;
}

bool TrustedProxies::Trusts(const Address& address) const {
  for (const Network& network : networks) {
    const size_t whole = static_cast<size_t>(network.prefix / 8);
    const int rest = network.prefix % 8;
    if (std::memcmp(address.data(), network.base.data(), whole) != 0) continue;
    const auto mask = static_cast<uint8_t>(0xFF00 >> rest);
    // Testing rest first also keeps a full 128-bit prefix from reading byte 16, past the end.
    if (rest == 0 || (address[whole] & mask) == (network.base[whole] & mask)) return true;
  }
  return false;
}

std::string TrustedProxies::ClientOf(const std::string& peer,
                                     const std::vector<std::string_view>& forwardedFor) const {
  if (forwardedFor.empty()) {
    // Then the client is the peer, written as every address here is, whoever is trusted. The
    // requests of a connection come from one peer: each thread keeps the last one written.
    thread_local std::string lastPeer;
    thread_local std::string lastClient;
    // The cached text depends on the peer alone, not on the networks, so objects sharing a thread
    // can share it.
    if (peer != lastPeer || lastPeer.empty()) {
      const std::optional<Address> address = Parse(peer);
      lastClient = address ? Text(*address) : peer;
      lastPeer = peer;
    }
    return lastClient;
  }
  std::optional<Address> hop = Parse(peer);
  if (!hop) return peer;
  if (!Trusts(*hop)) return Text(*hop);
  for (auto header = forwardedFor.rbegin(); header != forwardedFor.rend(); ++header) {
    std::string_view list = *header;
    while (!list.empty()) {
      const size_t comma = list.rfind(',');
      const bool last = comma == std::string_view::npos;
      const std::string_view item = Trim(last ? list : list.substr(comma + 1));
      list = last ? std::string_view() : list.substr(0, comma);
      const std::optional<Address> previous = Parse(item);
      if (!previous) return Text(*hop);
      hop = previous;
      if (!Trusts(*hop)) return Text(*hop);
    }
  }
  // Trusted all the way back: the farthest hop named is the client.
  return Text(*hop);
}

}  // namespace zintaro::server
