// Pictures of the menu screens and the intro as they stand once everything has slid in, drawn
// from the built content, for checking the art before (or beside) the screens themselves.
#pragma once

#include <string>

namespace zintaro::tools {

// Reads Game_Sprite/ and Game_Animation/ under gameDir and writes one PNG per screen into
// outDir (scaled up by scale). False, with a message on stderr, when something is missing.
bool WriteMockups(const std::string& gameDir, const std::string& outDir, int32_t scale);

}  // namespace zintaro::tools
