// Which address a request speaks for when trusted proxies forward it.
#include "trusted_proxies.h"

#include <gtest/gtest.h>

namespace zintaro::server {
namespace {

// Builds trust lists through Add and checks the address ClientOf settles on, so parsing, matching
// and the walk back through the hops are tested together by way of the public methods. The first
// test runs a table of peers and headers against one fixed list; the second feeds Add well-formed
// and malformed text, then asks an empty list.
TEST(TrustedProxies, ReadsForwardedForOnlyAsFarAsTrustedHopsVouch) {
  TrustedProxies proxies;
  ASSERT_TRUE(proxies.Add("10.0.0.0/8"));
  ASSERT_TRUE(proxies.Add("192.168.1.7"));
  ASSERT_TRUE(proxies.Add("fd00::/8"));
  struct Case {
    const char* what;
    std::string peer;
    std::vector<std::string_view> forwardedFor;
    std::string client;
  };
  const Case cases[] = {
      {"no proxy in between", "203.0.113.5", {}, "203.0.113.5"},
      {"an untrusted peer's header is ignored", "203.0.113.5", {"198.51.100.1"}, "203.0.113.5"},
      {"one trusted proxy", "10.1.2.3", {"198.51.100.1"}, "198.51.100.1"},
      {"what the client wrote itself is passed over", "10.1.2.3",
       {"1.1.1.1, 198.51.100.1"}, "198.51.100.1"},
      {"a chain of trusted proxies", "10.1.2.3", {"198.51.100.1, 192.168.1.7, 10.9.9.9"},
       "198.51.100.1"},
      {"several headers read as one list", "10.1.2.3", {"1.1.1.1, 198.51.100.1", "10.0.0.2"},
       "198.51.100.1"},
      {"a proxy of the same address but another network", "192.168.1.8", {"198.51.100.1"},
       "192.168.1.8"},
      {"trusted all the way back", "10.1.2.3", {"10.0.0.9"}, "10.0.0.9"},
      {"a trusted peer without the header", "10.1.2.3", {}, "10.1.2.3"},
      {"an empty header", "10.1.2.3", {""}, "10.1.2.3"},
      {"a hop that is no address stops at the one that passed it", "10.1.2.3",
       {"198.51.100.1, junk"}, "10.1.2.3"},
      {"IPv6 hops", "fd00::1", {"2001:db8::7"}, "2001:db8::7"},
      {"spaces and tabs round hops", "10.1.2.3", {" \t198.51.100.1 \t"}, "198.51.100.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(proxies.ClientOf(c.peer, c.forwardedFor), c.client) << c.what;
  }
}

TEST(TrustedProxies, TakesNetworksAndAddressesOnly) {
  TrustedProxies proxies;
  EXPECT_TRUE(proxies.Empty());
  for (const char* good :
       {"127.0.0.1", "0.0.0.0/0", "10.0.0.0/8", "::1", "2001:db8::/32", "::/0"}) {
    EXPECT_TRUE(proxies.Add(good)) << good;
  }
  // Each entry breaks one rule: no address before the slash, a prefix outside 0 to 32 or 0 to 128,
  // or characters left over around the number or address.
  for (const char* bad : {"", "/8", "10.0.0.0/33", "::/129", "10.0.0.0/-1", "10.0.0.0/8x", "proxy",
                          "10.0.0.0/ 8", "1.2.3.4:80"}) {
    EXPECT_FALSE(proxies.Add(bad)) << bad;
  }
  TrustedProxies none;
  EXPECT_EQ(none.ClientOf("10.1.2.3", {"198.51.100.1"}), "10.1.2.3") << "nothing trusted";
}

}  // namespace
}  // namespace zintaro::server
