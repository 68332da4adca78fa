// Pictures of the menu screens and the intro at rest, drawn from the built content.
//
// They show the art as it stands once everything has slid in, beside the screens themselves.
#pragma once

#include <string>

namespace zintaro::tools {

// Reads Game_Sprite/ and Game_Animation/ under gameDir and writes one PNG per screen into
// outDir (scaled up by scale). False, with a message on stderr, when something is missing.
bool WriteMockups(const std::string& gameDir, const std::string& outDir, int32_t scale);

}  // namespace zintaro::tools
