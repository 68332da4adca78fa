// Whole numbers read from text typed by a person: decimal digits and nothing else.
#pragma once

#include <cstdint>
#include <string_view>

namespace zintaro {

// True, with the number in `value`, when `text` is one or more decimal digits (no sign, no
// blanks) naming a number no larger than `largest`; otherwise `value` is left alone.
bool ParseWholeNumber(std::string_view text, uint64_t largest, uint64_t& value);

}  // namespace zintaro
