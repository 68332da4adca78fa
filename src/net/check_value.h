// The check value sent beside a submitted score, shared by the game and the score server.
#pragma once

#include <cstdint>

namespace zintaro {

// score × multiplier + addend, wrapping around in 32 bits as the phone's signed arithmetic did.
inline int32_t SubmissionCheckValue(int32_t score, int32_t multiplier, int32_t addend) {
  const uint32_t wrapped = static_cast<uint32_t>(score) * static_cast<uint32_t>(multiplier) +
                           static_cast<uint32_t>(addend);
  return static_cast<int32_t>(wrapped);
}

}  // namespace zintaro
