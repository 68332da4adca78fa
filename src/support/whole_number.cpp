// Whole numbers read from text typed by a person.
#include "support/whole_number.h"

#include <charconv>
#include <system_error>

namespace zintaro {

bool ParseWholeNumber(std::string_view text, uint64_t largest, uint64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  uint64_t parsed = 0;
  // An unsigned conversion takes no sign, so "-1" and "+1" fail here too.
  const auto [stop, failure] = std::from_chars(text.data(), end, parsed);
  if (failure != std::errc() || stop != end || parsed > largest) return false;
  value = parsed;
  return true;
}

}  // namespace zintaro
