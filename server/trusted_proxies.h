// The reverse proxies whose word on the client's address is taken: X-Forwarded-For is read
// only from them, and only as far back as they vouch for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zintaro::server {

class TrustedProxies {
 public:
  // Adds a network, "10.0.0.0/8", "2001:db8::/32", or one address alone; false when the text
  // is none of these.
  bool Add(std::string_view cidr);

  bool Empty() const { return networks.empty(); }

  // The address of the client a request from peer came from. When peer is trusted, the
  // forwarded-for values (every such header in order, each a comma-separated list of hops,
  // the nearest last) are walked from the nearest hop back while the hops are trusted; the
  // first hop that is not is the client. A hop that is no address ends the walk at the one
  // that passed it on. From any other peer the header is ignored.
  std::string ClientOf(const std::string& peer,
                       const std::vector<std::string_view>& forwardedFor) const;

 private:
  // An address as 16 bytes, an IPv4 one in its IPv4-mapped IPv6 form.
  using Address = std::array<uint8_t, 16>;
  struct Network {
    Address base{};
    int prefix = 0;  // of the 128 bits
  };

  static std::optional<Address> Parse(std::string_view text);
  static std::string Text(const Address& address);
  bool Trusts(const Address& address) const;

  std::vector<Network> networks;
};

}  // namespace zintaro::server
