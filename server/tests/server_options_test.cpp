// zintaro-scored's command line.
#include "server_options.h"

#include <gtest/gtest.h>

namespace zintaro::server {
namespace {

// Checks ParseOptions on command lines given as lists of strings. A good line yields the settings,
// with defaults for what it leaves out; a bad one yields nothing and puts a message into the error
// string. Only the database has to be named.
TEST(ParseOptions, ReadsAFullCommandLineAndKeepsSafeDefaults) {
  std::string error;
  const auto defaults = ParseOptions({"--db", "s.db"}, error);
  ASSERT_TRUE(defaults) << error;
  EXPECT_EQ(defaults->host, "127.0.0.1");
  EXPECT_EQ(defaults->port, 8080);
  EXPECT_EQ(defaults->games, std::vector<std::string>{"Zintaro"});
  EXPECT_EQ(defaults->ratePerMinute, 30);
  // The default number of threads is checked as a range, not as one fixed value.
  EXPECT_GE(defaults->threads, 1);
  EXPECT_LE(defaults->threads, 16);

  const auto full = ParseOptions({"--listen", "[::1]:0", "--db", "/var/lib/s.db", "--game", "A",
                                  "--game", "B-2", "--rate", "120", "--max-connections", "50",
                                  "--max-per-address", "4", "--trust-proxy", "10.0.0.0/8",
                                  "--trust-proxy", "::1", "--threads", "3"},
                                 error);
  ASSERT_TRUE(full) << error;
  EXPECT_EQ(full->database, "/var/lib/s.db");
  // The brackets only separate the address from the port and are not part of the host.
  EXPECT_EQ(full->host, "::1");
  EXPECT_EQ(full->port, 0);
  // Naming games replaces the default list, so Zintaro is no longer in it, and repeating the
  // option adds to the new list.
  EXPECT_EQ(full->games, (std::vector<std::string>{"A", "B-2"}));
  EXPECT_EQ(full->ratePerMinute, 120);
  EXPECT_EQ(full->maxConnections, 50u);
  EXPECT_EQ(full->maxPerAddress, 4u);
  EXPECT_EQ(full->threads, 3);
  EXPECT_FALSE(full->trustedProxies.Empty());
  EXPECT_TRUE(defaults->trustedProxies.Empty()) << "no proxy is trusted unless named";
}

TEST(ParseOptions, RefusesWrongCommandLines) {
  // The first three cases fail for want of a database; the others name one, so the rest of the
  // line must be what is refused. Several lie just past a limit: port 65536, 65 threads, and a
  // prefix of 33 bits for a 32-bit address. In "::1:80" nothing tells the port from the address,
  // which is why IPv6 needs brackets.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--listen", "0.0.0.0:80"},
      {"--db"},
      {"--db", "s.db", "--port", "80"},
      {"--db", "s.db", "--listen", "8080"},
      {"--db", "s.db", "--listen", "host:65536"},
      {"--db", "s.db", "--listen", "::1:80"},
      {"--db", "s.db", "--listen", "host:"},
      {"--db", "s.db", "--rate", "0"},
      {"--db", "s.db", "--rate", "ten"},
      {"--db", "s.db", "--max-connections", "-1"},
      {"--db", "s.db", "--max-connections", "2000000"},
      {"--db", "s.db", "--max-per-address", "0"},
      {"--db", "s.db", "--threads", "0"},
      {"--db", "s.db", "--threads", "65"},
      {"--db", "s.db", "--game", "two words"},
      {"--db", "s.db", "--game", "a&b=c"},
      {"--db", "s.db", "--trust-proxy", "10.0.0.0/33"},
      {"--db", "s.db", "--trust-proxy", "proxy.example"},
      {"--db", "s.db", "--trust-proxy", "10.0.0.0/"},
  };
  for (const auto& args : cases) {
    // A fresh string for each case keeps an earlier message from passing for this one's.
    std::string error;
    EXPECT_FALSE(ParseOptions(args, error)) << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace zintaro::server
