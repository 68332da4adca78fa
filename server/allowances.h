// The submissions each client address may still make: the rate limit's one interface.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zintaro::server {

// Addresses, each once and in ascending order, with how many submissions each asks for now.
using AllowanceWants = std::vector<std::pair<std::string, int>>;

class Allowances {
 public:
  virtual ~Allowances() = default;
  // How many of each address's wants were granted, in the same order; nullopt when the record
  // of allowances cannot be reached, and then nothing was taken.
  virtual std::optional<std::vector<int>> Take(const AllowanceWants& wants) = 0;
};

}  // namespace zintaro::server
