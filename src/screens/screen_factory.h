// Makes the screen of each ScreenId.
#pragma once

#include <functional>
#include <memory>

#include "screens/screen.h"
#include "screens/screen_id.h"

namespace zintaro {

using ScreenFactory = std::function<std::unique_ptr<Screen>(GameApp& app, ScreenId id)>;

// The game's screens. An id whose screen does not exist yet gets a plain placeholder that shows
// its name.
std::unique_ptr<Screen> CreateScreen(GameApp& app, ScreenId id);

}  // namespace zintaro
